#include "source/engine/trancegate/TranceGateParameterTable.h"

#include "source/engine/trancegate/TranceGateOptions.h"

namespace {

// clang-format off
const ParamDescriptorRow kRows[kNumTranceGateParams] = {
    {"TG%i_Enabled", "STEP%i On/Off", "SQEnbld", "Enabled",
     0, 1, 1, 1, 10, 0, true, nullptr, nullptr, 0, 100, 0, "TGEnabled", nullptr},
    {"TG%i_Speed", "STEP%i Speed", "SQSpeed", "Speed",
     0, 23, 2, 2, 1, 1, true, formatTGSpeed, nullptr, 0, 101, 0, "TGSpeed", nullptr},
    {"TG%i_Mode", "STEP%i Mode", "SQMode", "Mode",
     0, 1, 0, 0, 1, 2, false, formatTGMode, nullptr, 0, 102, 0, "TGMode", nullptr},
    {"TG%i_Length", "STEP%i Length", "SQLength", "Length",
     2, 32, 16, 16, 1, 3, true, nullptr, nullptr, 0, 103, 0, "TGLength", nullptr},
    {"TG%i_Mix", "STEP%i Volume Mix", "SQ Volume Mix", "VolMix",
     0, 1, 1, 1, 6, 4, true, nullptr, nullptr, 0, 99, 0, "TGMix", nullptr},
    {"TG%i_Contour", "STEP%i Contour", "SQContour", "Contour",
     0, 1, 0.99f, 0.99f, 6, 5, true, nullptr, nullptr, 0, 105, 0, "TGContour", nullptr},
    {"TG%i_Width", "STEP%i Stereo Width", "SQWidth", "Width",
     0, 1, 1, 1, 6, 6, true, nullptr, nullptr, 0, 106, 0, "TGWidth", nullptr},
    {"TG%i_Gate", "STEP%i Gate", "SQGate", "Gate",
     0, 1, 1, 1, 6, 7, true, nullptr, nullptr, 0, 107, 0, "TGGate", nullptr},
    {"TG%i_Decay", "STEP%i Decay", "SQDecay", "Decay",
     0, 1, 0, 0, 6, 8, true, nullptr, nullptr, 0, 108, 0, "TGDecay", nullptr},
    {"TG%i_Delay", "STEP%i Delay", "SQDelay", "Delay",
     0, 8, 0, 0, 1, 9, true, formatTGDelay, nullptr, 0, 109, 0, "TGDelay", nullptr},
    {"TG%i_FadeIn", "STEP%i Fade In/Out", "TGFadeIn", "FadeIn",
     0, 16, 0, 0, 1, 10, true, formatTGFade, nullptr, 0, 110, 0, "TGFadeIn", nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* tranceGateParameterTable()
{
    // The switch, speed, length, delay and fade play whole steps.
    static const ParamDescriptorTable<kNumTranceGateParams> descriptors(
        kRows, {{0, kParamSwitch}, {1, kParamWholeSteps}, {3, kParamWholeSteps}, {9, kParamWholeSteps}, {10, kParamWholeSteps}});
    return descriptors.rows;
}
