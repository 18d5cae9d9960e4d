/*
 * Builds the envelope part of a module page and keeps its look in step with the driving envelope.
 * addEnvelopeControls creates the dials, the menu and the light as child views. Messages reaching
 * notify then set the external flag, which the background drawing reads, or have the derived page
 * bind its curves again.
 */
#include "source/editor/panels/CEnvelopePanelPage.h"

#include <string>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/panels/CEnvelopeStateLED.h"
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"

CEnvelopePanelPage::CEnvelopePanelPage(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core)
    : Merra::CViewContainer(size, frame), core_(core)
{
}

// envelope and module are separate numbers: the dials use the first, the menu and the light the
// second. Filter envelopes count from 4 while the light takes modules 0 to 3.
void CEnvelopePanelPage::addEnvelopeControls(Merra::CFrame* frame, const char* prefix, int32_t envelope,
                                             int32_t selectorKind, int32_t moduleType, int32_t module)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // Without a core each lookup yields null, and the dials are still added.
    auto env = [this, envelope](int32_t index) {
        return core_ ? core_->getModuleParameter(kParamKindAnalogEnvelope, envelope, index) : nullptr;
    };
    const std::string key(prefix);
    // Attack, decay and release pass a second parameter, their curve (indexes 1, 4 and 7); hold
    // and sustain have none.
    modulepanel::addKnob(this, (key + ".dials.envattack").c_str(), core_, env(0), env(1));
    modulepanel::addKnob(this, (key + ".dials.envhold").c_str(), core_, env(2));
    modulepanel::addKnob(this, (key + ".dials.envdecay").c_str(), core_, env(3), env(4));
    modulepanel::addKnob(this, (key + ".dials.envsustain").c_str(), core_, env(5));
    modulepanel::addKnob(this, (key + ".dials.envrelease").c_str(), core_, env(6), env(7));

    const Merra::CSkinFile::textbox_item_t box = skin->getTextBox((key + ".textbox.external").c_str());
    auto* source = new Merra::CAnalogEnvelopeSelector(box.pos, frame);
    modulepanel::applyTextBox(*source, box);
    addView(source);
    source->setModule(core_, selectorKind, module, this);

    auto* light = new Merra::CEnvelopeStateLED(skin->getRect((key + ".led.pos").c_str()), moduleType, module, core_);
    light->setBitmap(skin->getBitmap((key + ".led.bitmap_path").c_str()));
    addView(light);
}

Merra::CMessageResult CEnvelopePanelPage::notify(Merra::CBaseObject* sender, const char* message)
{
    // Both messages lead to a redraw, and every message still goes on to the container afterwards.
    if (message == Merra::kMessageExternalActive || message == Merra::kMessageExternalInctive) {
        externalActive_ = message == Merra::kMessageExternalActive;
        setDirty(true);
    } else if (message == Notify::PresetChanged) {
        bindCurves();
    }
    return Merra::CViewContainer::notify(sender, message);
}

void CEnvelopePanelPage::drawBackgroundRect(Merra::CDrawContext* context, const Merra::CRect& rect)
{
    Merra::CViewContainer::drawBackgroundRect(context, rect);
    // The order counts: the darkening is painted last, so it covers the slider wells as well as
    // the background.
    modulepanel::drawSliderWells(context, *this);
    if (externalActive_)
        modulepanel::drawBlackout(context, blackout_);
}
