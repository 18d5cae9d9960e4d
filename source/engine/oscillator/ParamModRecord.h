#pragma once

#include <atomic>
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
    // The owner's bits of the records the matrix has written: the rows of the others hold only
    // zeros, so a note start neither clears nor reads them. A bit, once set, stays.
    std::atomic<uint64_t>* writtenBits = nullptr;

    void markWritten() const
    {
        if (!writtenBits)
            return;
        std::atomic<uint64_t>& word = writtenBits[paramIndex >> 6];
        const uint64_t bit = uint64_t(1) << (paramIndex & 63);
        if (!(word.load(std::memory_order_relaxed) & bit))
            word.fetch_or(bit, std::memory_order_relaxed);
    }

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
