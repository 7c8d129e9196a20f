#pragma once

#include <mutex>
#include <string>

namespace kestrix {

// The one lock type of the program: re-entrant, so the holder may enter again and must
// leave once per entry.
class TCriticalSection final
{
public:
    explicit TCriticalSection(std::string name = {});
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;

    void Enter();
    void Leave();

    const std::string Name;

private:
    std::recursive_mutex Lock;
};

// Holds a section for one scope: Leave runs on every path, exceptions included.
class TCriticalSectionGuard final
{
public:
    explicit TCriticalSectionGuard(TCriticalSection& section) : Section(section)
    {
        Section.Enter();
    }
    ~TCriticalSectionGuard() { Section.Leave(); }
    TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
    TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
    TCriticalSection& Section;
};

}  // namespace kestrix
