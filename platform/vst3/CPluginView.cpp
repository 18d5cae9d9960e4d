/*
 * Gives a plug-in view its default behaviour: it stores what the host tells it about parent
 * window, size and frame, and hands the size back on request. Platform types, wheel, keys, focus
 * and resizing are answered with kResultFalse, so a derived view overrides those it supports.
 */
#include "platform/vst3/CPluginView.h"

namespace vst3 {

CPluginView::CPluginView(const ViewRect* initial)
{
    if (initial)
        rect = *initial;
}

tresult CPluginView::queryInterface(const TUID iid, void** object)
{
    if (!object)
        return kNoInterface;
    *object = nullptr;
    // The FUnknown id is swapped for IPlugView's own, the only one answerInterface accepts here.
    if (FUnknown::iid.matches(iid))
        return answerInterface<IPlugView>(this, IPlugView::iid.toTUID(), object);
    return answerInterface<IPlugView>(this, iid, object);
}

uint32_t CPluginView::addRef() { return references.add(); }

uint32_t CPluginView::release() { return references.release(this); }

tresult CPluginView::isPlatformTypeSupported(FIDString /*type*/) { return kResultFalse; }

tresult CPluginView::attached(void* parent, FIDString /*type*/)
{
    systemWindow = parent;
    return kResultOk;
}

tresult CPluginView::removed()
{
    systemWindow = nullptr;
    return kResultOk;
}

tresult CPluginView::onWheel(float /*distance*/) { return kResultFalse; }

tresult CPluginView::onKeyDown(char16_t /*key*/, int16_t /*keyCode*/, int16_t /*modifiers*/) { return kResultFalse; }

tresult CPluginView::onKeyUp(char16_t /*key*/, int16_t /*keyCode*/, int16_t /*modifiers*/) { return kResultFalse; }

tresult CPluginView::getSize(ViewRect* size)
{
    if (!size)
        return kResultFalse;
    *size = rect;
    return kResultOk;
}

tresult CPluginView::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kResultFalse;
    // Only records the rectangle, which getSize reports from then on.
    rect = *newSize;
    return kResultOk;
}

tresult CPluginView::onFocus(bool /*state*/) { return kResultFalse; }

tresult CPluginView::setFrame(IPlugFrame* frame)
{
    plugFrame = frame;
    return kResultOk;
}

tresult CPluginView::canResize() { return kResultFalse; }

// Accepts any rectangle and leaves it unchanged; the pointer is never read.
tresult CPluginView::checkSizeConstraint(ViewRect* /*rect*/) { return kResultTrue; }

}  // namespace vst3
