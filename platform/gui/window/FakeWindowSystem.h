#pragma once

// The window system of headless runs and tests: windows are records, input is scripted (in
// X11 terms, translated as the X11 system does), and what windows are asked to do is recorded.

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/window/InputTranslator.h"
#include "platform/gui/window/WindowSystem.h"

namespace gui {

class FakeWindow;

class FakeWindowSystem : public WindowSystem {
public:
    struct Image {
        int x, y, width, height;
        std::vector<uint8_t> rgba;  // tightly packed, top row first
    };

    FakeWindowSystem();
    ~FakeWindowSystem() override;

    const char* name() const override { return "fake"; }
    std::unique_ptr<NativeWindow> createChild(uintptr_t parent, int width, int height, uintptr_t visual = 0) override;
    unsigned long lastError() const override { return 0; }
    // A window at the screen point, without a parent. The fake still answers canMakePopups with
    // false: no pop-up of its own could ever be closed without a script.
    std::unique_ptr<NativeWindow> createPopup(int x, int y, int width, int height) override;
    // A window without a screen place whose owner is recorded as its parent.
    std::unique_ptr<NativeWindow> createDialog(uintptr_t owner, int width, int height,
                                               const std::string& title) override;
    // Counted, and the wake-up descriptor becomes readable until the next pump, as the X11
    // system's does.
    void wake() override;
    // Descriptors that tests hand out as if they were a display connection's, then the wake-up.
    std::vector<int> eventDescriptors() const override;
    void setEventDescriptors(std::vector<int> descriptors) { descriptors_ = std::move(descriptors); }
    // -1 when none could be made.
    int wakeDescriptor() const { return wakeFd_; }

    // Input for a window, delivered by the next pump.
    void script(uintptr_t window, const RawInput& input);
    // The physical pointer (for pointerState), with the buttons as physical X masks.
    void setPointer(int x, int y, uint32_t state) { pointerX_ = x, pointerY_ = y, pointerState_ = state; }
    void setButtonsSwapped(bool swapped) { swapped_ = swapped; }

    FakeWindow* window(uintptr_t handle) const;
    long wakes() const { return wakes_.load(); }
    // Keys sent on to the top-level window, in order.
    const std::vector<GuiEvent>& postedKeys() const { return postedKeys_; }
    // The titles of the dialogs made, in order.
    const std::vector<std::string>& dialogTitles() const { return dialogTitles_; }

protected:
    int drainEvents() override;
    void waitForEvents(int) override {}

private:
    friend class FakeWindow;
    struct Scripted {
        uintptr_t window;
        RawInput input;
    };
    std::deque<Scripted> input_;
    InputTranslator translator_;
    uintptr_t nextHandle_ = 0x1000;
    int pointerX_ = 0, pointerY_ = 0;
    uint32_t pointerState_ = 0;
    bool swapped_ = false;
    std::atomic<long> wakes_{0};
    std::vector<GuiEvent> postedKeys_;
    std::vector<std::string> dialogTitles_;
    std::vector<int> descriptors_;
    int wakeFd_ = -1;
};

// A fake window: its record of what it was asked to do.
class FakeWindow : public NativeWindow {
public:
    FakeWindow(FakeWindowSystem& system, uintptr_t handle, uintptr_t parent, int width, int height);
    ~FakeWindow() override;

    uintptr_t handle() const override { return handle_; }
    uintptr_t parentHandle() const override { return parent_; }
    bool setSize(int width, int height) override;
    bool screenOrigin(int& x, int& y) override;
    // Where the window shows on the fake screen; scripted input gets its screen point from it.
    void setScreenOrigin(int x, int y) { originX_ = x, originY_ = y; }
    bool pointerState(int& x, int& y, uint32_t& buttons) override;
    bool buttonsSwapped() override;
    bool grabPointer() override;
    void ungrabPointer() override;
    bool hasGrab() const override { return grabbed_; }
    bool grabKeyboard() override { return keyboardGrabbed_ = true; }
    void ungrabKeyboard() override { keyboardGrabbed_ = false; }
    bool hasKeyboardGrab() const { return keyboardGrabbed_; }
    void takeFocus() override;
    bool setCursor(int kind) override;
    bool setCustomCursor(const uint8_t* rgba, int width, int height, int hotX, int hotY) override;
    bool postKeyToTopLevel(const GuiEvent& key) override;
    bool putImage(int x, int y, int width, int height, const uint8_t* rgba, int stride) override;

    int cursor() const { return cursor_; }
    bool focused() const { return focused_; }
    const std::vector<FakeWindowSystem::Image>& images() const { return images_; }

private:
    FakeWindowSystem& fake_;
    uintptr_t handle_, parent_;
    bool grabbed_ = false, focused_ = false, keyboardGrabbed_ = false;
    int cursor_ = 0;  // -1 for a custom cursor
    int originX_ = 0, originY_ = 0;
    std::vector<FakeWindowSystem::Image> images_;
};

}  // namespace gui
