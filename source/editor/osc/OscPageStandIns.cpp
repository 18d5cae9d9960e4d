/*
 * Draws a plain titled panel and, for the sound browser built on it, keeps a log of the messages
 * sent to it. Previous, next and stacker-setup messages are stored by notify, which also remembers
 * the slot browser of the last setup; the rest go on to the base class. A click hides the panel.
 */
#include "source/editor/osc/OscPageStandIns.h"

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/osc/COscFilterSlider.h"
#include "source/editor/osc/COscScopeDisplay.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

COscStandInPanel::COscStandInPanel(const CRect& rect, CFrame* frame, const char* title)
    : CViewContainer(rect, frame), title_(title ? title : "")
{
    setTransparency(true);
}

void COscStandInPanel::drawBackgroundRect(CDrawContext* context, const CRect& /*updateRect*/)
{
    CSkinFile* skin = getSkinFile();
    // The outline is one unit wide and centred on its path, so the half-unit inset keeps the whole
    // stroke inside the view: a width of 200 gives edges at 0.5 and 199.5.
    const CRect r(0.5, 0.5, getViewSize().getWidth() - 0.5, getViewSize().getHeight() - 0.5);
    context->setFillColor(skin ? skin->getColor("kDisplayColor1") : CColor(28, 30, 38, 255));
    context->setFrameColor(skin ? skin->getColor("kDisplayColor3") : CColor(58, 62, 78, 255));
    context->setLineWidth(1);
    context->drawRoundRect(r, 3, kDrawFilledAndStroked);
    context->setFontColor(skin ? skin->getColor("kDisplayTextColorDARK") : CColor(120, 126, 142, 255));
    context->setFont(&kFontOswald, 10, 1);
    context->drawString(title_.c_str(), CRect(6, 3, r.right - 6, 17), true, kLeftText);
}

CSoundBrowserContainer::CSoundBrowserContainer(const CRect& rect, CFrame* frame, int32_t oscillator,
                                               CQuorvel* /*core*/)
    : COscStandInPanel(rect, frame, "SOUND BROWSER"), oscillator_(oscillator)
{
}

CMessageResult CSoundBrowserContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::Previous || message == Notify::Next || message == Notify::SoundBrowserStackerSetup) {
        messages_.push_back({sender, message});
        if (message == Notify::SoundBrowserStackerSetup) {
            // A sender that is no wavetable browser leaves slotBrowser_ null and the slot 0, so
            // nothing stays from an earlier setup.
            slotBrowser_ = dynamic_cast<::CWaveTableBrowser*>(sender);
            slot_ = slotBrowser_ ? slotBrowser_->getSlotIndex() : 0;
        }
        return kMessageNotified;
    }
    return COscStandInPanel::notify(sender, message);
}

CMouseEventResult CSoundBrowserContainer::onMouseDown(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Until the real browser comes, a click gives the page back.
    setVisible(false);
    return kMouseEventHandled;
}

}  // namespace Merra
