#include "source/editor/fx/CFXGatedReverbEditor.h"

#include <cstring>
#include <iterator>

#include "Controls/Merra_CustomOptionMenu.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/effects/CFXGatedReverb.h"

namespace Merra {

const char* const CFXGatedReverbEditor::kTimeNames[kNumTimes] = {
    "1/32", "1/16", "1/8", "1/4", "1/32D", "1/16D", "1/8D", "1/4D", "1/32T", "1/16T", "1/8T", "1/4T",
};

namespace {

const FXDialRow kGatedReverbDials[] = {
    {"fx.insertfx.gatedreverb.dial_damp", "fx.insertfx.gatedreverb.textbox.damp", CFXGatedReverb::kDamp},
    {"fx.insertfx.gatedreverb.dial_color", "fx.insertfx.gatedreverb.textbox.color", CFXGatedReverb::kColor},
};

constexpr int32_t kGatedInsertLabelGroup = 1;

}  // namespace

CFXGatedReverbEditor::CFXGatedReverbEditor(CFXGatedReverb* effect) : CFXGenericEditor(effect), reverb_(effect)
{
    build();
}

void CFXGatedReverbEditor::build()
{
    addLabelLayer("fx.insertfx.gatedreverb.labels");
    timeMenu_ = addOptionMenu("fx.insertfx.gatedreverb.textbox.time",
                              reverb_ ? reverb_->getProperty(CFXGatedReverb::kTime) : nullptr, kTimeNames, kNumTimes);
    if (timeMenu_)
        timeMenu_->setOptionInt(kTimesPerColumn);
    addFXDialRows(*this, kGatedReverbDials, int32_t(std::size(kGatedReverbDials)));
    mix_.build(*this, "fx.insertfx.gatedreverb.dial_mix", "fx.insertfx.gatedreverb.textbox.mix",
               reverb_ ? reverb_->getProperty(CFXGatedReverb::kMix) : nullptr);
    addPresetBrowser();
    if (CLabelLayer* labels = getLabelLayer())
        labels->setTextStyle(kGatedInsertLabelGroup);
}

void CFXGatedReverbEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

void CFXGatedReverbEditor::setSendMode(bool sendMode)
{
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    applyMixPairSendMode(*this, mix_);
}

bool CFXGatedReverbEditor::removeAll(bool withForget)
{
    mix_.clear();
    timeMenu_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXGatedReverbEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXGatedReverbEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
