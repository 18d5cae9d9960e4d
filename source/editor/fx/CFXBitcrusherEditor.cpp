/*
 * Puts together the insert editor of one CFXBitcrusher. build() adds the labels, the dials from a
 * table, the mix pair and the preset browser, and both the constructor and applySkinLayout() run
 * it, so a control added there shows up on either path.
 */
#include "source/editor/fx/CFXBitcrusherEditor.h"

#include <cstring>
#include <iterator>

#include "source/fx/effects/CFXBitcrusher.h"

namespace Merra {

namespace {

// Each row ties the skin keys of a dial and its text box to one parameter id, and the count passed
// on comes from std::size, so a new row needs no other change.
const FXDialRow kBitcrusherDials[] = {
    {"fx.insertfx.bitcrusher.dial_bits", "fx.insertfx.bitcrusher.textbox.bits", CFXBitcrusher::kBits},
    {"fx.insertfx.bitcrusher.dial_rate", "fx.insertfx.bitcrusher.textbox.rate", CFXBitcrusher::kRate},
    {"fx.insertfx.bitcrusher.dial_jitter", "fx.insertfx.bitcrusher.textbox.jitter", CFXBitcrusher::kJitter},
    {"fx.insertfx.bitcrusher.dial_jitterspeed", "fx.insertfx.bitcrusher.textbox.jitterspeed",
     CFXBitcrusher::kJitterSpeed},
};

}  // namespace

CFXBitcrusherEditor::CFXBitcrusherEditor(CFXBitcrusher* effect) : FXMixPairEditor(effect), crusher_(effect)
{
    build();
}

void CFXBitcrusherEditor::build()
{
    addLabelLayer("fx.insertfx.bitcrusher.labels");
    addFXDialRows(*this, kBitcrusherDials, int32_t(std::size(kBitcrusherDials)));
    addMixPair("fx.insertfx.bitcrusher.dial_mix", "fx.insertfx.bitcrusher.textbox.mix", CFXBitcrusher::kMix);
    addPresetBrowser(CRect(2, 2, 184, 23));
    showInsertLabels();
}

void CFXBitcrusherEditor::applySkinLayout()
{
    FXMixPairEditor::applySkinLayout();
    build();
}

bool CFXBitcrusherEditor::isTypeOf(const char* className) const
{
    // The null test has to come first, as strcmp must not get a null pointer.
    return (className && std::strcmp(className, "CFXBitcrusherEditor") == 0) || FXMixPairEditor::isTypeOf(className);
}

}  // namespace Merra
