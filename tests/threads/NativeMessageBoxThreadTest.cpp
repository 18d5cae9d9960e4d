// A message box asked for on a worker thread is shown on the GUI thread (the one pumping the
// window system) while the worker waits for its answer; a request whose system goes away
// unanswered gets the headless answer.
#include "platform/gui/dialogs/NativeMessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gui/window/FakeWindowSystem.h"

namespace {

constexpr uint32_t kReturn = 0xFF0D;

os::MessageBoxRequest okCancel() { return os::MessageBoxRequest{nullptr, u"Save?", u"Question", os::kMessageBoxOkCancel}; }

class NativeMessageBoxThread : public testing::Test {
protected:
    void SetUp() override
    {
        system = std::make_unique<gui::FakeWindowSystem>();
        gui::installNativeMessageBoxes(*system);
        // Pumped on the test's own thread before a worker exists, so that thread is the GUI thread
        // the requests are handed to.
        system->pump();
    }
    void TearDown() override
    {
        // The observer captures the test body's locals by reference, and they are gone by now.
        gui::WindowMessageBox::setObserver(nullptr);
        os::installMessageBoxResponder(nullptr);
        system.reset();
    }

    std::unique_ptr<gui::FakeWindowSystem> system;
};

TEST_F(NativeMessageBoxThread, AWorkersRequestIsShownOnTheGuiThreadAndAnswered)
{
    std::mutex mutex;
    std::thread::id shownOn;
    // Called for more than the opening, so calls with open unset must not script a second key.
    gui::WindowMessageBox::setObserver([&](const gui::WindowMessageBox::Shown& shown) {
        if (!shown.open)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            shownOn = std::this_thread::get_id();
        }
        // The key is queued for the box's own window; a later pump delivers it and Return answers
        // OK.
        gui::RawInput input;
        input.type = gui::RawInput::kKeyPress;
        input.keysym = kReturn;
        system->script(shown.handle, input);
    });
    // Zero stands for no answer yet, which the loop below polls for.
    std::atomic<int32_t> answer{0};
    std::thread worker([&] { answer = os::showMessageBox(okCancel()); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (answer.load() == 0 && std::chrono::steady_clock::now() < end) {
        system->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(answer.load(), os::kAnswerOk);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(shownOn, std::this_thread::get_id());
}

TEST_F(NativeMessageBoxThread, ARequestLeftUnrunWhenItsSystemGoesGetsTheHeadlessAnswer)
{
    // Read before the worker starts: a count taken after its post would already include the wake,
    // and the loop would sit out its five seconds.
    const long wakes = system->wakes();
    std::atomic<int32_t> answer{0};
    std::thread worker([&] { answer = os::showMessageBox(okCancel()); });
    // The post wakes the loop; nobody pumps it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (system->wakes() == wakes && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker is still blocked, since its request was posted but not run.
    EXPECT_EQ(answer.load(), 0);
    // Must come before the join: with nobody pumping, only the system's destruction releases the
    // worker.
    system.reset();
    worker.join();
    EXPECT_EQ(answer.load(), os::kAnswerCancel);
}

}  // namespace
