#include "lib/CMerrabelEditor.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "framework/IPluginParameter.h"
#include "framework/IdleList.h"
#include "framework/OstraCallback.h"
#include "framework/CKeyCode.h"
#include "CORE/TickCount.h"
#include "lib/Merra_IFrame.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "platform/gui/window/ActiveGuiThread.h"

namespace Merra {

namespace {

// Stands for the platform's object-service initialisation (there is none here): each editor
// counts once from construction to destruction.
std::atomic<int32_t> initializations{0};

// The pending block is cleared once the editor has been open this long.
constexpr uint32_t kPendingLifetimeMs = 1000;

}  // namespace

CMerrabelEditor::CMerrabelEditor(Ostra::IPluginBase* plugin, Ostra::OstraCallback* hostCallback)
    : plugin_(plugin), hostCallback_(hostCallback)
{
    Core::Threads::create_lock(editorLock_);
    initializations.fetch_add(1, std::memory_order_relaxed);
}

CMerrabelEditor::~CMerrabelEditor()
{
    // The owner closes the editor first; a frame made by an open without a parent window is
    // still let go here.
    if (frame_)
        CMerrabelEditor::close();
    {
        Core::Threads::ScopedLock guard(&editorLock_);
        initializations.fetch_sub(1, std::memory_order_relaxed);
    }
    Core::Threads::destroy_lock(editorLock_);
}

int32_t CMerrabelEditor::getInitializationCount() { return initializations.load(std::memory_order_relaxed); }

// Open and close -----------------------------------------------------------------------------

CFrame* CMerrabelEditor::createFrame(const CRect& size, void* parentWindow, CMerrabelEditor* editor)
{
    return new CFrame(size, parentWindow, editor);
}

void CMerrabelEditor::open(void* parentWindow)
{
    // A second open without a close would leave the first frame and its window behind.
    if (frame_)
        close();
    openedOn_.store(std::this_thread::get_id());
    CFrame* frame = createFrame(editorRect_, parentWindow, this);
    frame_ = frame;
    {
        // Timers start while the views are built; their ticks only try the frame's lock, so
        // none of them sees a half-built editor.
        CFrameLock lock(frame);
        onFrameCreated(frame);
    }
    openTick_ = getTickCount();
    parentWindow_ = parentWindow;
    if (wantsIdle())
        Ostra::IdleList::instance().add(this);
    idle();
}

void CMerrabelEditor::close()
{
    Core::Threads::ScopedLock guard(&editorLock_);
    Ostra::IdleList::instance().remove(this);
    CFrame* frame = frame_;
    frame_ = nullptr;
    parentWindow_ = nullptr;
    if (frame) {
        {
            CFrameLock lock(frame);
            frame->removeAll(true);
        }
        frame->closePlatformFrame();
        if (const int32_t holders = frame->getReferenceCount() - 1; holders > 0) {
#ifndef NDEBUG
            std::fprintf(stderr, "CMerrabelEditor::close: the closed frame still has %d other holder%s\n",
                         int(holders), holders == 1 ? "" : "s");
#endif
            // It may outlive this editor: it must not reach it any more.
            frame->setEditor(nullptr);
        }
        frame->forget();
    }
    views_.clear();
    // A gesture the closing window cut short still ends at the host.
    for (const auto& open : openGestures_)
        if (hostCallback_)
            hostCallback_->endEdit(open.first);
    openGestures_.clear();
}

bool CMerrabelEditor::onViewThread() const
{
    // No lock: the render asks too.
    if (const std::thread::id guiThread = gui::activeGuiThread(); guiThread != std::thread::id())
        return guiThread == std::this_thread::get_id();
    return !getFrame() || openedOn_.load() == std::this_thread::get_id();
}

void CMerrabelEditor::idle()
{
    if (!Core::Threads::try_lock(editorLock_))
        return;
    // A window the host hid without closing it shows nothing: nothing is updated or painted
    // until it shows again, and its exposure then paints what it uncovers.
    CFrame* frame = getFrame();
    if (frame && frame->getPlatformFrame() && !frame->getPlatformFrame()->isShown()) {
        Core::Threads::unlock(editorLock_);
        return;
    }
    if (frame && frame->takeMissedDirtyViews()) {
        CFrameLock lock(frame);
        frame->invalidateDirtyViews();
    }
    if (frame)
        frame->paintNow();
    onIdle();
    // Only what changed is painted; with nothing dirty the window is left alone.
    if (CFrame* still = getFrame())
        still->invalidateDirtyArea();
    if (pendingBlock_[0] != 0 && getTickCount() - openTick_ > kPendingLifetimeMs)
        std::memset(pendingBlock_, 0, sizeof(pendingBlock_));
    Core::Threads::unlock(editorLock_);
}

// Size and zoom ------------------------------------------------------------------------------

int32_t CMerrabelEditor::getSize(int32_t& width, int32_t& height)
{
    zoomedRect_ = editorRect_;
    toPlatformRect(zoomedRect_, zoomedRect_);
    width = int32_t(zoomedRect_.getWidth());
    height = int32_t(zoomedRect_.getHeight());
    return 1;
}

void CMerrabelEditor::setSize(int32_t width, int32_t height)
{
    if (CFrame* frame = getFrame(); frame && isOpen())
        frame->setSize(double(width) / zoomFactor_, double(height) / zoomFactor_);
}

int32_t CMerrabelEditor::setEditorSize(int32_t width, int32_t height)
{
    editorRect_ = CRect(0, 0, width, height);
    if (CFrame* frame = getFrame(); frame && isOpen())
        return frame->setSize(width, height) ? 1 : 0;
    return 0;
}

void CMerrabelEditor::setZoomFactor(double factor)
{
    zoomFactor_ = factor;
    if (CFrame* frame = getFrame(); frame && isOpen())
        frame->updateSizeFromEditor();
}

void CMerrabelEditor::toGuiPoint(CPoint& out, CPoint& point) const
{
    point.x /= zoomFactor_;
    point.y /= zoomFactor_;
    out = point;
}

void CMerrabelEditor::toPlatformPoint(CPoint& out, CPoint& point) const
{
    point.x *= zoomFactor_;
    point.y *= zoomFactor_;
    out = point;
}

void CMerrabelEditor::toGuiRect(CRect& out, CRect& rect) const
{
    rect.left /= zoomFactor_;
    rect.top /= zoomFactor_;
    rect.right /= zoomFactor_;
    rect.bottom /= zoomFactor_;
    out = rect;
}

void CMerrabelEditor::toPlatformRect(CRect& out, CRect& rect) const
{
    rect.left *= zoomFactor_;
    rect.top *= zoomFactor_;
    rect.right *= zoomFactor_;
    rect.bottom *= zoomFactor_;
    out = rect;
}

// Frame calls --------------------------------------------------------------------------------

void CMerrabelEditor::notify(const char* message)
{
    if (CFrame* frame = getFrame(); frame && isOpen())
        frame->notify(nullptr, message);
}

void CMerrabelEditor::setFrameBackground(CBitmap* bitmap)
{
    if (CFrame* frame = getFrame(); frame && isOpen())
        frame->setBackground(bitmap);
}

int32_t CMerrabelEditor::onWheel(float distance)
{
    CFrame* frame = getFrame();
    if (!frame)
        return 0;
    return frame->onWheel(frame->getCurrentMouseLocation(), distance, frame->getMouseButtons()) ? 1 : 0;
}

int32_t CMerrabelEditor::onKeyDown(CKeyCode* key)
{
    CFrame* frame = getFrame();
    if (!frame || !key)
        return 0;
    CKeyCode copy = *key;
    return frame->onKeyDown(copy) > 0 ? 1 : 0;
}

int32_t CMerrabelEditor::onKeyUp(CKeyCode* key)
{
    CFrame* frame = getFrame();
    if (!frame || !key)
        return 0;
    CKeyCode copy = *key;
    return frame->onKeyUp(copy) > 0 ? 1 : 0;
}

// Edits to the host --------------------------------------------------------------------------

void CMerrabelEditor::beginEdit(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter->hostIndex < 0 || !hostCallback_)
        return;
    if (++openGestures_[parameter->hostIndex] == 1)
        hostCallback_->beginEdit(parameter->hostIndex);
}

void CMerrabelEditor::endEdit(Ostra::IPluginParameter* parameter)
{
    if (parameter)
        endHostEdit(parameter->hostIndex);
}

void CMerrabelEditor::endHostEdit(int32_t hostIndex)
{
    if (hostIndex < 0 || !hostCallback_)
        return;
    const auto open = openGestures_.find(hostIndex);
    if (open == openGestures_.end())
        return;
    if (--open->second > 0)
        return;
    openGestures_.erase(open);
    hostCallback_->endEdit(hostIndex);
}

void CMerrabelEditor::performEdit(Ostra::IPluginParameter* parameter)
{
    if (parameter && parameter->hostIndex >= 0 && hostCallback_)
        hostCallback_->automate(parameter->hostIndex, float(parameter->getNormalized()));
}

// View map -----------------------------------------------------------------------------------

void CMerrabelEditor::registerView(CView* view, Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    std::vector<CView*>& views = views_[parameter];
    if (std::find(views.begin(), views.end(), view) == views.end())
        views.push_back(view);
}

void CMerrabelEditor::unregisterView(CView* view, Ostra::IPluginParameter* parameter)
{
    auto found = views_.find(parameter);
    if (found == views_.end())
        return;
    std::vector<CView*>& views = found->second;
    auto at = std::find(views.begin(), views.end(), view);
    if (at != views.end())
        views.erase(at);
}

const std::vector<CView*>* CMerrabelEditor::getRegisteredViews(Ostra::IPluginParameter* parameter) const
{
    auto found = views_.find(parameter);
    return found == views_.end() ? nullptr : &found->second;
}

namespace {

// Calls every listed view but the source; a view may unbind itself (or bind another) while it
// follows the change. Walks the live list instead of a copy, so nothing is allocated.
void updateListed(std::vector<CView*>& views, Ostra::IPluginParameter* parameter, const CView* source)
{
    for (size_t i = 0; i < views.size();) {
        CView* view = views[i];
        if (view && view != source)
            view->updateFromParameter(parameter);
        if (i < views.size() && views[i] == view)
            ++i;
    }
}

}  // namespace

void CMerrabelEditor::parameterChanged(Ostra::IPluginParameter* parameter, CView* source)
{
    auto found = views_.find(parameter);
    if (found != views_.end())
        updateListed(found->second, parameter, source);
}

void CMerrabelEditor::updateAllParameters()
{
    for (auto& [parameter, views] : views_)
        updateListed(views, parameter, nullptr);
}

}  // namespace Merra
