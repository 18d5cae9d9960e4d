/*
 * Fills an envelope option bar with controls for one oscillator and adds a trigger section at
 * fixed pixel positions to the right. Binding looks up the oscillator's parameters and its
 * granular envelope, hands them to the base class's create functions, then builds or retargets the
 * trigger menu. The menu pointer decides between those two paths, so copying a bar has to point it
 * at the copy's own child.
 */
#include "source/editor/granular/CGranularEnvelopeOptionBar.h"

#include <cstring>

#include "Controls/Merra_CustomOptionMenu.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/modmatrix/CTriggerModeContext.h"
#include "source/editor/widgets/CFittedTextLabel.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

namespace {

constexpr int32_t kTriggerTextSize = 13;
constexpr int32_t kTriggerMenuStyle = 1024;

// Finds the copy's counterpart of a child by its index, so both containers must hold their
// children in the same order. A null menu ends the loop at once and gives null, which leaves the
// copy to build its section at its first binding.
CTriggerModeContext* copiedTriggerMenu(const CViewContainer& original, const CViewContainer& copy,
                                       const CTriggerModeContext* menu)
{
    for (int32_t i = 0; menu && i < original.getNbViews() && i < copy.getNbViews(); ++i)
        if (original.getView(i) == menu)
            return dynamic_cast<CTriggerModeContext*>(copy.getView(i));
    return nullptr;
}

}  // namespace

// The base is copied first, so the child views exist by the time they are searched.
CGranularEnvelopeOptionBar::CGranularEnvelopeOptionBar(const CGranularEnvelopeOptionBar& other)
    : CEnvelopeOptionBar(other), triggerMenu(copiedTriggerMenu(other, *this, other.triggerMenu))
{
}

bool CGranularEnvelopeOptionBar::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CGranularEnvelopeOptionBar") == 0) ||
           CEnvelopeOptionBar::isTypeOf(className);
}

void CGranularEnvelopeOptionBar::bindToOscillator(CQuorvel* core, int32_t oscIndex)
{
    // Without a core each lookup gives null, and the controls are still created, bound to no
    // parameter.
    const auto parameter = [core, oscIndex](int32_t number) {
        return core ? core->getModuleParam(kParamKindOscillator, oscIndex, number) : nullptr;
    };
    COscillator* oscillator = core ? core->getOscillator(oscIndex) : nullptr;
    CGranularEnvelope* envelope = oscillator ? oscillator->granularEnvelope.get() : nullptr;

    createOnOffControl(parameter(kParamEnabled));
    createLoopModeControl(envelope ? &envelope->envelope : nullptr);
    createSpeedControl(parameter(kParamSpeed));
    if (CCustomOptionMenu* sync = createSyncControl(nullptr))
        sync->setParameter(parameter(kParamSpeedSync));

    CQuorvelParam* trigger = parameter(kParamTrigger);
    if (triggerMenu) {
        triggerMenu->setModeParameter(trigger);
        triggerMenu->setTarget(envelope);
        return;
    }
    // Drops the fraction of the height; the 0.02 keeps a height such as 17.99 from falling to 17.
    const double h = double(int32_t(getViewSize().getHeight() + 0.02));
    addView(new CEnvelopeOptionBar::BGView(CRect(536, 0, 536 + 80, h)));
    auto* label = new CFittedTextLabel(CRect(486, 2, 486 + 47, 2 + h), "TRIGGER:", nullptr, 0);
    label->setFont(&kFontOswald, kTriggerTextSize);
    label->setFontColor(getLabelTextColor());
    label->setTransparency(true);
    addView(label);
    CFrame* frame = getFrame();
    triggerMenu = new CTriggerModeContext(CRect(537, 1, 537 + 78, 1 + h - 2), frame, trigger, envelope);
    triggerMenu->setStyle(kTriggerMenuStyle);
    triggerMenu->setFont(&kFontOswald, kTriggerTextSize);
    triggerMenu->setFontColor(getValueTextColor());
    triggerMenu->setTransparency(true);
    addView(triggerMenu);
    triggerMenu->setFrame(frame);
    triggerMenu->enableVoiceModes();
    // The voice variant's entries and current entry.
    triggerMenu->setTarget(envelope);
}

}  // namespace Merra
