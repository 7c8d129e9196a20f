#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

// A virtual X server of the test's own, started on a display number of this test process's
// own; the test can take it away with Kill. Not Running when Xvfb is not installed or did not
// come up.
class TVirtualDisplay
{
public:
    TVirtualDisplay()
    {
        // A killed server leaves its lock behind, and two servers that find the same stale lock
        // at once may both take the number: numbers are never shared between test processes
        // running side by side, only reused within one, after its own server has gone.
        static int nextSlot = 0;
        const std::string number =
            std::to_string(1000 + (::getpid() % 4000) * kSlots + nextSlot++ % kSlots);
        int ready[2] = {-1, -1};
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            return;
        }
        Server = ::fork();
        if (Server == 0) {
            // Xvfb writes the display number to the descriptor once it accepts connections.
            // -noreset: a server that resets as its last client leaves refuses a client that
            // connects meanwhile (a window manager started after a test looked at the server).
            ::dup2(ready[1], 3);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string name = ":" + number;
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-noreset", "-displayfd", "3", "-screen", "0",
                     "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        std::string written;
        pollfd watch{ready[0], POLLIN, 0};
        char byte = 0;
        while (Server > 0 && ::poll(&watch, 1, 20000) > 0 && ::read(ready[0], &byte, 1) == 1 &&
               byte != '\n') {
            written += byte;
        }
        ::close(ready[0]);
        if (written == number) {
            Name = ":" + number;
        }
    }

    ~TVirtualDisplay() { Kill(); }
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    [[nodiscard]] bool Running() const { return Server > 0 && !Name.empty(); }
    // ":N", for DISPLAY.
    [[nodiscard]] const std::string& DisplayName() const { return Name; }

    // Ends the server the way a crash or a logout does, and waits until it has gone.
    void Kill()
    {
        if (Server > 0) {
            ::kill(Server, SIGKILL);
            ::waitpid(Server, nullptr, 0);
            Server = -1;
        }
    }

private:
    static constexpr int kSlots = 16;

    pid_t Server = -1;
    std::string Name;
};
