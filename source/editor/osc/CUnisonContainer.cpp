/*
 * Builds the unison and vibrato page of one oscillator from the skin and ties its controls to that
 * oscillator's parameters. It also registers itself with the oscillator's vibrato modulation
 * source, so that locating the source opens the right tabs and highlights the vibrato knobs. That
 * registration leaves a raw pointer to the page in the source, so it is withdrawn when the editor
 * closes, when the view is removed and on destruction. The constructor must have run with a skin
 * for the page to have any controls.
 */
#include "source/editor/osc/CUnisonContainer.h"

#include <cstdio>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/osc/CUnisonLFOShapeSelector.h"
#include "source/editor/osc/CUnisonVoiceAnimation.h"
#include "source/editor/osc/OscMenus.h"
#include "source/editor/osc/UnisonoTextEdit.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/editor/widgets/CRoundSlider.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr int32_t kOscillatorKind = 3;
constexpr int32_t kDisplayStyle = 1024;
constexpr int32_t kSliderOrientation = 3;

// The lengths of these two lists are passed by hand to addListField as 6 and 4; a changed list
// needs its count changed as well.
const char* const kVoiceCounts[] = {"2", "3", "4", "5", "6", "7"};
const char* const kOctaveCounts[] = {"1", "2", "3", "4"};

// Shared by the list fields, the shape selector and the mode menu, so they take font, colour and
// face from the skin in the same way. A fractional font size is cut to a whole one.
void styleTextBox(CCustomOptionMenu* menu, const CSkinFile::textbox_item_t& item)
{
    menu->setTransparency(true);
    menu->setFont(&standardFont, int32_t(item.font.size));
    menu->setFontColor(item.font.color);
    menu->setTextFace(item.font.face);
}

}  // namespace

// Without a skin the page stays an empty container, since every position and picture comes from
// there.
CUnisonContainer::CUnisonContainer(const CRect& rect, CFrame* frame, int32_t oscillator, CQuorvel* core)
    : CViewContainer(rect, frame), oscillator_(oscillator), core_(core)
{
    CSkinFile* skin = getSkinFile();
    if (!skin)
        return;
    setBackground(skin->getBitmap("osc.bsaw.bitmap_path"));
    setTransparency(true);
    createLabelLayerFromSkin("osc.bsaw.labels", this);

    voicesField_ = addListField("osc.bsaw.unisonvoices", kVoices, kVoiceCounts, 6, "VCS: ");
    octavesField_ = addListField("osc.bsaw.unisonoctaves", kOctaves, kOctaveCounts, 4, "OCTS: ");

    // The animation gets five parameters of its own rather than links to the controls, so it does
    // not depend on which control changed them.
    animation_ = new CUnisonVoiceAnimation(skin->getRect("osc.bsaw.unisondisplay.pos"), frame, parameter(kMix),
                                           parameter(kDetune), parameter(kVoices), parameter(kOctaves),
                                           parameter(kSpread));
    addView(animation_);

    mixSlider_ = new CRoundSlider("osc.bsaw.slider.mix", frame, kSliderOrientation, parameter(kMix));
    addView(mixSlider_);
    panSlider_ = new CRoundSlider("osc.bsaw.slider.pan", frame, kSliderOrientation, parameter(kSpread));
    addView(panSlider_);

    createModableKnobFromSkin(this, "osc.bsaw.dial.detune", core, parameter(kDetune), nullptr, nullptr);
    createModableKnobFromSkin(this, "osc.bsaw.dial.vibratorfreq", core, parameter(kVibratoRate), nullptr, nullptr);
    createModableKnobFromSkin(this, "osc.bsaw.dial.vibratoramount", core, parameter(kVibratoAmount), nullptr, nullptr);
    createModableKnobFromSkin(this, "osc.bsaw.dial.vibratorfadein", core, parameter(kVibratoFadeIn), nullptr, nullptr);

    const CSkinFile::textbox_item_t shapeItem = skin->getTextBox("osc.bsaw.pldn.vibratoshape");
    shapeSelector_ = new CUnisonLFOShapeSelector(shapeItem.pos, frame);
    // Binding the parameter and then calling updateFromParameter shows the current value at once,
    // instead of at the next change.
    shapeSelector_->setParameter(parameter(kVibratoShape));
    styleTextBox(shapeSelector_, shapeItem);
    shapeSelector_->updateFromParameter(parameter(kVibratoShape));
    addView(shapeSelector_);

    const CSkinFile::textbox_item_t modeItem = skin->getTextBox("osc.bsaw.pldn.vibratomode");
    modeMenu_ = new CCustomOptionMenu(modeItem.pos, frame, nullptr, nullptr, 0);
    styleTextBox(modeMenu_, modeItem);
    modeMenu_->setStyle(kDisplayStyle);
    // Both entries are in place before the parameter's value is loaded below, so the menu already
    // has the entry that value selects.
    modeMenu_->addEntry("Global")->setTag(0);
    modeMenu_->addEntry("Independent")->setTag(1);
    modeMenu_->setParameter(parameter(kVibratoMode));
    modeMenu_->updateFromParameter(parameter(kVibratoMode));
    addView(modeMenu_);

    fadeInCurve_ = new CPopupCurveControl("osc.bsaw.vibratorfadinecurve", frame);
    fadeInCurve_->setTitle("FADE IN CURVE");
    fadeInCurve_->setParameter(parameter(kVibratoCurve));
    addView(fadeInCurve_);
}

CUnisonContainer::~CUnisonContainer() { clearShowCallback(); }

// Each control on the page gets its parameter through here, by number within this page's
// oscillator. Without a core it gives null.
Ostra::IPluginParameter* CUnisonContainer::parameter(int32_t number) const
{
    return core_ ? core_->getModuleParameter(kOscillatorKind, oscillator_, number) : nullptr;
}

// Uses the skin untested, so it may be called only after the constructor's check. The same key
// finds the text box and names the drop area for modulation.
UnisonoTextEdit* CUnisonContainer::addListField(const char* key, int32_t number, const char* const* entries,
                                                 int32_t count, const char* prefix)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::textbox_item_t item = skin->getTextBox(key);
    auto* field = new UnisonoTextEdit(item.pos, getFrame(), nullptr, entries, count);
    // Adds the display bit to the style the field already has; the mode menu sets its style
    // outright.
    field->setStyle(field->getStyle() | kDisplayStyle);
    styleTextBox(field, item);
    field->setPrefix(prefix);
    field->setParameter(parameter(number));
    field->updateFromParameter(parameter(number));
    addView(field);
    // Added after the field it belongs to, and only when a responder was created for the
    // parameter.
    if (CModResponderView* drop = createModResponderView(key, dynamic_cast<CQuorvelParam*>(parameter(number))))
        addView(drop);
    return field;
}

// May be called again: an earlier registration is withdrawn before the new one is stored. If the
// source is not found, the earlier registration and tab pointers stay as they were, though the
// highlight rectangle has already been refreshed.
void CUnisonContainer::assignShowModGUIEvent(CDynamicTabView* oscillatorTabs, CBSawVoicing* voicing)
{
    if (CSkinFile* skin = getSkinFile()) {
        const CRect rate = skin->getRect("osc.bsaw.dial.vibratorfreq.pos");
        const CRect amount = skin->getRect("osc.bsaw.dial.vibratoramount.pos");
        // Joins the two knobs into one area: with rate at left 60, top 48, right 90, bottom 78 and
        // amount at 10, 50, 40, 80, the result is 10, 48, 90, 80. This relies on the skin placing
        // amount to the left of rate.
        highlightRect_ = CRect(amount.left, rate.top, rate.right, amount.bottom);
    }
    CModHandler* handler = core_ ? core_->getModHandler() : nullptr;
    char name[32];
    // The name must match the modulation source's exactly; oscillator 1 looks for OSC_VIBRATO_1.
    std::snprintf(name, sizeof(name), "OSC_VIBRATO_%d", oscillator_);
    mod_source_t* source = handler ? handler->findSourceByName(name) : nullptr;
    if (!source)
        return;
    // Has to run before vibratoSource_ is overwritten, or the old source would keep pointing at
    // this page with no way left to find it.
    clearShowCallback();
    oscillatorTabs_ = oscillatorTabs;
    voicing_ = voicing;
    vibratoSource_ = source;
    source->locateCallback = &CUnisonContainer::showVibrato;
    source->locateArgument = this;
}

// A static function, since the source stores a plain function pointer; the page comes back as the
// argument. A call for a source the page no longer holds is ignored. The outer oscillator tab is
// chosen first, then the first voicing tab, so the knobs are on show when the highlight is added.
void CUnisonContainer::showVibrato(mod_source_t* source, void* argument)
{
    auto* page = static_cast<CUnisonContainer*>(argument);
    if (!page || page->vibratoSource_ != source)
        return;
    if (page->oscillatorTabs_)
        page->oscillatorTabs_->selectTab(page->oscillator_);
    if (page->voicing_)
        page->voicing_->selectTab(0);
    // Only a CFrameHack can show highlights; with another frame the tabs still change.
    if (auto* frame = dynamic_cast<CFrameHack*>(page->getFrame()))
        frame->addHighlight(page->highlightRect_, page);
}

// Clears the source only if both the function and the argument are still this page's. If a second
// page has registered with the same source since, its callback survives the first page's
// destruction.
void CUnisonContainer::clearShowCallback()
{
    if (vibratoSource_ && vibratoSource_->locateCallback == &CUnisonContainer::showVibrato &&
        vibratoSource_->locateArgument == this) {
        vibratoSource_->locateCallback = nullptr;
        vibratoSource_->locateArgument = nullptr;
    }
    // Makes repeated calls harmless: after the editor's closing message, removal and the
    // destructor find null and do not touch the source again.
    vibratoSource_ = nullptr;
}

// Withdraws at the closing message already, before the base class passes it on, rather than
// waiting for the view to be removed.
CMessageResult CUnisonContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::EditorWillBeClosed)
        clearShowCallback();
    return CViewContainer::notify(sender, message);
}

// Covers a page taken out of its parent while the editor stays open, when no closing message
// comes.
bool CUnisonContainer::removed(CView* parent)
{
    clearShowCallback();
    return CViewContainer::removed(parent);
}

}  // namespace Merra
