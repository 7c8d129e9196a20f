#include "support/unitCriticalSections.h"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

namespace kestrix {
namespace {

using namespace std::chrono_literals;

// Starts a thread that enters and leaves the section; the future is ready once it got in.
std::future<void> EnterFromOtherThread(TCriticalSection& section)
{
    return std::async(std::launch::async, [&section] {
        const TCriticalSectionGuard guard(section);
    });
}

TEST(TCriticalSection, ReentryNeedsOneLeavePerEnter)
{
    TCriticalSection section;  // the program constructs every section with an empty name
    EXPECT_EQ(section.Name, "");
    section.Enter();
    section.Enter();  // must not block
    std::future<void> other = EnterFromOtherThread(section);
    section.Leave();
    EXPECT_EQ(other.wait_for(100ms), std::future_status::timeout);
    section.Leave();
    EXPECT_EQ(other.wait_for(10s), std::future_status::ready);
}

TEST(TCriticalSection, GuardLeavesWhenWorkFails)
{
    TCriticalSection section("named");
    EXPECT_THROW(
        {
            const TCriticalSectionGuard guard(section);
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_EQ(EnterFromOtherThread(section).wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace kestrix
