#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

// A Wayland compositor (weston) of the test's own, with a runtime folder of its own; the test
// can take it away with Kill. Headless, or in a window on the X display named, where keys
// pressed on that display reach the compositor as from a keyboard of its own. Not Running when
// weston is not installed or did not come up.
class TVirtualCompositor
{
public:
    explicit TVirtualCompositor(const std::string& xDisplay = {})
    {
        char folder[] = "/tmp/kestrix-waylandXXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            return;
        }
        Folder = folder;  // mkdtemp makes it 0700, as a runtime folder must be
        Socket = "wayland-kestrix";
        Server = ::fork();
        if (Server == 0) {
            ::setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            if (xDisplay.empty()) {
                ::unsetenv("DISPLAY");
            } else {
                ::setenv("DISPLAY", xDisplay.c_str(), 1);
            }
            const std::string log = (Folder / "weston.log").string();
            const std::string socket = "--socket=" + Socket;
            const std::string logOption = "--log=" + log;
            const char* backend =
                xDisplay.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so";
            ::execlp("weston", "weston", backend, "--no-config", "--idle-time=0", "--width=1024",
                     "--height=768", socket.c_str(), logOption.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The socket is there once the compositor listens; clients are served once it has
        // set up its shell.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::error_code error;
        while (Server > 0 && !std::filesystem::exists(Folder / Socket, error) &&
               std::chrono::steady_clock::now() < deadline &&
               ::waitpid(Server, nullptr, WNOHANG) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Ready = Server > 0 && std::filesystem::exists(Folder / Socket, error);
    }

    ~TVirtualCompositor()
    {
        Kill();
        std::error_code ignored;
        if (!Folder.empty()) {
            std::filesystem::remove_all(Folder, ignored);
        }
    }
    TVirtualCompositor(const TVirtualCompositor&) = delete;
    TVirtualCompositor& operator=(const TVirtualCompositor&) = delete;

    [[nodiscard]] bool Running() const { return Ready && Server > 0; }

    // For a client's environment.
    void Enter() const
    {
        ::setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
        ::setenv("WAYLAND_DISPLAY", Socket.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    }

    // Ends the compositor the way a crash does, and waits until it has gone.
    void Kill()
    {
        if (Server > 0) {
            ::kill(Server, SIGKILL);
            ::waitpid(Server, nullptr, 0);
            Server = -1;
        }
    }

private:
    pid_t Server = -1;
    bool Ready = false;
    std::filesystem::path Folder;
    std::string Socket;
};
