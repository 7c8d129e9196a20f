#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace kestrix {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TTempFolder
{
public:
    TTempFolder()
        : Path(std::filesystem::temp_directory_path() /
               ("kestrix-test-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
    {
        std::filesystem::create_directories(Path);
    }
    ~TTempFolder() { std::filesystem::remove_all(Path); }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    [[nodiscard]] std::string File(const std::string& name) const { return (Path / name).string(); }

private:
    std::filesystem::path Path;
};

}  // namespace kestrix
