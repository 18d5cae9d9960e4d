#pragma once

#include <cstdint>

class CModuleDispatcher;

// The per-voice modulation values of one oscillator parameter: A scales toward the bound in
// the direction of the modulation, B adds; the applied copies are what the voices last took.
// The four rows of kVoices values live in the owner's zero-page block, so the rows of an
// oscillator that nothing modulates cost no memory.
struct ParamModRecord {
    static constexpr int32_t kVoices = 80;
    static constexpr int32_t kRows = 4;

    CModuleDispatcher* dispatcher;
    int32_t moduleKind;  // 3, the oscillator
    int32_t moduleIndex;
    int32_t paramIndex;
    float* valuesA;
    float* valuesB;
    float* appliedA;
    float* appliedB;
    bool perVoice;

    // Row-major block: all records' A values, then all B values, then the two applied rows, so
    // clearing one kind reads only its own pages.
    void bindRows(float* block, int32_t record, int32_t records)
    {
        const size_t row = size_t(kVoices);
        const size_t kind = row * size_t(records);
        valuesA = block + size_t(record) * row;
        valuesB = valuesA + kind;
        appliedA = valuesB + kind;
        appliedB = appliedA + kind;
    }
};
