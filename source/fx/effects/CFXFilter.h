#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/ParameterTableEffect.h"

class CMasterFilter;

// The "FilterFX" insert effect: a private master filter, with its whole choice of filter
// types, on an effect bus, fed from the effect's own parameters. Beside them it keeps the
// filter type's additional mode and a trigger source that decides which notes move the
// filter's key-tracking note.
//
// Threads: process and onMidiEvent on the audio thread; parameter changes, the editor's setters
// and chunk loads elsewhere, without a lock (the filter picks the values up at its next block).
class CFXFilter : public ParameterTableEffect<7> {
public:
    enum Parameter : int32_t {
        kCutoff = 0,
        kResonance = 1,
        kResoMode = 2,
        kAdditional = 3,
        kAddMode = 4,
        kType = 5,
        kKeytrack = 6,
        kNumParameters = kParameterCount,
    };

    static constexpr int32_t kNumFilterValues = 8;
    static constexpr int32_t kNumFilterTypeSteps = 47;
    // "ppCh" and at least one byte more: a bare property chunk of the older form.
    static constexpr int32_t kBareChunkMinimum = 5;

    CFXFilter();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // The filter runs at the engine rate; only the tail length is set.
    void setSampleRate(float rate) override;
    // Re-derives the whole filter.
    void reset() override;
    const char* getName() override { return "FilterFX"; }
    void onMidiEvent(const Ostra::MidiRecord* record) override;
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;

    // The filter type's additional mode, kept by the filter.
    void setAdditionalMode(int32_t mode);
    int32_t getAdditionalMode() const;
    // (-1, -1) every note; (4, mask) oscillators, (7, mask) arpeggiators, the mask tested
    // against the note's source mask.
    void setTriggerSource(int32_t type, int32_t indexFlag);
    void getTriggerSource(int32_t* type, int32_t* indexFlag) const;

    // For inspection.
    const float* getFilterValues() const { return values_; }
    CMasterFilter* getMasterFilter() const { return filter_; }

protected:
    ~CFXFilter() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    float values_[kNumFilterValues] = {};
    // Plain, neither compressed nor scrambled.
    EffectSkeleton::DataStoreState state_{"ppchunk", false};
    CMasterFilter* filter_ = nullptr;
    int32_t triggerType_ = -1;
    int32_t triggerFlag_ = -1;
};
