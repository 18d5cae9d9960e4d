#pragma once

#include <cstdint>

class CQuorvel;

// The wavetable envelope sequencer of one oscillator. This build keeps its owner and tempo;
// the sequencing is not built yet.
class CEnvelopeSequencer {
public:
    CEnvelopeSequencer(uint64_t* blockCounter, CQuorvel* core, int32_t index)
        : blockCounter_(blockCounter), core_(core), index_(index)
    {
    }

    void setTempo(float bpm) { tempo_ = bpm; }
    float getTempo() const { return tempo_; }

private:
    uint64_t* blockCounter_;
    CQuorvel* core_;
    int32_t index_;
    float tempo_ = 120.0f;
};
