#pragma once

// The message box on a window system's own dialog windows: a transient top-level window that
// the vector canvas draws on the CPU, with the caption, the text (line feeds kept) and the
// buttons of the style, in a nested modal loop on the GUI thread. Return answers the first
// button, Escape and the close button Cancel or No (OK in a box with only OK).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/dialogs/MessageBoxLayout.h"
#include "platform/gui/window/GuiEvent.h"
#include "platform/os/OsMessageBox.h"

namespace nvg {
struct NVGcontext;
}

namespace gui {

class NativeWindow;
class WindowSystem;

class WindowMessageBox {
public:
    // The box's window as it opens (open true) and as it closes.
    struct Shown {
        uintptr_t handle;
        MessageBoxLayout layout;
        bool open;
    };
    using Observer = std::function<void(const Shown&)>;

    explicit WindowMessageBox(WindowSystem& system, MessageBoxMetrics metrics = MessageBoxMetrics());
    ~WindowMessageBox();
    WindowMessageBox(const WindowMessageBox&) = delete;
    WindowMessageBox& operator=(const WindowMessageBox&) = delete;

    // GUI thread: blocks in a nested loop until answered. Where the system makes no dialog
    // window, the headless answer.
    int32_t present(const os::MessageBoxRequest& request);

    // Told on the GUI thread; for tests.
    static void setObserver(Observer observer);

private:
    void draw();
    void onEvent(const GuiEvent& event);
    void finish(int32_t answer);
    float textWidth(const std::string& text);

    WindowSystem& system_;
    MessageBoxMetrics metrics_;
    nvg::NVGcontext* canvas_ = nullptr;
    int font_ = -1;
    std::vector<unsigned char> fontBytes_;  // the canvas reads the font from here
    std::string caption_;
    MessageBoxLayout layout_;
    std::unique_ptr<NativeWindow> window_;
    int hover_ = -1, pressed_ = -1;
    bool focused_ = false;
    bool done_ = false;
    int32_t answer_ = 0;
};

// Makes the os message boxes show on the system: a request on its GUI thread runs the box
// there; a request from another thread is posted to the GUI thread and waits for the answer.
// Before any thread has pumped the system, and once it is forgotten, the headless answers come.
// With replace, whatever responder was installed goes; without, one already installed (a test's)
// stays, and the system is only remembered.
void installNativeMessageBoxes(WindowSystem& system, bool replace = true);
// The system is going away: requests no longer reach it.
void forgetNativeMessageBoxes(WindowSystem& system);

}  // namespace gui
