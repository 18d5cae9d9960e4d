/*
 * Builds six effect editors from constant control tables and paints the flanger's phase button.
 * Each leaf class only passes its skin key prefix and table to the family constructor, which
 * stores them and calls build(); that walks the rows, and addRow() turns each one into views over
 * the effect's parameters. A new skin layout walks the same table again, so nothing may rely on
 * views from an earlier pass. The mix pair is the one group of controls the family keeps hold of,
 * because the send mode is applied to it later.
 */
#include "source/editor/fx/CYVEditors.h"

#include <cstring>
#include <iterator>
#include <string>

#include "Controls/Merra_AnimKnob.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/fx/CInsertFX.h"

namespace Merra {

// ---- Phase button -------------------------------------------------------------------------------

namespace {

constexpr int kPhaseBracket = 5;
constexpr double kPhaseInset = 3.0;

}  // namespace

// The ring and the diagonal share one colour and width, so both follow the on state. The state
// painted is kept in drawnOn_, which notify() compares at idle.
void CPhaseButton::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    context->setLineWidth(1.0);
    context->setFrameColor(getSkinFile()->kDisplayColor4);
    drawCornerBrackets(context, r, kPhaseBracket, kPhaseBracket);

    const bool on = isOn();
    CColor ring = getColor();
    // A full alpha of 255 becomes 63 while off.
    if (!on)
        ring.alpha = uint8_t(ring.alpha / 4);
    context->setFrameColor(ring);
    context->setLineWidth(on ? 2.0 : 1.0);
    context->drawEllipse(CRect(r.left + kPhaseInset, r.top + kPhaseInset, r.right - kPhaseInset, r.bottom - kPhaseInset),
                         kDrawStroked);
    // Runs between two corners of the ring's bounding box, so its ends stick out past the ring.
    context->drawLine(r.left + kPhaseInset, r.bottom - kPhaseInset, r.right - kPhaseInset, r.top + kPhaseInset);
    drawnOn_ = on ? 1 : 0;
    setDirty(false);
}

CMessageResult CPhaseButton::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle) {
        // drawnOn_ starts at -1, which matches neither state, so an idle pass before the first
        // paint also asks for one.
        if (drawnOn_ != (isOn() ? 1 : 0))
            setDirty(true);
        // The idle message goes straight to this base and skips CCommonFXButton::notify(); other
        // messages take the usual way below.
        return Merra_ActionButtonModResponder::notify(sender, message);
    }
    return CCommonFXButton::notify(sender, message);
}

// ---- The family ---------------------------------------------------------------------------------

namespace {

// The preset strip's place in every vintage editor.
const CRect kYVBrowserRect(2.0, 2.0, 184.0, 23.0);

const char* const kRotarySpeedEntries[] = {"SLOW", "STOP", "FAST"};
// The closing null has no partner in kPhaserRangeValues; addSliderLabels() receives no count along
// with the two arrays.
const char* const kPhaserRangeTexts[] = {"LOW", "HIGH", nullptr};
const float kPhaserRangeValues[] = {0.0f, 1.0f};
constexpr int32_t kPhaserStageSteps = 3;

}  // namespace

// Only the pointers are kept, so the prefix and rows must live as long as the editor; the literals
// and tables passed below are static. The body can call build() because the initialiser list has
// already set what it reads.
CYVEditorFamily::CYVEditorFamily(CInsertFX* effect, const char* prefix, const YVControlRow* rows, int32_t count)
    : CFXGenericEditor(effect), effect_(effect), prefix_(prefix), rows_(rows), rowCount_(count)
{
    setMouseEnabled(true);
    build();
}

void CYVEditorFamily::build()
{
    addPresetBrowser(kYVBrowserRect);
    addLabelLayer((std::string(prefix_) + "labels").c_str());
    for (int32_t i = 0; i < rowCount_; ++i)
        addRow(rows_[i]);
}

// In the rotary table the row {kDial, "drive", 4} gives the keys
// "fx.insertfx.rotarysim.dial.drive" and "fx.insertfx.rotarysim.textbox.drive", both over property
// 4. Without an effect the views are still built, with null parameters.
void CYVEditorFamily::addRow(const YVControlRow& row)
{
    const std::string prefix(prefix_);
    Ostra::ParameterProperty* parameter = effect_ ? effect_->getProperty(row.id) : nullptr;
    switch (row.kind) {
    case YVControlRow::kDial:
    case YVControlRow::kSteppedDial:
    case YVControlRow::kSnappingDial: {
        modable_knob_result_t out;
        addDialWithTextBox(&out, (prefix + "dial." + row.name).c_str(), (prefix + "textbox." + row.name).c_str(),
                           parameter);
        // A dial of another class fails the cast and is left as a plain dial.
        auto* knob = dynamic_cast<Merra_AnimKnob*>(out.dial);
        if (knob && row.kind == YVControlRow::kSteppedDial) {
            knob->setStepped(true);
            knob->setStepCount(kPhaserStageSteps);
        }
        if (knob && row.kind == YVControlRow::kSnappingDial)
            knob->setSnapEnabled(true);
        break;
    }
    case YVControlRow::kMenu:
        addOptionMenu((prefix + "textbox." + row.name).c_str(), parameter, kRotarySpeedEntries,
                      int32_t(std::size(kRotarySpeedEntries)));
        break;
    case YVControlRow::kMix:
        // Fills mix_, which has room for one pair; each table holds exactly one kMix row.
        mix_.build(*this, (prefix + "dial." + row.name).c_str(), (prefix + "textbox." + row.name).c_str(), parameter);
        break;
    case YVControlRow::kPhaseButton:
        addView(new CPhaseButton((prefix + "button." + row.name).c_str(), parameter));
        break;
    case YVControlRow::kButton:
        addView(new CCommonFXButton((prefix + "button." + row.name).c_str(), parameter));
        break;
    case YVControlRow::kRangeSlider: {
        const std::string key = prefix + "slider." + row.name;
        // The row's own id goes first and secondId after it: the phaser's "color" row passes
        // properties 2 and 1.
        auto* slider = new CCommenFXSlider(key.c_str(), parameter, effect_ ? effect_->getProperty(row.secondId) : nullptr,
                                           0.0f, 1.0f, false);
        addSliderLabels(slider, getSkinFile()->getRect(key.c_str(), ".grid.pos"), kPhaserRangeTexts, kPhaserRangeValues,
                        false);
        addView(slider);
        break;
    }
    }
}

void CYVEditorFamily::applySkinLayout()
{
    // The base pass has to come first: build() only adds controls, so any clearing of the old set
    // must happen before it.
    CFXGenericEditor::applySkinLayout();
    build();
}

void CYVEditorFamily::setSendMode(bool sendMode)
{
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
}

bool CYVEditorFamily::removeAll(bool withForget)
{
    // Cleared before the views go, so that getMixDial() and getMixTextBox() do not hand out
    // controls the base call has removed.
    mix_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

bool CYVEditorFamily::isTypeOf(const char* className) const
{
    // getClassName() is virtual, so this one override answers for each of the six leaf classes.
    return (className && std::strcmp(className, getClassName()) == 0) || CFXGenericEditor::isTypeOf(className);
}

// ---- The six editors ----------------------------------------------------------------------------

namespace {

using Row = YVControlRow;

// Rows stand in the order the controls are added, not in id order. The number is the id handed to
// the effect's getProperty(), so renumbering an effect's parameters means editing its table too.
const Row kRotaryRows[] = {
    {Row::kDial, "drive", 4},        {Row::kDial, "speedslow", 2},   {Row::kDial, "acceleration", 3},
    {Row::kDial, "crossover", 6},    {Row::kDial, "boost", 8},       {Row::kDial, "freqmod", 10},
    {Row::kDial, "speedfast", 1},    {Row::kMenu, "speed", 0},       {Row::kDial, "lohimix", 5},
    {Row::kDial, "resohorn", 7},     {Row::kDial, "stereowidth", 9}, {Row::kDial, "attenuator", 12},
    {Row::kMix, "mix", 11},
};

const Row kPhaserRows[] = {
    {Row::kSteppedDial, "stages", 0}, {Row::kDial, "resonance", 5},   {Row::kDial, "band", 3},
    {Row::kDial, "lforate", 6},       {Row::kMix, "mix", 10},         {Row::kDial, "feedback", 4},
    {Row::kDial, "stereowidth", 9},   {Row::kDial, "lfoshape", 7},    {Row::kDial, "lforphase", 8},
    {Row::kDial, "wetgain", 11},      {Row::kRangeSlider, "color", 2, 1},
};

// The name "feedback" appears twice without a clash because the kind is part of the key:
// "dial.feedback" uses property 2 and "button.feedback" property 3.
const Row kFlangerRows[] = {
    {Row::kDial, "depth", 0},       {Row::kDial, "feedback", 2},    {Row::kPhaseButton, "feedback", 3},
    {Row::kDial, "fbfilter", 4},    {Row::kDial, "lfoshape", 6},    {Row::kDial, "stereowidth", 11},
    {Row::kDial, "predelay", 1},    {Row::kDial, "lforate", 5},     {Row::kDial, "lforoffset", 7},
    {Row::kDial, "wetgain", 8},     {Row::kMix, "mix", 9},
};

// Each amount id is its depth id plus 5: 0 and 5, 1 and 6, 2 and 7.
const Row kEnsembleArpRows[] = {
    {Row::kDial, "depth1", 0},  {Row::kDial, "amount1", 5}, {Row::kDial, "depth2", 1}, {Row::kDial, "amount2", 6},
    {Row::kDial, "depth3", 2},  {Row::kDial, "amount3", 7}, {Row::kDial, "lfoslow", 3}, {Row::kDial, "lfofast", 4},
    {Row::kDial, "spread", 8},  {Row::kDial, "wetgain", 10}, {Row::kMix, "mix", 9},
};

// Here each amount id is its depth id plus 4: 0 and 4, 1 and 5.
const Row kEnsemble330Rows[] = {
    {Row::kDial, "depthslow", 0}, {Row::kDial, "amountslow", 4}, {Row::kDial, "depthfast", 1},
    {Row::kDial, "amountfast", 5}, {Row::kDial, "lfoslow", 2},   {Row::kDial, "lfofast", 3},
    {Row::kDial, "spread", 6},    {Row::kDial, "wetgain", 8},    {Row::kMix, "mix", 7},
};

// The four voices follow one pattern: voice n has enable id 8 + n, delay id n - 1 and amount id 4
// + n, so voice 3 uses 11, 2 and 7.
const Row kChorusRows[] = {
    {Row::kButton, "vco1enable", 9},      {Row::kDial, "vco1delay", 0},  {Row::kDial, "vco1lfoamount", 5},
    {Row::kButton, "vco2enable", 10},     {Row::kDial, "vco2delay", 1},  {Row::kDial, "vco2lfoamount", 6},
    {Row::kButton, "vco3enable", 11},     {Row::kDial, "vco3delay", 2},  {Row::kDial, "vco3lfoamount", 7},
    {Row::kButton, "vco4enable", 12},     {Row::kDial, "vco4delay", 3},  {Row::kDial, "vco4lfoamount", 8},
    {Row::kDial, "lforate", 4},           {Row::kSnappingDial, "lforphase", 14}, {Row::kDial, "feedback", 18},
    {Row::kDial, "stereowidth", 17},      {Row::kSnappingDial, "wetgain", 13},   {Row::kMix, "mix", 15},
};

}  // namespace

// The row count comes from the array itself, so a row added to the table needs no second edit.
CYVRotaryEditor::CYVRotaryEditor(CInsertFX* effect)
    : CYVEditorFamily(effect, "fx.insertfx.rotarysim.", kRotaryRows, int32_t(std::size(kRotaryRows)))
{
}

CYVPhaserEditor::CYVPhaserEditor(CInsertFX* effect)
    : CYVEditorFamily(effect, "fx.insertfx.vintagephaser.", kPhaserRows, int32_t(std::size(kPhaserRows)))
{
}

CYVFlangerEditor::CYVFlangerEditor(CInsertFX* effect)
    : CYVEditorFamily(effect, "fx.insertfx.vintageflanger.", kFlangerRows, int32_t(std::size(kFlangerRows)))
{
}

CYVEnsembleEditor::CYVEnsembleEditor(CInsertFX* effect)
    : CYVEditorFamily(effect, "fx.insertfx.ensemble1.", kEnsembleArpRows, int32_t(std::size(kEnsembleArpRows)))
{
}

CYVEnsembleEditor2::CYVEnsembleEditor2(CInsertFX* effect)
    : CYVEditorFamily(effect, "fx.insertfx.ensemble2.", kEnsemble330Rows, int32_t(std::size(kEnsemble330Rows)))
{
}

CYVChorusEditor::CYVChorusEditor(CInsertFX* effect)
    : CYVEditorFamily(effect, "fx.insertfx.vchorus.", kChorusRows, int32_t(std::size(kChorusRows)))
{
}

}  // namespace Merra
