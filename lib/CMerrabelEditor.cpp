#include "lib/CMerrabelEditor.h"

#include <algorithm>
#include <cmath>

#include "framework/IdleList.h"
#include "lib/Merra_CView.h"

namespace Merra {

CMerrabelEditor::CMerrabelEditor(int32_t frameWidth, int32_t frameHeight)
    : frameWidth_(frameWidth), frameHeight_(frameHeight)
{
}

void CMerrabelEditor::open(void* parentWindow)
{
    {
        std::lock_guard<std::recursive_mutex> guard(editorLock_);
        parentWindow_ = parentWindow;
    }
    Ostra::IdleList::instance().add(this);
}

// Leaves the idle list first: the entry goes at the list's next tick, before this object may.
void CMerrabelEditor::close()
{
    Ostra::IdleList::instance().remove(this);
    std::lock_guard<std::recursive_mutex> guard(editorLock_);
    parentWindow_ = nullptr;
}

int32_t CMerrabelEditor::getSize(int32_t& width, int32_t& height)
{
    width = static_cast<int32_t>(std::lround(frameWidth_ * zoomFactor_));
    height = static_cast<int32_t>(std::lround(frameHeight_ * zoomFactor_));
    return 1;
}

void CMerrabelEditor::setSize(int32_t width, int32_t height)
{
    frameWidth_ = static_cast<int32_t>(std::lround(width / zoomFactor_));
    frameHeight_ = static_cast<int32_t>(std::lround(height / zoomFactor_));
}

void CMerrabelEditor::notify(const char* message)
{
    if (!isOpen() || !message)
        return;
    onNotify(message);
}

int32_t CMerrabelEditor::registerControl(const char* /*parameterKey*/, CControl* /*control*/)
{
    return 0;
}

void CMerrabelEditor::registerView(CView* view, Ostra::IPluginParameter* parameter)
{
    if (!parameter || !view)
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

void CMerrabelEditor::parameterChanged(Ostra::IPluginParameter* parameter, CView* source)
{
    auto found = views_.find(parameter);
    if (found == views_.end())
        return;
    // A view may bind or unbind while it follows the change: walk a copy.
    const std::vector<CView*> views = found->second;
    for (CView* view : views)
        if (view != source)
            view->updateFromParameter(parameter);
}

const std::vector<CView*>* CMerrabelEditor::getRegisteredViews(Ostra::IPluginParameter* parameter) const
{
    auto found = views_.find(parameter);
    return found == views_.end() ? nullptr : &found->second;
}

int32_t CMerrabelEditor::onWheel(float /*distance*/) { return 0; }

int32_t CMerrabelEditor::onKeyDown(CKeyCode* /*key*/) { return 0; }

int32_t CMerrabelEditor::onKeyUp(CKeyCode* /*key*/) { return 0; }

void CMerrabelEditor::idle()
{
    std::unique_lock<std::recursive_mutex> guard(editorLock_, std::try_to_lock);
    if (!guard.owns_lock())
        return;
    onIdle();
}

}  // namespace Merra
