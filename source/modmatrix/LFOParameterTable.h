#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumLFOParams = 15;

// The fifteen host parameters every matrix LFO exposes, shared by the four instances. The
// automatable rows are the LFO's modulation targets; auxCode is a target's order in its group
// menu. Every host default is 0.
const param_descriptor_t* lfoParameterTable();

// Whether the matrix modulates row k per voice (Shape, Phase, Offset, Sync, Rate); false
// outside the table.
bool isLFOParameterPerVoice(int32_t k);

// Host texts of the list rows, the rate (Hz in free mode, else the division of the LFO's rate
// mode, asked of the core) and the fade-in and delay divisions ("OFF", then "16/1" .. "1/64").
void lfoShapeText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void lfoModeText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void lfoSyncModeText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void lfoRateText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void lfoSyncDivisionText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
