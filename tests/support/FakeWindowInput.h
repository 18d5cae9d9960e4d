#pragma once

// Input through a frame's own window on the fake window system: the system and the plain window
// factory installed for the holder's lifetime, and raw X-style events scripted into the window
// of a frame, each pumped at once.

#include <cstdint>
#include <memory>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/PlainWindow.h"

namespace testsupport {

class FakeWindowInput {
public:
    // X button masks held during a motion or release.
    static constexpr uint32_t kLeftHeld = 0x100;
    static constexpr uint32_t kRightHeld = 0x400;
    static constexpr uint32_t kShiftHeld = 0x1;

    FakeWindowInput()
    {
        auto owned = std::make_unique<gui::FakeWindowSystem>();
        system_ = owned.get();
        gui::installWindowSystem(std::move(owned));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
    }
    ~FakeWindowInput()
    {
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }
    FakeWindowInput(const FakeWindowInput&) = delete;
    FakeWindowInput& operator=(const FakeWindowInput&) = delete;

    // The fake window of a frame made while this is installed; false when it has none.
    bool attach(Merra::CFrame& frame)
    {
        auto* window = dynamic_cast<Merra::CFrameWin32*>(frame.getPlatformFrame());
        native_ = window ? static_cast<gui::FakeWindow*>(os::nativeWindow(window->getWindowHandle())) : nullptr;
        return native_ != nullptr;
    }
    // Buttons 1 left, 3 right; state the masks held before the event. Events come gapMs apart
    // (700 by default: never a double click).
    void send(gui::RawInput::Type type, int x, int y, uint32_t button, uint32_t state, uint64_t gapMs = 700)
    {
        gui::RawInput input;
        input.type = type;
        input.x = x, input.y = y;
        input.button = button;
        input.state = state;
        input.timeMs = time_ += gapMs;
        system_->script(native_->handle(), input);
        system_->pump();
    }
    void pump() { system_->pump(); }
    // The attached frame's fake window (its cursor, its damage).
    gui::FakeWindow* window() const { return native_; }

private:
    gui::FakeWindowSystem* system_ = nullptr;
    gui::FakeWindow* native_ = nullptr;
    uint64_t time_ = 1000;
};

}  // namespace testsupport
