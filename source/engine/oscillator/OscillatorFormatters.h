#pragma once

#include <cstdint>

class CQuorvelParam;
struct param_descriptor_t;

// Display texts of the oscillator's parameter rows. Each takes the plain value (already mapped
// into the row's range), writes at most kParamTextCapacity bytes and ignores the format flags.
// Those that need the oscillator find it through the parameter's core and instance; without
// one they write what an empty oscillator shows.

void formatGainDb(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatLevelAsDb(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatStartPhase(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatRandomPitch(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatCents(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatVibratoFadeTime(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatSpreadPan(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatGrainDensity(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatWaveCount(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatTableIndex(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatSampleRootKey(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
// Stack slot 0..3's multisample index for the position.
void formatStackSlotRootKey(int32_t slot, char* buffer, CQuorvelParam* parameter, float value);
template <int32_t Slot>
void formatSlotRootKey(char* buffer, CQuorvelParam* parameter, float value, int32_t /*flags*/)
{
    formatStackSlotRootKey(Slot, buffer, parameter, value);
}
void formatEnvelopeMode(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
// Writes nothing for a speed mode outside 0..3.
void formatSequencerSpeed(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatEnvSpeedFactor(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
// The text of the speed-factor row: the envelope speed parser on the row's parameter (or, without
// one, on the descriptor's range).
float parseSpeedFactorText(const char* text, CQuorvelParam* parameter, const param_descriptor_t* descriptor);

// The option lists: the entry at value + 0.02 truncated, empty outside the list.
void optionXCiteMode(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionCrusherMode(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionFormantMode(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionSyncBase(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionFmMode(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionModShape(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionUnisonVoices(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionUnisonOctaves(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionSubOctave(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionSequencerSync(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionIndexMode(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionGranularSync(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void optionGranularTrigger(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);

// Copies entry `position` of a "|"-joined list, or makes the buffer empty.
void copyOptionEntry(char* buffer, const char* list, int32_t position);
