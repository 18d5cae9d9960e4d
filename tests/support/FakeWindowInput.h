#pragma once

// Input through a frame's own window on the fake window system: the system and the plain window
// factory installed for the holder's lifetime, and raw X-style events scripted into the window
// of a frame, each pumped at once.

#include <cmath>
#include <cstdint>
#include <memory>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/PlainWindow.h"

namespace testsupport {

// The fake window of a frame opened on the fake window system; null when it has none.
inline gui::FakeWindow* fakeWindowOf(Merra::CFrame& frame)
{
    auto* window = dynamic_cast<Merra::CFrameWin32*>(frame.getPlatformFrame());
    return window ? static_cast<gui::FakeWindow*>(os::nativeWindow(window->getWindowHandle())) : nullptr;
}

// A point in frame coordinates as the window's pixel under it (the frame's zoom applied).
inline Merra::CPoint windowPixel(const Merra::CFrame& frame, const Merra::CPoint& at)
{
    Merra::CRect in(at.x, at.y, at.x + 1, at.y + 1), out;
    frame.toPlatformRect(out, in);
    return Merra::CPoint(double(std::lround(out.left)), double(std::lround(out.top)));
}

// Raw X-style events scripted into windows of the installed fake window system on a clock of
// their own: sent ones pumped at once, queued ones delivered by the next pump.
class FakeWindowEvents {
public:
    // Buttons 1 left, 3 right; state the masks held before the event. Events come gapMs apart
    // (700 by default: never a double click).
    void send(gui::FakeWindow& window, gui::RawInput::Type type, int x, int y, uint32_t button, uint32_t state,
              uint64_t gapMs = 700)
    {
        queue(window, type, x, y, button, state, gapMs);
        pump();
    }
    void queue(gui::FakeWindow& window, gui::RawInput::Type type, int x, int y, uint32_t button, uint32_t state,
               uint64_t gapMs = 700)
    {
        gui::RawInput input;
        input.type = type;
        input.x = x, input.y = y;
        input.button = button;
        input.state = state;
        queue(window, input, gapMs);
    }
    void sendKey(gui::FakeWindow& window, gui::RawInput::Type type, uint32_t keysym, uint32_t state = 0,
                 uint64_t gapMs = 700)
    {
        gui::RawInput input;
        input.type = type;
        input.keysym = keysym;
        input.state = state;
        queue(window, input, gapMs);
        pump();
    }
    // Any event, stamped with the clock.
    void queue(gui::FakeWindow& window, gui::RawInput input, uint64_t gapMs = 700)
    {
        input.timeMs = time_ += gapMs;
        system().script(window.handle(), input);
    }
    // At a point in frame coordinates, into the frame's own window.
    void sendInFrame(Merra::CFrame& frame, gui::RawInput::Type type, const Merra::CPoint& at, uint32_t button,
                     uint32_t state, uint64_t gapMs = 700)
    {
        const Merra::CPoint pixel = windowPixel(frame, at);
        send(*fakeWindowOf(frame), type, int(pixel.x), int(pixel.y), button, state, gapMs);
    }
    void pump() { system().pump(); }

private:
    static gui::FakeWindowSystem& system() { return dynamic_cast<gui::FakeWindowSystem&>(*gui::existingWindowSystem()); }

    uint64_t time_ = 1000;
};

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
        native_ = fakeWindowOf(frame);
        return native_ != nullptr;
    }
    // Buttons 1 left, 3 right; state the masks held before the event. Events come gapMs apart
    // (700 by default: never a double click).
    void send(gui::RawInput::Type type, int x, int y, uint32_t button, uint32_t state, uint64_t gapMs = 700)
    {
        events_.send(*native_, type, x, y, button, state, gapMs);
    }
    // At a point in frame coordinates, into that frame's window (attached or not).
    void sendInFrame(Merra::CFrame& frame, gui::RawInput::Type type, const Merra::CPoint& at, uint32_t button,
                     uint32_t state, uint64_t gapMs = 700)
    {
        events_.sendInFrame(frame, type, at, button, state, gapMs);
    }
    void pump() { events_.pump(); }
    gui::FakeWindowSystem* system() const { return system_; }
    // The attached frame's fake window (its cursor, its damage).
    gui::FakeWindow* window() const { return native_; }

private:
    gui::FakeWindowSystem* system_ = nullptr;
    FakeWindowEvents events_;
    gui::FakeWindow* native_ = nullptr;
};

}  // namespace testsupport
