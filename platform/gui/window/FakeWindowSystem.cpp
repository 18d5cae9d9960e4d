/*
 * Stands in for a real window system by keeping windows as records and feeding them scripted
 * input. Scripted entries wait in a queue until a pump drains them; each is matched to its window
 * by handle, given a screen point, translated and delivered. Windows belong to whoever created
 * them, while the system holds plain pointers from attach until the window's destructor detaches
 * it, so the system must outlive its windows. An eventfd makes wake-ups visible to code that polls
 * descriptors.
 */
#include "platform/gui/window/FakeWindowSystem.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "platform/gui/dialogs/NativeMessageBox.h"

namespace gui {

// Non-blocking, so that draining without a pending wake returns at once instead of hanging. If
// eventfd fails, the descriptor is -1 and later uses skip it.
FakeWindowSystem::FakeWindowSystem() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

FakeWindowSystem::~FakeWindowSystem()
{
    forgetNativeMessageBoxes(*this);
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

void FakeWindowSystem::wake()
{
    // Counted even without a descriptor. The eventfd adds up its writes, so three wakes before a
    // pump are cleared by a single read.
    ++wakes_;
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    }
}

std::vector<int> FakeWindowSystem::eventDescriptors() const
{
    std::vector<int> descriptors = descriptors_;
    if (wakeFd_ >= 0)
        descriptors.push_back(wakeFd_);
    return descriptors;
}

std::unique_ptr<NativeWindow> FakeWindowSystem::createChild(uintptr_t parent, int width, int height, uintptr_t)
{
    // The call is noted before the size check, so refused requests count too; they use up no
    // handle.
    noteNativeCall();
    if (width <= 0 || height <= 0)
        return nullptr;
    auto window = std::make_unique<FakeWindow>(*this, nextHandle_++, parent, width, height);
    attach(window.get());
    return window;
}

std::unique_ptr<NativeWindow> FakeWindowSystem::createPopup(int x, int y, int width, int height)
{
    noteNativeCall();
    if (width <= 0 || height <= 0)
        return nullptr;
    auto window = std::make_unique<FakeWindow>(*this, nextHandle_++, 0, width, height);
    // The origin is set before the window is attached, so it is already in place once the system
    // can find the window.
    window->setScreenOrigin(x, y);
    attach(window.get());
    return window;
}

std::unique_ptr<NativeWindow> FakeWindowSystem::createDialog(uintptr_t owner, int width, int height,
                                                            const std::string& title)
{
    noteNativeCall();
    if (width <= 0 || height <= 0)
        return nullptr;
    auto window = std::make_unique<FakeWindow>(*this, nextHandle_++, owner, width, height);
    // Recorded only after the size check, so a refused dialog leaves no title.
    dialogTitles_.push_back(title);
    attach(window.get());
    return window;
}

void FakeWindowSystem::script(uintptr_t window, const RawInput& input)
{
    // The handle is not checked here; input for a window that is gone by the time of the pump is
    // dropped there.
    input_.push_back({window, input});
}

FakeWindow* FakeWindowSystem::window(uintptr_t handle) const
{
    for (NativeWindow* window : windows_)
        if (window->handle() == handle)
            return static_cast<FakeWindow*>(window);
    return nullptr;
}

int FakeWindowSystem::drainEvents()
{
    // The wake-up is cleared before the queue is worked through, so a wake during delivery leaves
    // the descriptor readable for the next pump.
    if (wakeFd_ >= 0) {
        uint64_t count;
        [[maybe_unused]] const ssize_t read_ = read(wakeFd_, &count, sizeof count);
    }
    int delivered = 0;
    while (!input_.empty()) {
        // Copied and popped before delivery, so the queue may grow meanwhile; input added during
        // the loop is still delivered by this drain.
        const Scripted next = input_.front();
        input_.pop_front();
        // Looked up afresh for each entry, since an earlier delivery may have destroyed the
        // window.
        FakeWindow* target = window(next.window);
        if (!target)
            continue;
        RawInput input = next.input;
        int originX = 0, originY = 0;
        target->screenOrigin(originX, originY);
        // A window at (100, 50) with input at (10, 5) yields the screen point (110, 55), replacing
        // any root position in the script.
        input.rootX = originX + input.x;
        input.rootY = originY + input.y;
        // Input that translates to no event is consumed but not counted.
        if (const std::optional<GuiEvent> event = translator_.translate(input)) {
            deliverInput(target, *event);
            ++delivered;
        }
    }
    return delivered;
}

FakeWindow::FakeWindow(FakeWindowSystem& system, uintptr_t handle, uintptr_t parent, int width, int height)
    : NativeWindow(system, width, height), fake_(system), handle_(handle), parent_(parent)
{
}

FakeWindow::~FakeWindow()
{
    fake_.detach(this);
}

bool FakeWindow::setSize(int width, int height)
{
    fake_.noteNativeCall();
    // A refused size leaves the previous one in place.
    if (width <= 0 || height <= 0)
        return false;
    width_ = width, height_ = height;
    return true;
}

bool FakeWindow::screenOrigin(int& x, int& y)
{
    x = originX_, y = originY_;
    return true;
}

bool FakeWindow::pointerState(int& x, int& y, uint32_t& buttons)
{
    fake_.noteNativeCall();
    x = fake_.pointerX_, y = fake_.pointerY_;
    // Physical buttons: with swapped buttons the physical left is the logical right.
    uint32_t state = fake_.pointerState_;
    // Both bits are read before either is cleared, so left alone becomes right, both held stay
    // both, and the other buttons and modifiers pass through.
    if (fake_.swapped_) {
        const uint32_t left = state & kXButton1Mask, right = state & kXButton3Mask;
        state = (state & ~(kXButton1Mask | kXButton3Mask)) | (left ? kXButton3Mask : 0) | (right ? kXButton1Mask : 0);
    }
    buttons = buttonBits(state) | modifierBits(state);
    return true;
}

bool FakeWindow::buttonsSwapped()
{
    return fake_.swapped_;
}

bool FakeWindow::grabPointer()
{
    fake_.noteNativeCall();
    grabbed_ = true;
    return true;
}

void FakeWindow::ungrabPointer()
{
    fake_.noteNativeCall();
    grabbed_ = false;
}

void FakeWindow::takeFocus()
{
    fake_.noteNativeCall();
    focused_ = true;
}

bool FakeWindow::setCursor(int kind)
{
    fake_.noteNativeCall();
    // Kind 7 and kinds out of range are recorded as 0, yet the call still succeeds.
    cursor_ = kind >= 0 && kind < kCursorKinds && kind != 7 ? kind : 0;
    return true;
}

bool FakeWindow::setCustomCursor(const uint8_t* rgba, int width, int height, int, int)
{
    fake_.noteNativeCall();
    if (!rgba || width <= 0 || height <= 0)
        return false;
    cursor_ = -1;
    return true;
}

bool FakeWindow::postKeyToTopLevel(const GuiEvent& key)
{
    fake_.noteNativeCall();
    fake_.postedKeys_.push_back(key);
    return true;
}

bool FakeWindow::putImage(int x, int y, int width, int height, const uint8_t* rgba, int stride)
{
    fake_.noteNativeCall();
    // A stride below four bytes per pixel would make rows overlap, so it is refused and nothing is
    // recorded.
    if (!rgba || width <= 0 || height <= 0 || stride < width * 4)
        return false;
    FakeWindowSystem::Image image{x, y, width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    // Rows are copied one by one to drop padding: with width 2 and stride 12, eight bytes each
    // from offsets 0 and 12 land at 0 and 8.
    for (int row = 0; row < height; ++row)
        std::memcpy(image.rgba.data() + size_t(row) * size_t(width) * 4, rgba + size_t(row) * size_t(stride),
                    size_t(width) * 4);
    images_.push_back(std::move(image));
    return true;
}

}  // namespace gui
