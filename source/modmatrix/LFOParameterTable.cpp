#include "source/modmatrix/LFOParameterTable.h"

namespace {

// clang-format off
const ParamDescriptorRow kRows[kNumLFOParams] = {
    {"LFO_%i_Shape", "LFO%i Shape", "LFO%iShp.", "LFO %i shape",
     0, 19, 1, 0, 1, 0, true, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Phase", "LFO%i Phase", "LFO%iPhs.", "LFO %i phase",
     0, 1, 0, 0, 6, 1, true, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Offset", "LFO%i Offset", "LFO%iOfst.", "LFO %i offset",
     -1, 1, 0, 0, 6, 2, true, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Mode", "LFO%i Mode", "LFO%iMode", "LFO %i mode",
     0, 6, 0, 0, 1, 3, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Sync", "LFO%i Sync Mode", "LFO%iSyncMode", "LFO %i sync mode",
     0, 3, 0, 0, 1, 4, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"LFO_%i_Rate", "LFO%i Rate", "LFO%iRate", "LFO %i rate",
     0, 1, 0, 0, 0, 5, true, nullptr, nullptr, 0, -1, 0, nullptr, nullptr},
    {"LFO_%i_FadeSyncEn", "LFO%i Fade use sync ", "LFO%iFadeSncEn", "LFO %i fade sync enable",
     0, 1, 0, 0, 10, 6, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Fadein", "LFO%i Fade In", "LFO%iFdIn", "LFO %i fade in",
     0, 1000, 0, 0, 7, 7, true, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_FadeinSync", "LFO%i Fade In Sync", "LFO%iFdInS", "LFO %i fade-in sync",
     0, 12, 0, 0, 1, 8, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_FadeinCurve", "LFO%i Fade In Curve", "LFO%iFxCrv", "LFO %i fade-in curve",
     -10, 10, 0, 0, 6, 9, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_delay_SyncEn", "LFO%i DelaySyncEnable", "LFO%iDlySncEn", "LFO %i delay sync enable",
     0, 1, 0, 0, 10, 10, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Delay", "LFO%i Delay", "LFO%iDly", "LFO %i delay",
     0, 1000, 0, 0, 7, 11, true, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_DelaySync", "LFO%i DelaySync", "LFO%iDlyS", "LFO %i delay sync",
     0, 12, 0, 0, 1, 12, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Oneshot", "LFO%i OneShot", "LFO%iOneShot", "LFO %i One Shot enable",
     0, 1, 0, 0, 10, 13, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_SYNC_MOD", "LFO%i Synced Modulation", "LFO%iSyncMod", "LFO %i synced modulation",
     0, 1, 0, 0, 10, 14, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* lfoParameterTable()
{
    static const ParamDescriptorTable<kNumLFOParams> descriptors(kRows);
    return descriptors.rows;
}

bool isLFOParameterPerVoice(int32_t k) { return k == 0 || k == 1 || k == 2 || k == 4 || k == 5; }
