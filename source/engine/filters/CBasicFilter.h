#pragma once

#include <cstdint>

// 2^(semitones / 12), exactly 1 for a shift of 0 so an untracked cutoff is not rounded.
float semitonesToRatio(float semitones);

// The base of every filter model: the state the filter bank writes before it asks for new
// coefficients, and the effective cutoff derived from cutoff and key-tracking shift.
//
// The bank owns two instances of every model (left and right) and writes cutoff, resonance,
// drive and normalised cutoff directly before `updateCoefficients`. Models assume the engine
// rate of 44,100 Hz unless the bank passes another one. Audio thread only, no allocation.
class CBasicFilter {
public:
    static constexpr float kMinCutoffHz = 10.0f;
    static constexpr float kMaxCutoffHz = 22000.0f;

    CBasicFilter() = default;
    virtual ~CBasicFilter() = default;

    virtual void setCutoffShift(float semitones) { cutoffShift = semitones; }
    virtual float process(float in) = 0;
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    // Turns the model resonance (1 to 10) into the model's own terms.
    virtual void setResonance(float /*resonance*/) {}
    virtual void reset() {}
    // Models call this first, then design from the effective cutoff and the sample rate.
    virtual void updateCoefficients();
    virtual void setMode(int32_t newMode) { mode = newMode; }
    // Semitones the bank adds to the played note before key tracking.
    virtual float getKeyTrackOffset() { return 0.0f; }
    // Output gain for "Reso balanced" and for types without a resonance-mode choice.
    virtual float getBalancedGain(float /*resonance*/) { return 1.0f; }
    // Output gain for "Reso additive".
    virtual float getAdditiveGain(float /*resonance*/) { return 1.0f; }
    // Shapes the normalised resonance (0 to 1) for a cutoff in Hz.
    virtual float getResonanceCurve(float /*cutoffHz*/, float resonance) { return resonance; }
    // Per-block smoothing factor of the bank's cutoff.
    virtual float getCutoffSmoothing() { return 0.6f; }
    virtual void setUserWord(int32_t word) { userWord = word; }
    virtual int32_t getUserWord() { return userWord; }

    float cutoff = 10000.0f;  // Hz
    float resonance = 1.0f;   // 1 to 10
    float drive = 0.0f;       // the bank's additional value, 0 to 1
    float normalizedCutoff = 0.0f;
    int32_t mode = 0;
    float sampleRate = 44100.0f;
    float effectiveCutoff = 10000.0f;  // Hz, limited to 10..22,000
    float quality = 0.707f;
    float cutoffShift = 0.0f;  // semitones
    int32_t userWord = 0;      // the owner's resonance-mode number
};
