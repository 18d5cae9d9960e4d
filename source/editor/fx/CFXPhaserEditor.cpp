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

const char* const kPhaserColourTexts[] = {"LOW", "HIGH", nullptr};
const float kPhaserColourValues[] = {0.0f, 1.0f};

}  // namespace

CFXPhaserEditor::CFXPhaserEditor(CFXPhaser* effect)
    : CFXGenericEditor(effect), phaser_(effect), speed_{kPhaserSpeed, kPhaserSpeedSynced}
{
    setMouseEnabled(true);
    build();
    sync_ = phaser_ ? phaser_->getProperty(kPhaserSync) : nullptr;
    if (sync_) {
        // Told at once: the speed section starts in step with the sync value.
        sync_->addListener(this, true);
        listening_ = true;
    }
}

CFXPhaserEditor::CFXPhaserEditor(const CFXPhaserEditor& other)
    : CFXGenericEditor(other), phaser_(other.phaser_), speed_(other.speed_), sync_(other.sync_), mix_(other.mix_)
{
}

CFXPhaserEditor::~CFXPhaserEditor()
{
    if (listening_ && sync_)
        sync_->removeListener(this);
}

void CFXPhaserEditor::build()
{
    auto property = [this](int32_t id) { return phaser_ ? phaser_->getProperty(id) : nullptr; };
    addLabelLayer("fx.insertfx.phaser.labels");

    modable_knob_result_t out;
    addDial(&out, "fx.insertfx.phaser.dial_speed", property(kPhaserSpeed));
    speed_.dial = out.dial;
    speed_.textBox = addTextBox("fx.insertfx.phaser.textbox.speed", property(kPhaserSpeed));
    // Stepping stays off until the sync switch turns it on; the steps are the synced values.
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(speed_.dial))
        knob->setStepCount(FXSyncedSpeedSection::kSpeedSteps);
    addDial(&out, "fx.insertfx.phaser.dial_phase", property(kPhaserPhase));
    speed_.phaseDial = out.dial;
    if (speed_.phaseDial)
        speed_.phaseDial->setEnabled(false);
    Merra_TextEdit* phaseBox = addTextBox("fx.insertfx.phaser.textbox.phase", property(kPhaserPhase));
    speed_.phaseTextBox = phaseBox;
    // Only shows the phase: it takes no clicks or drags, synced or not.
    if (phaseBox)
        phaseBox->setReadoutVisible(false);

    addFXControlRows(*this, "fx.insertfx.phaser.", kPhaserRows, int32_t(std::size(kPhaserRows)), mix_);
    auto* colour = new CCommenFXSlider("fx.insertfx.phaser.slider.color", property(kPhaserHigh), property(kPhaserLow),
                                       0.0f, 1.0f, false);
    addSliderLabels(colour, getSkinFile()->getRect("fx.insertfx.phaser.slider.color", ".grid.pos"),
                    kPhaserColourTexts, kPhaserColourValues, false);
    addView(colour);
    addView(new CCommonFXButton("fx.insertfx.phaser.button.speedsync", property(kPhaserSync)));
    addPresetBrowser(kFXPresetBarRect);
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kFXInsertLabelGroup);
}

void CFXPhaserEditor::updateControlsOf(Ostra::ParameterProperty* property)
{
    if (property && property == sync_)
        speed_.follow(phaser_, sync_);
    CFXGenericEditor::updateControlsOf(property);
}

void CFXPhaserEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
    if (sync_)
        speed_.follow(phaser_, sync_);
}

bool CFXPhaserEditor::attached(CView* parent)
{
    const bool done = CFXGenericEditor::attached(parent);
    // Detached, the editor heard no sync change.
    if (sync_)
        speed_.follow(phaser_, sync_);
    return done;
}

void CFXPhaserEditor::setSendMode(bool sendMode)
{
    record(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
}

bool CFXPhaserEditor::removeAll(bool withForget)
{
    speed_.clear();
    mix_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXPhaserEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXPhaserEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
