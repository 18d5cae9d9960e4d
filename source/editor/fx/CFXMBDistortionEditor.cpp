/*
 * Builds the distortion panel from skin keys and effect properties: labels, then the band display,
 * the dial rows and the preset browser. The constructor and each skin change run the same build(),
 * which stores the display it creates. removeAll() drops that pointer before handing over to the
 * base, so getBandDisplay() does not return a removed view.
 */
#include "source/editor/fx/CFXMBDistortionEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/fx/CMBDisplay.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/fx/effects/CFXMBDistortion.h"

namespace Merra {

namespace {

// Each row ties a dial key and a text box key to one property id. The row count comes from
// std::size, so a new row needs no other change.
const FXDialRow kMBDistortionDials[] = {
    {"fx.insertfx.mbdist.dial_lowdist", "fx.insertfx.mbdist.textbox.lowdist", CFXMBDistortion::kLevel1},
    {"fx.insertfx.mbdist.dial_middist", "fx.insertfx.mbdist.textbox.middist", CFXMBDistortion::kLevel2},
    {"fx.insertfx.mbdist.dial_hidist", "fx.insertfx.mbdist.textbox.hidist", CFXMBDistortion::kLevel3},
    {"fx.insertfx.mbdist.dial_mix", "fx.insertfx.mbdist.textbox.mix", CFXMBDistortion::kMix},
};

}  // namespace

CFXMBDistortionEditor::CFXMBDistortionEditor(CFXMBDistortion* effect) : CFXGenericEditor(effect), distortion_(effect)
{
    build();
}

void CFXMBDistortionEditor::build()
{
    addLabelLayer("fx.insertfx.mbdist.labels");
    // Without an effect each property is passed as null instead of dereferencing distortion_.
    auto property = [this](int32_t id) { return distortion_ ? distortion_->getProperty(id) : nullptr; };
    // The band columns show the post gains; the solo slots stay empty (no solo by click here).
    display_ = new CMBDisplay("fx.insertfx.mbdist.display", property(CFXMBDistortion::kLowerSplit),
                              property(CFXMBDistortion::kUpperSplit), property(CFXMBDistortion::kGain1),
                              property(CFXMBDistortion::kGain2), property(CFXMBDistortion::kGain3), nullptr, nullptr,
                              nullptr);
    addView(display_);
    addFXDialRows(*this, kMBDistortionDials, int32_t(std::size(kMBDistortionDials)));
    addPresetBrowser(CRect(2, 2, 184, 23));
}

void CFXMBDistortionEditor::applySkinLayout()
{
    // build() only adds views and removes none itself, so it runs after the base has dealt with
    // the layout change.
    CFXGenericEditor::applySkinLayout();
    build();
}

bool CFXMBDistortionEditor::removeAll(bool withForget)
{
    display_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXMBDistortionEditor::isTypeOf(const char* className) const
{
    // strcmp must not get a null pointer, hence the test before it.
    return (className && std::strcmp(className, "CFXMBDistortionEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
