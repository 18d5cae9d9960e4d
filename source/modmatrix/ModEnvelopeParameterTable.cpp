/*
 * Describes the modulation envelope parameters as constant rows and turns them into descriptors on
 * the first request. Sync, Speed and Mode name display callbacks from the speed text code, and
 * Speed alone also names a text parser, so what is shown and what can be typed for it must stay in
 * step.
 */
#include "source/modmatrix/ModEnvelopeParameterTable.h"

#include "source/engine/oscillator/OscillatorFormatters.h"
#include "source/modmatrix/ModEnvelopeSpeedText.h"

namespace {

// clang-format off
const ParamDescriptorRow kRows[kNumModEnvelopeParams] = {
    {"MODENV_%i_Enabled", "ModEnv %i Enabled", "ModEnv %i Enabled", "Mod Envelope %i Enabled",
     0, 1, 1, 1, 10, 0, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"MODENV_%i_SYNC", "ModEnv %i Sync", "ModEnv%iSync", "Mod Envelope %i Sync",
     0, 2, 0, 0, 1, 1, false, formatSyncText, nullptr, 0, 0, 0, nullptr, nullptr},
    {"MODENV_%i_TIMESCALE", "ModEnv %i Speed", "ModEnv%iSpeed", "Mod Envelope %i Speed",
     -1, 1, 0, 0, 0, 2, true, formatSpeedText, parseSpeedFactorText, 0, 0, 0, nullptr, nullptr},
    {"MODENV_%i_OFFSET", "ModEnv %i Offset", "ModEnv%iOffset", "Mod Envelope %i Offset",
     -1, 1, 1, 1, 6, 3, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"MODENV_%i_MODE", "ModEnv %i Mode", "ModEnv%iMode", "Mod Envelope %i Mode",
     0, 5, 4, 4, 1, 4, false, formatTriggerModeText, nullptr, 0, 0, 0, nullptr, nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* modEnvelopeParameterTable()
{
    // Built by the first call, with concurrent first calls serialised by the language; static
    // storage keeps the returned pointer valid afterwards.
    static const ParamDescriptorTable<kNumModEnvelopeParams> descriptors(kRows);
    return descriptors.rows;
}
