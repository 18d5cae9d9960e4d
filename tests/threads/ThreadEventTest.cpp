#include "CORE/ThreadEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CString.h"

using Core::Threads::ThreadEvent;

namespace {

std::string narrow(const char16_t* text)
{
    char* converted = Core::wide_to_utf8(text, nullptr);
    std::string result(converted);
    Core::free_converted_text(converted);
    return result;
}

}  // namespace

TEST(ThreadEvent, NamedAfterItsAddressAndOpenedByThatName)
{
    std::u16string name;
    {
        ThreadEvent event;
        name = event.getName();
        EXPECT_EQ(narrow(event.getName()).rfind("CoreEvent 0x", 0), 0u) << narrow(event.getName());
        os::EventHandle other = os::openEvent(name.c_str());
        EXPECT_NE(other, nullptr);
        os::closeEvent(other);
    }
    EXPECT_EQ(os::openEvent(name.c_str()), nullptr) << "both handles are closed with the event";
}

TEST(ThreadEvent, MarkSignalledPassesWaitsWithoutSettingTheEvent)
{
    ThreadEvent event;
    event.mark_signalled();
    event.wait();  // returns at once
    os::EventHandle handle = os::openEvent(event.getName());
    EXPECT_EQ(os::waitEvent(handle, 0), os::kWaitTimeout);
    os::closeEvent(handle);
}

TEST(ThreadEvent, AfterResetWaitBlocksUntilSet)
{
    ThreadEvent event;
    event.mark_signalled();
    event.reset();
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        event.wait();
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_FALSE(returned.load());
    event.set();
    waiter.join();
    EXPECT_TRUE(returned.load());
}

TEST(ThreadEvent, SetReleasesEveryWaiterAndStaysSet)
{
    ThreadEvent event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            event.wait();
            ++released;
        });
    event.set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 4);
    event.wait();  // manual reset: still set
}

TEST(ThreadEvent, PingPongHoldsForHundredsOfRounds)
{
    constexpr int kRounds = 300;
    ThreadEvent ping;
    ThreadEvent pong;
    int count = 0;  // handed back and forth by the events alone
    std::thread partner([&] {
        for (int i = 0; i < kRounds; ++i) {
            ping.wait();
            ping.reset();
            ++count;
            pong.set();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.set();
        pong.wait();
        pong.reset();
        EXPECT_EQ(count, i + 1);
    }
    partner.join();
    EXPECT_EQ(count, kRounds);
}
