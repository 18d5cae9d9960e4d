#include "source/engine/filters/CMasterFilter.h"

#include "source/engine/modules/ModuleType.h"

namespace {

// auxCode is a target's order, its parameter number. The resonance-mode text comes with the
// filter itself; until then that row shows its number.
// clang-format off
const ParamDescriptorRow kRows[CMasterFilter::kNumParams] = {
    {"MasterFLT_Enable", "MSTFLT Enable", "Mst.Flt.Enable", "Master Filter Enable",
     0, 1, 1, 1, 10, 0, true, nullptr, nullptr, 0, 0, 0, nullptr, ""},
    {"MasterFLT_Cutoff", "MSTFLT Cutoff", "Mst.Flt.CtOff", "Master Filter Cutoff",
     0, 1, 1, 0, 6, 1, true, nullptr, nullptr, 0, 1, 0, nullptr, ""},
    {"MasterFLT_Resonance", "MSTFLT Resonance", "Mst.Flt.Res.", "Master Filter Resonance",
     0, 1, 0, 0, 6, 2, true, nullptr, nullptr, 0, 2, 0, nullptr, ""},
    {"MasterFLT_Additional", "MSTFLT Drive/Add/Comb", "Mst.Flt.Add.", "Master Filter Drive/Add/Comb",
     0, 3, 0, 0, 6, 6, true, nullptr, nullptr, 0, 3, 0, nullptr, ""},
    {"MasterFLT_Type", "MSTFLT Type", "Mst.Flt.Type", "Master Filter Type",
     0, 47, 0, 0, 1, 0, false, nullptr, nullptr, 0, 4, 0, nullptr, ""},
    {"MasterFLT_%2i_ResoMode", "MSTFLT ResoMode/Damp", "MstFlt.ResComp.", "Master Filter Reso Volume Compensation",
     0, 11, 1, 1, 6, 5, false, nullptr, nullptr, 0, 5, 0, nullptr, ""},
    {"MasterFLT_Gain", "MSTFLT Gain", "MstFlt.Gain.", "Master Filter Post Gain",
     -12, 12, 0, 0, 9, 6, true, nullptr, nullptr, 0, 6, 0, nullptr, ""},
    {"MasterFLT_Keytrack", "MSTFLT Keytrack", "Mst.Flt.Ktrk", "MSTFLT Key Track Level",
     0, 1, 0, 0, 6, 7, true, nullptr, nullptr, 0, 7, 0, nullptr, ""},
};
// clang-format on

}  // namespace

const param_descriptor_t* CMasterFilter::descriptorTable()
{
    static const ParamDescriptorTable<CMasterFilter::kNumParams> descriptors(kRows);
    return descriptors.rows;
}

CMasterFilter::CMasterFilter(float* parameters) : CBasicModule("MASTER FILTER", kModuleMasterFilter, 0), parameters_(parameters) {}
