#pragma once

// A frame in the plain (software) window on the fake window system: both are installed for the
// object's life, and raw input is scripted at window points and delivered at once.

#include <gtest/gtest.h>

#include <memory>

#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/PlainWindow.h"

namespace testsupport {

class FakeFrameWindow {
public:
    FakeFrameWindow()
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
    }
    ~FakeFrameWindow()
    {
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }
    FakeFrameWindow(const FakeFrameWindow&) = delete;
    FakeFrameWindow& operator=(const FakeFrameWindow&) = delete;

    // The editor's frame of the size in its window; a failure is reported and leaves no window.
    void open(const Merra::CRect& size, Merra::CMerrabelEditor* editor)
    {
        frame = std::make_unique<Merra::CFrame>(size, &hostWindow, editor);
        auto* window = dynamic_cast<Merra::CFrameWin32*>(frame->getPlatformFrame());
        ASSERT_NE(window, nullptr);
        native = static_cast<gui::FakeWindow*>(os::nativeWindow(window->getWindowHandle()));
        ASSERT_NE(native, nullptr);
    }
    // One input at a window point, 700 ms after the last (never a double click), then a pump.
    void send(gui::RawInput::Type type, int x, int y, uint32_t state, uint32_t button)
    {
        gui::RawInput input;
        input.type = type;
        input.x = x, input.y = y;
        input.state = state;
        input.button = button;
        input.timeMs = time += 700;
        fake->script(native->handle(), input);
        fake->pump();
    }

    gui::FakeWindowSystem* fake = nullptr;
    gui::FakeWindow* native = nullptr;
    std::unique_ptr<Merra::CFrame> frame;
    int hostWindow = 0;
    uint64_t time = 1000;
};

}  // namespace testsupport
