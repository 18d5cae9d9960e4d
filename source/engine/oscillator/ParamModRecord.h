#pragma once

#include <cstdint>

class CModuleDispatcher;

// The per-voice modulation values of one oscillator parameter: A scales toward the bound in
// the direction of the modulation, B adds; the applied copies are what the voices last took.
struct ParamModRecord {
    static constexpr int32_t kVoices = 80;

    CModuleDispatcher* dispatcher;
    int32_t moduleKind;  // 3, the oscillator
    int32_t moduleIndex;
    int32_t paramIndex;
    float valuesA[kVoices];
    float valuesB[kVoices];
    float appliedA[kVoices];
    float appliedB[kVoices];
    bool perVoice;
};
