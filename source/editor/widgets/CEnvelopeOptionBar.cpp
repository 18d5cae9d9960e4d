/*
 * Builds the strip out of child views and keeps its drop zones in step with the bound parameters.
 * The constructor makes the switch and the mode selector; the speed and sync sections come into
 * being on the first call of their create operations. A member pointer that is already set tells a
 * create operation that its section exists, so a later call works on that child and adds no second
 * one. Binding the switch to a parameter discards the speed zone too, so a page that rebinds both
 * has to call createOnOffControl before createSpeedControl.
 */
#include "source/editor/widgets/CEnvelopeOptionBar.h"

#include <cstring>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/CEnvelopeOnOffControl.h"
#include "source/editor/widgets/CFittedTextLabel.h"
#include "source/editor/widgets/CLoopModeControl.h"
#include "source/editor/widgets/CTimeScaleControl.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

namespace {

constexpr int kSectionBracketX = 7;
constexpr int kSectionBracketY = 4;

// Sections, relative to the bar: background, label and control rectangles (left, top, width).
constexpr double kSpeedBackgroundLeft = 284, kSectionBackgroundWidth = 61;
constexpr double kSpeedLabelLeft = 247, kSpeedLabelWidth = 32;
// A value sits one unit inside its background: 285 to 344 within 284 to 345 here, and 411 to 470
// within 410 to 471 for the sync menu. Move the two lefts of a section together.
constexpr double kSpeedValueLeft = 285, kSectionValueWidth = 59;
constexpr double kSyncBackgroundLeft = 410;
constexpr double kSyncLabelLeft = 375, kSyncLabelWidth = 28;
constexpr double kSyncMenuLeft = 411;
constexpr double kLabelTop = 2, kLabelHeight = 14;

const char* const kSyncEntries[] = {"OFF", "Quarter", "Triplet"};

// The child of the copy that stands where the original's child stands.
template <class T>
T* counterpartOf(const CViewContainer& original, const CViewContainer& copy, T* child)
{
    if (!child)
        return nullptr;
    // Position is the only link between the two containers: the child at index 3 of the original
    // is answered by the child at index 3 of the copy. This relies on the base class having copied
    // the children in order. A shorter copy, or a counterpart of another type, gives null.
    for (int32_t i = 0; i < original.getNbViews() && i < copy.getNbViews(); ++i)
        if (original.getView(i) == child)
            return dynamic_cast<T*>(copy.getView(i));
    return nullptr;
}

}  // namespace

void CEnvelopeOptionBar::BGView::draw(CDrawContext* context)
{
    // The brackets run along the view's own edge, so the clip is lifted while they are drawn and
    // then put back for whatever draws next.
    const CRect saved = context->getClipRectLocal();
    context->resetClipRect();
    context->setLineWidth(1.0);
    context->setFrameColor(getSkinFile()->kDisplayColor4);
    drawCornerBrackets(context, getViewSize(), kSectionBracketX, kSectionBracketY);
    context->setClipRect(saved);
    setDirty(false);
}

CEnvelopeOptionBar::CEnvelopeOptionBar(const char* skinPrefix, CFrame* frame, CMerrabelEditor* editor,
                                       libFX::CNPointEnvelope* envelope, Ostra::IPluginParameter* onOffParameter)
    : CEnvelopeOptionBarBase(getSkinFile()->getRect(skinPrefix ? skinPrefix : "", ".pos"), frame, nullptr),
      editor_(editor)
{
    // A null prefix counts as an empty one, here and in the base initialiser, which runs before
    // this local exists.
    const char* prefix = skinPrefix ? skinPrefix : "";
    CSkinFile* skin = getSkinFile();
    // The colours must be settled before the children are made, because the mode selector keeps
    // its own copies of them and would not see a later change.
    labelTextColour_ = skin->kDisplayColor5;
    valueTextColour_ = skin->kDisplayTextColor;
    if (skin->hasKey(prefix, ".label_text_color"))
        labelTextColour_ = skin->getColor(prefix, ".label_text_color");
    if (skin->hasKey(prefix, ".value_text_color"))
        valueTextColour_ = skin->getColor(prefix, ".value_text_color");
    setTransparency(true);
    // Both calls are virtual, but during construction they run this class's versions, even when a
    // derived class overrides them.
    createOnOffControl(onOffParameter);
    createLoopModeControl(envelope);
}

// The base is copied first, so the copied children already exist when counterpartOf looks for
// them. The speed target is not owned, and both bars may point to the same one.
CEnvelopeOptionBar::CEnvelopeOptionBar(const CEnvelopeOptionBar& other)
    : CEnvelopeOptionBarBase(static_cast<const CEnvelopeOptionBarBase&>(other)),
      editor_(other.editor_),
      switchRect_(other.switchRect_),
      switch_(counterpartOf(other, *this, other.switch_)),
      modeSelector_(counterpartOf(other, *this, other.modeSelector_)),
      modeRect_(other.modeRect_),
      speedValue_(counterpartOf(other, *this, other.speedValue_)),
      syncMenu_(counterpartOf(other, *this, other.syncMenu_)),
      labelTextColour_(other.labelTextColour_),
      valueTextColour_(other.valueTextColour_),
      speedTarget_(other.speedTarget_)
{
}

bool CEnvelopeOptionBar::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CEnvelopeOptionBar") == 0) ||
           CEnvelopeOptionBarBase::isTypeOf(className);
}

double CEnvelopeOptionBar::barHeight() const { return getViewSize().getHeight(); }

int32_t CEnvelopeOptionBar::sectionHeight() const { return int32_t(barHeight() + 0.02); }

CRect CEnvelopeOptionBar::getSpeedRect() const
{
    // One unit stays free above and below: a section height of 20 gives a rectangle from 1 to 19.
    return CRect(kSpeedValueLeft, 1, kSpeedValueLeft + kSectionValueWidth, 1 + sectionHeight() - 2);
}

CEnvelopeOnOffControl* CEnvelopeOptionBar::createOnOffControl(Ostra::IPluginParameter* parameter)
{
    switchRect_ = CRect(0, 0, kSwitchWidth, barHeight());
    if (switch_) {
        switch_->setParameter(parameter);
    } else {
        switch_ = new CEnvelopeOnOffControl(switchRect_);
        switch_->setParameter(parameter);
        addView(switch_);
    }
    // A null parameter unbinds the switch but leaves the drop zones and the speed target as they
    // were.
    if (parameter) {
        // Only a CQuorvelParam can supply a modulation target; another kind of parameter sets a
        // null target in place of the old zones.
        if (auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter))
            setModTargetFromParameter(hostParameter, switchRect_);
        else
            setModTarget(nullptr, switchRect_);
        // The speed zone went with the others. A stale pointer here could make the next
        // replaceSpeedZone drop a new switch zone that has the same target.
        speedTarget_ = nullptr;
    }
    return switch_;
}

CEnvelopeOptionBar::CLoopModeControl* CEnvelopeOptionBar::createLoopModeControl(libFX::CNPointEnvelope* envelope)
{
    modeRect_ = CRect(kModeLeft, 0, kModeLeft + kModeWidth, barHeight());
    if (modeSelector_) {
        modeSelector_->setEnvelope(envelope);
    } else {
        modeSelector_ = new CLoopModeControl(modeRect_, getFrame(), envelope, labelTextColour_, valueTextColour_);
        addView(modeSelector_);
    }
    return modeSelector_;
}

void CEnvelopeOptionBar::addSectionLabel(const CRect& rect, const char* text)
{
    auto* label = new CFittedTextLabel(rect, text, nullptr, 0);
    label->setFont(&kFontOswald, kTextSize);
    label->setFontColor(labelTextColour_);
    label->setTextFace(kTextFace);
    label->setTransparency(true);
    addView(label);
}

CTimeScaleControl* CEnvelopeOptionBar::createSpeedControl(Ostra::IPluginParameter* parameter)
{
    if (speedValue_) {
        speedValue_->setParameter(parameter);
    } else {
        const double c = sectionHeight();
        addView(new BGView(CRect(kSpeedBackgroundLeft, 0, kSpeedBackgroundLeft + kSectionBackgroundWidth, c)));
        addSectionLabel(CRect(kSpeedLabelLeft, kLabelTop, kSpeedLabelLeft + kSpeedLabelWidth, kLabelTop + kLabelHeight),
                        "SPEED:");
        speedValue_ = new CTimeScaleControl(getSpeedRect(), parameter);
        speedValue_->setReadoutVisible(true);
        speedValue_->setDragEnabled(true);
        speedValue_->setFont(&kFontOswald, kTextSize);
        speedValue_->setFontColor(valueTextColour_);
        speedValue_->setTextFace(kTextFace);
        speedValue_->setTransparency(true);
        addView(speedValue_);
    }
    // Runs for a new control and for a rebind alike. The cast of a null parameter is null too, so
    // unbinding the speed value also removes its zone.
    auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter);
    replaceSpeedZone(hostParameter ? findModTargetOfParameter(hostParameter) : nullptr);
    return speedValue_;
}

// A rebind must not leave the previous speed zone in front of the new one.
void CEnvelopeOptionBar::replaceSpeedZone(mod_target_t* target)
{
    // The zones to keep are set aside before the list is cleared, then added again in their old
    // order with the speed zone last. With zones A and S1, where S1 is the speed target, a change
    // to S2 leaves A and S2, and a null target leaves A alone.
    std::vector<ModDropZone> kept;
    for (const ModDropZone& zone : getZones())
        if (!speedTarget_ || zone.target != speedTarget_)
            kept.push_back(zone);
    setModTarget(nullptr, CRect());
    for (const ModDropZone& zone : kept)
        addModTarget(zone.target, zone.rect);
    if (target)
        addModTarget(target, getSpeedRect());
    // Remembered so that the next rebind can tell the speed zone from the others.
    speedTarget_ = target;
}

CCustomOptionMenu* CEnvelopeOptionBar::createSyncControl(CControlListener* listener)
{
    if (syncMenu_)
        return syncMenu_;
    const double c = sectionHeight();
    addView(new BGView(CRect(kSyncBackgroundLeft, 0, kSyncBackgroundLeft + kSectionBackgroundWidth, c)));
    addSectionLabel(CRect(kSyncLabelLeft, kLabelTop, kSyncLabelLeft + kSyncLabelWidth, kLabelTop + kLabelHeight),
                    "SYNC:");
    syncMenu_ = new CCustomOptionMenu(CRect(kSyncMenuLeft, 1, kSyncMenuLeft + kSectionValueWidth, 1 + c - 2), getFrame(),
                                      listener, nullptr, 0);
    syncMenu_->setStyle(kCheckStyle);
    for (const char* entry : kSyncEntries)
        syncMenu_->addEntry(entry);
    syncMenu_->setFont(&kFontOswald, kTextSize);
    syncMenu_->setFontColor(valueTextColour_);
    syncMenu_->setTextFace(kTextFace);
    syncMenu_->setTransparency(true);
    addView(syncMenu_);
    return syncMenu_;
}

}  // namespace Merra
