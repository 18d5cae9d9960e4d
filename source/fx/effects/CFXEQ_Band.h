#pragma once

#include <atomic>
#include <cstdint>

#include "framework/ParameterProperty.h"

class CFXMasterEQ;

// One band of the Master EQ: a stereo biquad (peak, low shelf, high shelf, low pass, high pass;
// any other type passes its input) from the Audio EQ Cookbook. Parameter changes only write
// pending values; the audio thread fades from the old to the new filter over kFadeFrames.
class CFXEQ_Band : public Ostra::ParameterChangeListener {
public:
    enum Setting : int32_t { kFreq = 0, kGain = 1, kQ = 2, kType = 3, kEnable = 4, kSettings = 5 };
    enum Type : int32_t { kPeak = 0, kLowShelf = 1, kHighShelf = 2, kLowPass = 3, kHighPass = 4 };

    static constexpr int32_t kFadeFrames = 176;
    static constexpr int32_t kScratchFrames = 255;

    explicit CFXEQ_Band(CFXMasterEQ* owner);
    // Leaves the properties it listens to.
    ~CFXEQ_Band() override;
    CFXEQ_Band(const CFXEQ_Band&) = delete;
    CFXEQ_Band& operator=(const CFXEQ_Band&) = delete;

    // The band's freq, gain, Q, type and enable properties, in that order, once it listens to
    // all five.
    void setProperties(Ostra::ParameterProperty* const* properties);
    void parameterChanged(Ostra::ParameterProperty* property) override;

    // In place on both channels; calls longer than the scratch run in pieces.
    void process(float* left, float* right, int32_t frames);
    // Coefficients at once from the applied values; state kept, no fade.
    void setSampleRate(float rate);
    // State cleared, pending values applied at once, no fade.
    void reset();
    // Once set up, enable changes mark the owner's editor for redrawing.
    void setNotifyEditor(bool notify) { notifyEditor_ = notify; }

    float* getPair(int32_t setting) { return modulation_[setting]; }
    Ostra::ParameterProperty* getPropertyOf(int32_t setting) const { return properties_[setting]; }
    bool isEnabled() const { return enabled_.load(std::memory_order_relaxed); }
    bool isDirty() const { return dirty_.load(std::memory_order_relaxed); }
    int32_t getFadeCounter() const { return fadeCounter_; }
    float getAppliedFreq() const { return appliedFreq_; }
    float getAppliedQ() const { return appliedQ_; }
    float getAppliedGain() const { return appliedGain_; }
    int32_t getType() const { return type_; }
    const float* getCoefficients() const { return coefficients_; }

    // The frequency a property and pair give: the offset is halved and the scale works along
    // the control's travel.
    static float freqWithPair(Ostra::ParameterProperty* property, const float* pair);

private:
    void computeCoefficients();
    void applyPending();
    bool pendingDiffers() const;
    void processPiece(float* left, float* right, int32_t frames);
    static void runFilter(const float* coefficients, float* state, const float* inLeft, const float* inRight,
                          float* outLeft, float* outRight, int32_t frames);

    float modulation_[kSettings][2] = {};
    Ostra::ParameterProperty* properties_[kSettings] = {};
    float state_[8] = {};  // x1, x2, y1, y2 left, then right
    float coefficients_[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float previousState_[8] = {};
    float previousCoefficients_[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float sampleRate_ = 44100.0f;
    int32_t fadeCounter_ = -1;
    int32_t type_ = kPeak;
    std::atomic<int32_t> pendingType_{kPeak};
    std::atomic<float> pendingFreq_{220.0f};
    float appliedFreq_ = 220.0f;
    std::atomic<float> pendingQ_{1.0f};
    float appliedQ_ = 1.0f;
    std::atomic<float> pendingGain_{0.0f};
    float appliedGain_ = 0.0f;
    std::atomic<bool> enabled_{true};
    CFXMasterEQ* owner_;
    bool notifyEditor_ = false;
    std::atomic<bool> dirty_{false};
    // Set by an enable change on the parameter thread, taken by the next process.
    std::atomic<bool> resetRequested_{false};
    float scratchLeft_[kScratchFrames] = {};
    float scratchRight_[kScratchFrames] = {};
};
