#pragma once

#include <cstdint>

struct sample_tune_t;

// The wave source of the table generator: one single-cycle wave per voice. The base holds one
// buffer for all voices; the wavetable processor renders per voice.
class CBasicWaveForm {
public:
    CBasicWaveForm() = default;
    virtual ~CBasicWaveForm();

    CBasicWaveForm(const CBasicWaveForm&) = delete;
    CBasicWaveForm& operator=(const CBasicWaveForm&) = delete;

    // voice is 0..79; the base has one wave for all of them.
    virtual bool needsRender(int32_t voice);
    virtual void render(int32_t voice);
    virtual float* getWave(int32_t voice);
    // Maps 0..1 to about 0.00127..1.00127 with a steep rise near 1 (the manipulator's rate
    // reduction).
    virtual float rateCurve(float amount);
    virtual uint64_t getCacheKey(int32_t voice);

    // Frees the old buffer when owned; ownsBuffer is left as it is.
    void setBuffer(float* newBuffer, int32_t newLength);
    // Copies the sample's frames into a buffer of its own and takes the sample's transpose;
    // nothing for a missing or empty sample.
    void copyWaveData(const sample_tune_t* sample);

    bool ownsBuffer = true;
    double transpose = 0.0;  // semitones relative to the nominal pitch
    int32_t length = 0;
    float* buffer = nullptr;
    uint8_t cacheable = 1;  // the manipulator may cache this source's waves
    bool dirty = false;

protected:
    // Frees the current buffer unless it is the inline storage or not owned.
    void freeBuffer();
    // Installs a buffer this object allocated: owned from now on.
    void takeAllocatedBuffer(float* newBuffer, int32_t newLength);

    float* inlineStorage_ = nullptr;  // a derived class's own wave storage; never freed
};
