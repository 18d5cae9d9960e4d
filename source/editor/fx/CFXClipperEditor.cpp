/*
 * Puts together the clipper editor: three dials from a table, then the mix pair, which is built by
 * itself so that setSendMode() can reach it later. The constructor and applySkinLayout() share
 * build(), and removeAll() forgets the pair before the views go.
 */
#include "source/editor/fx/CFXClipperEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/effects/CFXClipper.h"

namespace Merra {

namespace {

const FXDialRow kClipperDials[] = {
    {"fx.insertfx.clipper.dial.threshold", "fx.insertfx.clipper.textbox.threshold", CFXClipper::kThreshold},
    {"fx.insertfx.clipper.dial.clip_filter", "fx.insertfx.clipper.textbox.clip_filter", CFXClipper::kFilter},
    {"fx.insertfx.clipper.dial.post_gain", "fx.insertfx.clipper.textbox.post_gain", CFXClipper::kPostGain},
};

constexpr int32_t kInsertLabelGroup = 1;

}  // namespace

// clipper_ is set in the initialiser list because build() already reads it for the mix property.
CFXClipperEditor::CFXClipperEditor(CFXClipper* effect) : CFXGenericEditor(effect), clipper_(effect)
{
    build();
}

void CFXClipperEditor::build()
{
    addLabelLayer("fx.insertfx.clipper.labels");
    addFXDialRows(*this, kClipperDials, int32_t(std::size(kClipperDials)));
    // A missing effect gives the pair a null property instead of a call through a null pointer.
    mix_.build(*this, "fx.insertfx.clipper.dial.mix", "fx.insertfx.clipper.textbox.mix",
               clipper_ ? clipper_->getProperty(CFXClipper::kMix) : nullptr);
    addPresetBrowser();
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kInsertLabelGroup);
}

void CFXClipperEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

void CFXClipperEditor::setSendMode(bool sendMode)
{
    // The listener hears of the new mode first, as a text message ending in 1 or 0, and the pair
    // is changed after that.
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
}

bool CFXClipperEditor::removeAll(bool withForget)
{
    // Cleared first, since mix_ points at views that the base class is about to remove.
    mix_.clear();
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXClipperEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXClipperEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
