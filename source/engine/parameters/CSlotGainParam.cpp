#include "source/engine/parameters/CSlotGainParam.h"

#include "source/fx/CFXManager.h"

namespace {

// clang-format off
const ParamDescriptorRow kSlotGainRow[1] = {
    {"FX_%2i_GAIN", "FX%i GAIN", "FX A%i.GAIN", "FX %i GAIN", 0, 2, 1, 1, 6, 0, true, nullptr, nullptr, 0, 0, 0,
     nullptr, ""},
};
// clang-format on

}  // namespace

const param_descriptor_t* CSlotGainParam::descriptor()
{
    static const ParamDescriptorTable<1> table(kSlotGainRow);
    return table.rows;
}

CSlotGainParam::CSlotGainParam(CFXManager* effects, int32_t bus, int32_t slot, CQuorvel* core)
    : CQuorvelParam(descriptor(), kParamKindSlotGain, bus, slot, core, "", false,
                    effects ? effects->getSlotGainCell(bus, slot) : nullptr),
      effects_(effects),
      bus_(bus),
      slot_(slot)
{
}

double CSlotGainParam::getNormalized() { return effects_ ? effects_->getSlotGain(bus_, slot_) : 0.0; }

void CSlotGainParam::setNormalized(double normalized, int32_t /*origin*/)
{
    if (effects_)
        effects_->setSlotGain(bus_, slot_, static_cast<float>(normalized));
}
