/*
 * Builds the distortion's dials, mix pair, two option menus and preset browser from skin keys and
 * binds the controls to the effect's parameters. The constructor and each skin change run the same
 * build(), while the base class looks after the mix pair.
 */
#include "source/editor/fx/CFXDistortionEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/fx/FXPlainOptionMenu.h"
#include "source/fx/effects/CFXDistortion.h"

namespace Merra {

namespace {

// Each row ties a dial and its text box to one parameter, so both show the same value; a new row
// needs no change in build(), which takes the count from the array.
const FXDialRow kDistortionDials[] = {
    {"fx.insertfx.distortion.dial_level", "fx.insertfx.distortion.textbox.level", CFXDistortion::kLevel},
    {"fx.insertfx.distortion.dial_gain", "fx.insertfx.distortion.textbox.gain", CFXDistortion::kPostGain},
    {"fx.insertfx.distortion.dial_symmetry", "fx.insertfx.distortion.textbox.symmetry", CFXDistortion::kSymmetry},
    {"fx.insertfx.distortion.dial_filter", "fx.insertfx.distortion.textbox.filter", CFXDistortion::kClipFilter},
    {"fx.insertfx.distortion.dial_tone", "fx.insertfx.distortion.textbox.tone", CFXDistortion::kTone},
};

const char* const kAlgorithmNames[] = {"Digital", "Clip Dist.", "Logic"};

}  // namespace

CFXDistortionEditor::CFXDistortionEditor(CFXDistortion* effect) : FXMixPairEditor(effect), distortion_(effect)
{
    build();
}

void CFXDistortionEditor::build()
{
    auto property = [this](int32_t id) { return distortion_ ? distortion_->getProperty(id) : nullptr; };
    addLabelLayer("fx.insertfx.distortion.labels");
    addFXDialRows(*this, kDistortionDials, int32_t(std::size(kDistortionDials)));
    addMixPair("fx.insertfx.distortion.dial_mix", "fx.insertfx.distortion.textbox.mix", CFXDistortion::kMix);
    // The key keeps the skin format's spelling.
    algorithm_ = addPlainFXOptionMenu(*this, "fx.insertfx.distortion.textbox.algorythm",
                                      property(CFXDistortion::kAlgorithm), kAlgorithmNames,
                                      int32_t(std::size(kAlgorithmNames)));
    // Made with no names and a count of 0, as addOversampleEntries fills it next.
    oversample_ = addPlainFXOptionMenu(*this, "fx.insertfx.distortion.textbox.oversample",
                                       property(CFXDistortion::kOversample), nullptr, 0);
    addOversampleEntries(*oversample_);
    addPresetBrowser(CRect(2, 2, 184, 23));
    showInsertLabels();
}

void CFXDistortionEditor::applySkinLayout()
{
    FXMixPairEditor::applySkinLayout();
    build();
}

bool CFXDistortionEditor::removeAll(bool withForget)
{
    // Both menus are children that the base call removes, so the pointers are dropped first and
    // nothing can reach a removed menu through them; build() sets them again.
    algorithm_ = nullptr;
    oversample_ = nullptr;
    return FXMixPairEditor::removeAll(withForget);
}

bool CFXDistortionEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXDistortionEditor") == 0) || FXMixPairEditor::isTypeOf(className);
}

}  // namespace Merra
