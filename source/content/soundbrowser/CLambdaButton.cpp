#include "source/content/soundbrowser/CLambdaButton.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"

using namespace Merra;

CLambdaButton::CLambdaButton(const CRect& size, CFrame* frame) : CView(size, frame) {}

CMessageResult CLambdaButton::notify(CBaseObject* sender, const char* message)
{
    if (messageCallback) {
        const CMessageResult result = messageCallback(sender, message);
        if (result != 0)
            return result;
    }
    return CView::notify(sender, message);
}

void CLambdaButton::draw(CDrawContext* context)
{
    // Before the callback, which may ask for the next paint (an animation).
    setDirty(false);
    if (drawCallback)
        drawCallback(context, this);
}

CMouseEventResult CLambdaButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    on = (mode & 1) ? !on : true;
    setDirty(true);
    return mouseDownCallback ? mouseDownCallback(where, buttons) : kMouseEventHandled;
}

CMouseEventResult CLambdaButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    setDirty(true);
    return mouseMovedCallback ? mouseMovedCallback(where, buttons) : kMouseEventHandled;
}

CMouseEventResult CLambdaButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (mode == 0)
        on = false;
    setDirty(true);
    return mouseUpCallback ? mouseUpCallback(where, buttons) : kMouseEventHandled;
}

CMouseEventResult CLambdaButton::onMouseEntered(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (hint[0] && getFrame())
        getFrame()->setHintText(hint);
    return kMouseEventHandled;
}

CMouseEventResult CLambdaButton::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (getFrame())
        getFrame()->setHintText("");
    return kMouseEventHandled;
}

bool CLambdaButton::isTypeOf(const char* className) const
{
    const std::string_view name(className ? className : "");
    return name == "CLambdaButton" || name == "CView";
}

void CLambdaButton::setHintText(const char* text)
{
    const size_t length = text ? std::min(std::strlen(text), sizeof(hint) - 1) : 0;
    if (length)
        std::memcpy(hint, text, length);
    hint[length] = 0;
}

namespace {

CRect lambdaButtonSkinRect(const char* key)
{
    return key ? getSkinFile()->getRect(key, ".pos") : CRect();
}

}  // namespace

CLambdaButton_Bitmap::CLambdaButton_Bitmap(const char* skinKey) : CLambdaButton(lambdaButtonSkinRect(skinKey), nullptr)
{
    if (skinKey)
        bitmap = getSkinFile()->getBitmap(skinKey, ".bitmap_path");
}

void CLambdaButton_Bitmap::draw(CDrawContext* context)
{
    setDirty(false);
    if (!bitmap || !context)
        return;
    CPoint source = offset;
    if (on && frameCount < 0)
        source.y += bitmap->getHeight() / 2.0;
    bitmap->draw(context, getViewSize(), source);
}
