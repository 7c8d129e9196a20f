#pragma once

#include <string>
#include <string_view>

namespace kestrix {

// A descriptor opened for reading, closed with its holder.
class TReadDescriptor final
{
public:
    TReadDescriptor() = default;
    explicit TReadDescriptor(int descriptor) noexcept : Descriptor(descriptor) {}
    ~TReadDescriptor();
    TReadDescriptor(TReadDescriptor&& other) noexcept;
    TReadDescriptor& operator=(TReadDescriptor&& other) noexcept;
    TReadDescriptor(const TReadDescriptor&) = delete;
    TReadDescriptor& operator=(const TReadDescriptor&) = delete;

    [[nodiscard]] int Get() const noexcept { return Descriptor; }

private:
    int Descriptor = -1;
};

// Opens path, or the entry name in the open folder (when folder is not -1), for reading
// without making it the controlling terminal and without waiting on a FIFO. Throws
// TBreachListError "Cannot open <what> <shown>: <reason>".
[[nodiscard]] TReadDescriptor OpenForReading(int folder, const std::string& name,
                                             std::string_view what, const std::string& shown);

// A regular file mapped read-only for the life of the object; an empty file maps to no bytes.
// Lookups through it never copy the file.
class TMappedFile final
{
public:
    // what names the kind of file in messages ("the breach list"). Throws TBreachListError.
    TMappedFile(TReadDescriptor file, std::string_view what, const std::string& path);
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    [[nodiscard]] std::string_view Bytes() const noexcept { return {Data, Size}; }
    // The file, still open, for reads beside the mapping.
    [[nodiscard]] int Descriptor() const noexcept { return File.Get(); }

private:
    TReadDescriptor File;
    const char* Data = nullptr;
    std::size_t Size = 0;
};

}  // namespace kestrix
