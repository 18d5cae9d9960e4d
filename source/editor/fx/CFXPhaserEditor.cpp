/*
 * Builds the phaser panel on top of the synced-speed base class. The constructor gives the base
 * the two property ids for the speed, builds the controls and then has it follow the sync switch.
 * buildControls() fills the inherited speed_ and mix_ groups, through which the base reaches the
 * views made here; the other controls are simply added as children.
 */
#include "source/editor/fx/CFXPhaserEditor.h"

#include <cstring>
#include <iterator>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/effects/CFXPhaser.h"

namespace Merra {

namespace {

// The free and the synced speed are two separate properties that share one dial and one text box.
// The controls are built on the free one.
constexpr int32_t kPhaserSpeed = 0;
constexpr int32_t kPhaserSpeedSynced = 12;
constexpr int32_t kPhaserPhase = 11;
constexpr int32_t kPhaserSync = 10;
constexpr int32_t kPhaserLow = 6;
constexpr int32_t kPhaserHigh = 7;

const FXControlRow kPhaserRows[] = {
    {FXControlRow::kDialWithBox, "stages", 2},   {FXControlRow::kDialWithBox, "depth", 1},
    {FXControlRow::kDialWithBox, "feedback", 4}, {FXControlRow::kDialWithBox, "spread", 3},
    {FXControlRow::kDialWithBox, "gain", 8},     {FXControlRow::kMix, "mix", 5},
};

// The null ends the list of texts. The values pair with them by position and have no end mark: LOW
// sits at 0 and HIGH at 1, the two ends of the slider's range.
const char* const kPhaserColourTexts[] = {"LOW", "HIGH", nullptr};
const float kPhaserColourValues[] = {0.0f, 1.0f};

}  // namespace

CFXPhaserEditor::CFXPhaserEditor(CFXPhaser* effect)
    : CFXSyncedSpeedEditor(effect, kPhaserSpeed, kPhaserSpeedSynced), phaser_(effect)
{
    setMouseEnabled(true);
    // This virtual call has to sit in this constructor's body: while the base constructor runs,
    // the override is not yet in effect. followSync() comes after it because speed_ is empty until
    // the controls exist.
    buildControls();
    followSync(kPhaserSync);
}

void CFXPhaserEditor::buildControls()
{
    auto property = [this](int32_t id) { return phaser_ ? phaser_->getProperty(id) : nullptr; };
    addLabelLayer("fx.insertfx.phaser.labels");

    // One result struct serves both dials, so out.dial must be copied to speed_ before the next
    // addDial() call.
    modable_knob_result_t out;
    addDial(&out, "fx.insertfx.phaser.dial_speed", property(kPhaserSpeed));
    speed_.dial = out.dial;
    speed_.textBox = addTextBox("fx.insertfx.phaser.textbox.speed", property(kPhaserSpeed));
    // Stepping stays off until the sync switch turns it on; the steps are the synced values.
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(speed_.dial))
        knob->setStepCount(FXSyncedSpeedSection::kSpeedSteps);
    addDial(&out, "fx.insertfx.phaser.dial_phase", property(kPhaserPhase));
    speed_.phaseDial = out.dial;
    // Starts disabled, since the phase counts only while the speed is synced.
    if (speed_.phaseDial)
        speed_.phaseDial->setEnabled(false);
    Merra_TextEdit* phaseBox = addTextBox("fx.insertfx.phaser.textbox.phase", property(kPhaserPhase));
    speed_.phaseTextBox = phaseBox;
    // Only shows the phase: it takes no clicks or drags, synced or not.
    if (phaseBox)
        phaseBox->setReadoutVisible(false);

    addFXControlRows(*this, "fx.insertfx.phaser.", kPhaserRows, int32_t(std::size(kPhaserRows)), mix_);
    // kPhaserHigh is passed before kPhaserLow. Both have the same type, so the compiler would not
    // notice a swap.
    auto* colour = new CCommenFXSlider("fx.insertfx.phaser.slider.color", property(kPhaserHigh), property(kPhaserLow),
                                       0.0f, 1.0f, false);
    addSliderLabels(colour, getSkinFile()->getRect("fx.insertfx.phaser.slider.color", ".grid.pos"),
                    kPhaserColourTexts, kPhaserColourValues, false);
    addView(colour);
    // Uses the same property id that the constructor gives to followSync(), which is what ties the
    // button to the speed section.
    addView(new CCommonFXButton("fx.insertfx.phaser.button.speedsync", property(kPhaserSync)));
    addPresetBrowser(kFXPresetBarRect);
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kFXInsertLabelGroup);
}

bool CFXPhaserEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXPhaserEditor") == 0) || CFXSyncedSpeedEditor::isTypeOf(className);
}

}  // namespace Merra
