#include "source/editor/fx/CFXFuzzboxEditor.h"

#include <cstring>

#include "Controls/Merra_AnimKnob.h"
#include "source/editor/fx/FXPlainOptionMenu.h"
#include "source/fx/effects/CFXFuzzbox.h"

namespace Merra {

namespace {

struct FuzzDialRow {
    FXDialRow row;
    bool centreSnap;  // the ±24 dB gains catch at 0 dB
};

const FuzzDialRow kFuzzDials[] = {
    {{"fx.insertfx.fuzzbox.dial.eq1freq", "fx.insertfx.fuzzbox.textbox.eq1freq", CFXFuzzbox::kEq1Frequency}, false},
    {{"fx.insertfx.fuzzbox.dial.eq1gain", "fx.insertfx.fuzzbox.textbox.eq1gain", CFXFuzzbox::kEq1Gain}, true},
    {{"fx.insertfx.fuzzbox.dial.fuzz", "fx.insertfx.fuzzbox.textbox.fuzz", CFXFuzzbox::kFuzz}, false},
    {{"fx.insertfx.fuzzbox.dial.eq2freq", "fx.insertfx.fuzzbox.textbox.eq2freq", CFXFuzzbox::kEq2Frequency}, false},
    {{"fx.insertfx.fuzzbox.dial.eq2gain", "fx.insertfx.fuzzbox.textbox.eq2gain", CFXFuzzbox::kEq2Gain}, true},
    {{"fx.insertfx.fuzzbox.dial.outputgain", "fx.insertfx.fuzzbox.textbox.outputgain", CFXFuzzbox::kOutputGain}, false},
};

}  // namespace

CFXFuzzboxEditor::CFXFuzzboxEditor(CFXFuzzbox* effect) : FXMixPairEditor(effect), fuzz_(effect) { build(); }

void CFXFuzzboxEditor::build()
{
    addLabelLayer("fx.insertfx.fuzzbox.labels");
    for (const FuzzDialRow& dial : kFuzzDials) {
        modable_knob_result_t out;
        addDialWithTextBox(&out, dial.row.dialKey, dial.row.textKey,
                           fuzz_ ? fuzz_->getProperty(dial.row.parameter) : nullptr);
        if (auto* knob = dynamic_cast<Merra_AnimKnob*>(out.dial); knob && dial.centreSnap)
            knob->setSnapEnabled(true);
    }
    addMixPair("fx.insertfx.fuzzbox.dial.mix", "fx.insertfx.fuzzbox.textbox.mix", CFXFuzzbox::kMix);
    addPresetBrowser(CRect(2, 2, 184, 23));
    showInsertLabels();
    oversample_ = addPlainFXOptionMenu(*this, "fx.insertfx.fuzzbox.textbox.oversample",
                                       fuzz_ ? fuzz_->getProperty(CFXFuzzbox::kOversample) : nullptr, nullptr, 0);
    addOversampleEntries(*oversample_);
}

void CFXFuzzboxEditor::applySkinLayout()
{
    FXMixPairEditor::applySkinLayout();
    build();
}

bool CFXFuzzboxEditor::removeAll(bool withForget)
{
    oversample_ = nullptr;
    return FXMixPairEditor::removeAll(withForget);
}

bool CFXFuzzboxEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXFuzzboxEditor") == 0) || FXMixPairEditor::isTypeOf(className);
}

}  // namespace Merra
