#include "source/content/ContentImportProgress.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "platform/gui/window/WindowSystem.h"

namespace {

// Keeps a reference-counted object alive until the posted work is gone (run or dropped).
template <class T>
std::shared_ptr<T> holdUntilDone(T* object)
{
    object->remember();
    return std::shared_ptr<T>(object, [](T* held) { held->forget(); });
}

// The window's close detaches its frame from the platform window; work arriving later is void.
bool windowOpen(const Merra::CFrame* frame) { return frame->getPlatformFrame() != nullptr; }

}  // namespace

ContentImportProgress::ContentImportProgress(Merra::CFrame* frame_, Merra::CView* bar_, const Merra::CRect& fullRect_)
    : frame(frame_), bar(bar_), fullRect(fullRect_)
{
}

void ContentImportProgress::resetBar()
{
    if (!bar)
        return;
    Merra::CRect empty = fullRect;
    empty.right = empty.left;
    auto view = holdUntilDone(bar);
    std::shared_ptr<Merra::CFrame> window = frame ? holdUntilDone(frame) : nullptr;
    gui::activeWindowSystem().post([view, window, empty] {
        if (window && !windowOpen(window.get()))
            return;
        view->setViewSize(empty, true);
        view->setVisible(true);
    });
}

void ContentImportProgress::moveBar(float fraction)
{
    if (!bar)
        return;
    Merra::CRect moved = fullRect;
    moved.right = fullRect.left + static_cast<double>(std::clamp(fraction, 0.0f, 1.0f)) * (fullRect.right - fullRect.left);
    auto view = holdUntilDone(bar);
    std::shared_ptr<Merra::CFrame> window = frame ? holdUntilDone(frame) : nullptr;
    gui::activeWindowSystem().post([view, window, moved] {
        if (window && !windowOpen(window.get()))
            return;
        view->setViewSize(moved, true);
    });
}

void ContentImportProgress::setHint(const std::string& text)
{
    if (!frame)
        return;
    auto window = holdUntilDone(frame);
    gui::activeWindowSystem().post([window, text] {
        if (windowOpen(window.get()))
            window->setHintText(text.c_str());
    });
}
