#pragma once

#include <cstdint>

#include "source/engine/modules/CBasicModule.h"

class CModuleDispatcher;
struct voice_t;

// The oscillator module, a generator slot's sound source. This build has only what the module
// set, the keeper and the voice pool reach: its module identity ("OSC %i", type 4) and a record
// of the link operations it was asked to do.
class COscillator : public CBasicModule {
public:
    static constexpr int32_t kNumParameters = 161;

    // The block counter and the 161 stored values are the core's.
    COscillator(int32_t index, uint64_t* blockCounter, float* parameters, CModuleDispatcher* dispatcher);

    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;

    // Cuts the link to the oscillator that frequency- or amplitude-modulates it, on both sides.
    static void unlinkModulator(COscillator* oscillator);

    int32_t getUnlinkModulatorCalls() const { return unlinkModulatorCalls_; }

    // What the dispatcher calls and this build does not do yet: the worker's wave and table
    // rebuilds, the per-block variation clock, the rate and the modulators' tempo.
    void rebuildVoiceWave() {}
    void advanceVariationTime(voice_t* const* /*voices*/, int32_t /*count*/) {}
    void setSampleRate(float /*rate*/) {}
    void setModulatorsSampleRate(float /*bpm*/) {}

private:
    uint64_t* blockCounter_;
    float* parameters_;
    CModuleDispatcher* dispatcher_;
    int32_t unlinkModulatorCalls_ = 0;
};
