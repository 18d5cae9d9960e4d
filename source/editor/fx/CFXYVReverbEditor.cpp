/*
 * Fills a reverb effect's editor from a table of control rows and keeps hold of two groups among
 * the resulting controls, the mix pair and the side-chain controls. build() runs in the
 * constructor and again after the base has applied a skin layout. A control change is offered to
 * the side-chain group before the base editor sees it, and removeAll() clears both groups before
 * the base removes the views.
 */
#include "source/editor/fx/CFXYVReverbEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/fx/FXEditorRows.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/effects/CFXYV_Reverb.h"

namespace Merra {

namespace {

const char* const kYVReverbTypeNames[] = {"Room", "Hall", "Arena"};

// Numbers 5 and 6 have no row because build() gives those two properties to the frequency range.
const FXControlRow kYVReverbRows[] = {
    {FXControlRow::kMenu, "type", 7, kYVReverbTypeNames, 3, 4, true},
    {FXControlRow::kDialWithBox, "modulate", 4},
    {FXControlRow::kDialWithBox, "time", 1},
    {FXControlRow::kDialWithBox, "damp", 3},
    {FXControlRow::kDialWithBox, "predelay", 2},
    {FXControlRow::kMix, "mix", 0},
};

constexpr const char* kYVReverbPrefix = "fx.insertfx.yvreverb.";
constexpr int32_t kYVReverbLowEQ = 5;
constexpr int32_t kYVReverbHighEQ = 6;

}  // namespace

CFXYVReverbEditor::CFXYVReverbEditor(CFXYV_Reverb* effect) : CFXGenericEditor(effect), reverb_(effect) { build(); }

CFXMiniChain* CFXYVReverbEditor::chain() const { return reverb_ ? reverb_->sideChain().chain() : nullptr; }

void CFXYVReverbEditor::build()
{
    if (CLabelLayer* labels = addLabelLayer("fx.insertfx.yvreverb.labels"))
        labels->setTextStyle(kFXInsertLabelGroup);
    addFXControlRows(*this, kYVReverbPrefix, kYVReverbRows, int32_t(std::size(kYVReverbRows)), mix_);
    // The high property goes in before the low one; without an effect both are null.
    addFrequencyRange(*this, "fx.insertfx.yvreverb.slider.freq",
                      reverb_ ? reverb_->getProperty(kYVReverbHighEQ) : nullptr,
                      reverb_ ? reverb_->getProperty(kYVReverbLowEQ) : nullptr);
    addPresetBrowser(kFXPresetBarRect);
}

void CFXYVReverbEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    sideChain_.clear();
    build();
}

void CFXYVReverbEditor::setSendMode(bool sendMode)
{
    // The base's send flag stays clear: this editor has no send marker.
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
    sideChain_.build(*this, kYVReverbPrefix, chain());
}

bool CFXYVReverbEditor::removeAll(bool withForget)
{
    // Both groups are cleared first, so neither still refers to a view once the base has removed
    // it.
    mix_.clear();
    sideChain_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

CMessageResult CFXYVReverbEditor::notify(CBaseObject* sender, const char* message)
{
    // This compares addresses, not text, so a sender must pass the constant itself. The base gets
    // the message in either case.
    if (message == Notify::PresetChanged)
        sideChain_.showMode(chain());
    return CFXGenericEditor::notify(sender, message);
}

void CFXYVReverbEditor::valueChanged(CControl* control)
{
    if (!sideChain_.valueChanged(control, chain()))
        CFXGenericEditor::valueChanged(control);
}

bool CFXYVReverbEditor::isTypeOf(const char* className) const
{
    // The null test must come first, since strcmp may not be given a null pointer.
    return (className && std::strcmp(className, "CFXYVReverbEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
