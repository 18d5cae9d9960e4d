#include "source/editor/fx/CFXFlangerEditor.h"

#include <cstring>
#include <iterator>

#include "Controls/Merra_AnimKnob.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/effects/CFXFlanger.h"

namespace Merra {

namespace {

constexpr int32_t kFlangerSpeed = 2;
constexpr int32_t kFlangerSpeedSynced = 11;
constexpr int32_t kFlangerPhase = 10;
constexpr int32_t kFlangerSync = 9;

const FXControlRow kFlangerRows[] = {
    {FXControlRow::kDialWithBox, "time", 0},       {FXControlRow::kDialWithBox, "feedback", 1},
    {FXControlRow::kDialWithBox, "depth", 3},      {FXControlRow::kDialWithBox, "spread", 4},
    {FXControlRow::kDialWithBox, "outputgain", 8}, {FXControlRow::kMix, "mix", 5},
    {FXControlRow::kButton, "phaseoutput", 7},     {FXControlRow::kButton, "phasefeedback", 6},
    {FXControlRow::kButton, "speedsync", kFlangerSync},
};

}  // namespace

CFXFlangerEditor::CFXFlangerEditor(CFXFlanger* effect)
    : CFXSyncedSpeedEditor(effect, kFlangerSpeed, kFlangerSpeedSynced), flanger_(effect)
{
    setMouseEnabled(true);
    buildControls();
    followSync(kFlangerSync);
}

void CFXFlangerEditor::buildControls()
{
    auto property = [this](int32_t id) { return flanger_ ? flanger_->getProperty(id) : nullptr; };
    addLabelLayer("fx.insertfx.flanger.labels");

    modable_knob_result_t out;
    addDial(&out, "fx.insertfx.flanger.dial_speed", property(kFlangerSpeed));
    speed_.dial = out.dial;
    speed_.overlay = out.knob;
    speed_.textBox = addTextBox("fx.insertfx.flanger.textbox.speed", property(kFlangerSpeed));
    // Stepping stays off until the sync switch turns it on; the steps are the synced values.
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(speed_.dial))
        knob->setStepCount(FXSyncedSpeedSection::kSpeedSteps);
    addDialWithTextBox(&out, "fx.insertfx.flanger.dial_phase", "fx.insertfx.flanger.textbox.phase",
                       property(kFlangerPhase));
    speed_.phaseDial = out.dial;
    if (speed_.phaseDial)
        speed_.phaseDial->setEnabled(false);

    addFXControlRows(*this, "fx.insertfx.flanger.", kFlangerRows, int32_t(std::size(kFlangerRows)), mix_);
    addPresetBrowser(kFXPresetBarRect);
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kFXInsertLabelGroup);
}

bool CFXFlangerEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXFlangerEditor") == 0) || CFXSyncedSpeedEditor::isTypeOf(className);
}

}  // namespace Merra
