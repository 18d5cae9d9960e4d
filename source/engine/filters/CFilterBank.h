#pragma once

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/os/OsVirtualMemory.h"
#include "CORE/RelaxedAtomic.h"

#include "source/engine/filters/CAMFilter.h"
#include "source/engine/filters/CCombFilter.h"
#include "source/engine/filters/CDiodeLadderFilter.h"
#include "source/engine/filters/CFMFilter.h"
#include "source/engine/filters/CFilterPostProcessor.h"
#include "source/engine/filters/CFilter_Multimode.h"
#include "source/engine/filters/CKThreeFiveFilter.h"
#include "source/engine/filters/CMoogLadderFilter.h"
#include "source/engine/filters/CPXL_Filter.h"
#include "source/engine/filters/CRateFilter.h"
#include "source/engine/filters/CSEMFilter.h"
#include "source/engine/filters/CTalkBandFilter.h"
#include "source/engine/filters/CTalkBoxFilter.h"
#include "source/engine/filters/CVAOnePoleFilter.h"
#include "source/engine/filters/mr_Filter_Comb.h"

// 22050 * P(x) Hz, clamped to 0..22,050, for a normalised cutoff x: the instrument's cutoff
// law (0.5 is about 1,057 Hz, 0.8 about 10 kHz, the top from about 0.888).
float normalizedToCutoffHz(float x);

// The stereo filter of one filter slot: a left and a right instance of every filter model,
// of which a filter-type key selects one pair with its mode, resonance scale and output-gain
// rule. The owner feeds normalised cutoff, resonance and drive (0..1), key tracking and the
// resonance-mode number (user word), and filters each block in place.
//
// Targets glide: the cutoff closes the model's smoothing factor of its distance per block,
// resonance and drive jump; coefficients are recomputed only when something moved. A note
// start can be deferred to a frame inside the next block, so that the previous note's tail
// keeps its filter up to that frame. The output gain ramps per block to the models' balanced
// or additive gain.
//
// The diode, talk-band, PXL, multimode and talk-box pairs are made on their first selection in
// pages the bank reserves when it is made, so a bank holds memory only for the models it has
// run; their constructors neither allocate nor reserve.
//
// Audio thread: the owner serialises every call; nothing allocates after construction. Blocks
// are at most 128 frames.
class CFilterBank {
public:
    enum ParameterKind : int32_t { kCutoff = 0, kResonance = 1, kDrive = 2 };

    CFilterBank();
    ~CFilterBank();

    CFilterBank(const CFilterBank&) = delete;
    CFilterBank& operator=(const CFilterBank&) = delete;

    // A key of the type map; a key it does not hold acts as key 0.
    void setFilterType(int32_t key);
    // Stores the target clamped to 0..1 and returns it; other kinds only clamp.
    float setParameter(int32_t kind, float value);
    // Cutoff shift (note + the model's offset - 60) * amount semitones, within -60..255.
    void setKeyTracking(float note, float amount);
    // Two values whose product offsets the comb post-processor's delay.
    void setCombOffset(float a, float b);
    void setPostMode(int32_t mode) { postMode_ = mode; }
    // 0 "Reso additive", otherwise "Reso balanced" (or the key comb's damping mode).
    void setUserWord(int32_t word) { userWord_ = word; }
    void setCombScale(float scale) { combScale_ = scale; }
    // A new note starts at this frame of the next block.
    void retrigger(int32_t frameOffset);
    void reset();
    // Only the one-pole, state-variable and K35 models follow the rate; the others keep their
    // 44,100 Hz constants.
    void setSampleRate(float rate);
    void process(float* left, float* right, int32_t frames);
    // process, telling whether the block left every state of the bank where it found it: the
    // ladder pair resting on its input, nothing to reprogram, no start pending and no post
    // processor that keeps a state. The same input again then gives the same output.
    bool processTellingIfSteady(float* left, float* right, int32_t frames);

    bool isResoModeAvailable() const { return resoModeAvailable_; }
    // Whether the type of a key offers the resonance-mode choice, without a bank.
    static bool typeOffersResoMode(int32_t key);
    int32_t getFilterType() const { return filterKey_; }
    int32_t getPostMode() const { return postMode_; }
    int32_t getUserWord() const { return userWord_; }
    float getCutoffShift() const { return cutoffShift_; }
    float getOutputGain() const { return outputGain_; }
    float getCurrentCutoff() const { return cutoff_; }
    float getTarget(int32_t kind) const;
    bool isRunning() const { return running_; }
    bool hasPostProcessing() const { return postFlag_; }
    const CPostProcess_Comb& getCombPostProcessor() const { return combPost_; }
    const CPostProcess_Drive& getDrivePostProcessor() const { return drivePost_; }
    // The selected pair.
    CBasicFilter* getLeftModel() const { return left_; }
    CBasicFilter* getRightModel() const { return right_; }
    // Whether the pair of a key's type has been made in this bank (the others always are).
    bool hasMadeModelsOf(int32_t key) const;

private:
    // Raw room for the pairs made on first selection; zero pages until one is made.
    struct LaterModels {
        alignas(CTalkBandFilter) unsigned char talkBand[2 * sizeof(CTalkBandFilter)];
        alignas(CPXL_Filter) unsigned char pxl[2 * sizeof(CPXL_Filter)];
        alignas(CDiodeLadderFilter) unsigned char diode[2 * sizeof(CDiodeLadderFilter)];
        alignas(CFilter_Multimode) unsigned char multimode[2 * sizeof(CFilter_Multimode)];
        alignas(CTalkBoxFilter) unsigned char talkBox[2 * sizeof(CTalkBoxFilter)];
    };
    // The pair in room, made there on first use (bit marks it made).
    template <typename T>
    T* laterPair(unsigned char* room, uint32_t bit);
    template <typename T>
    void destroyLaterPair(unsigned char* room, uint32_t bit);
    LaterModels& later() const { return *reinterpret_cast<LaterModels*>(laterPages_.get()); }

    // Whether a target moved far enough from where the bank runs to reprogram it.
    bool targetsMoved() const;
    // What a steady block leaves as it found it: the running values, the gain and the ladder's
    // states.
    using SteadyStates = float[13];
    void copySteadyStates(SteadyStates& states) const;
    void updateCoefficients();
    // The post-processors' part of updateCoefficients and the models' reset of a start.
    void finishCoefficients();
    float targetGain();
    void resetModels();
    // The post-processor a retrigger or reset clears: the drive in post mode 0, else the comb.
    void resetPostProcessorOfMode();
    void programComb();
    void runFrames(float* left, float* right, int32_t from, int32_t to, float step);
    bool isLadderPair() const { return left_ == &moog_[0] && right_ == &moog_[1]; }

    int32_t combOffsetKey_ = -1;
    int32_t countdown_ = -1;  // frames to a deferred start; negative when none is pending
    bool update_ = true;
    float cutoff_ = 1.0f;
    float cutoffTarget_ = 1.0f;
    float resonance_ = 0.0f;
    float resonanceTarget_ = 0.0f;
    float drive_ = 0.5f;
    float driveTarget_ = 0.0f;
    bool running_ = false;
    float resonanceScale_ = 1.0f;
    float outputGain_ = 1.0f;
    float combA_ = 0.0f;
    float combB_ = 0.0f;
    float combProduct_ = 0.0f;
    int32_t filterKey_ = 0;
    Core::RelaxedAtomic<int32_t> postMode_ = 0;  // the editor's menu sets it while the render reads it
    float cutoffShift_ = 0.0f;
    int32_t userWord_ = 1;
    // The frequency of the cutoff the coefficients were last made for.
    bool cutoffHzKnown_ = false;
    float cutoffHzOf_ = 0.0f;
    float cutoffHz_ = 0.0f;
    // What the ladder pair's coefficients were last made from; forgotten when its models are
    // reset or another type is chosen.
    struct LadderInputs {
        float cutoffHz;
        float resonance;  // shaped, as the models take it
        float cutoffShift;
        int32_t userWord;
    };
    bool ladderInputsKnown_ = false;
    LadderInputs ladderInputs_ = {};

    CVAOnePoleFilter onePole_[2];
    CSEMFilter sem_[2];
    CKThreeFiveFilter k35_[2];
    CMoogLadderFilter moog_[2];
    CCombFilter comb_[2];
    CRateFilter rate_[2];
    CFMFilter fm_[2];
    CAMFilter am_[2];
    mr_Filter_Comb<1> keyCombLeft_;
    mr_Filter_Comb<0> keyCombRight_;

    CBasicFilter* left_ = &onePole_[0];
    CBasicFilter* right_ = &onePole_[1];
    // The selected model's constants, asked once when it is selected.
    float keyTrackOffset_ = 0.0f;
    float cutoffSmoothing_ = 0.6f;
    bool postFlag_ = false;
    CPostProcess_Comb combPost_;
    CPostProcess_Drive drivePost_;
    bool resoModeAvailable_ = true;
    float combScale_ = 1.0f;
    // Read only after a write, so that the bank's untouched room stays unmapped.
    os::ZeroPageArray<unsigned char> laterPages_;
    uint32_t madeLater_ = 0;
};

// Called for every voice and block: defined here so that a caller with a constant kind
// keeps only its own case.
inline float CFilterBank::setParameter(int32_t kind, float value)
{
    const float v = std::clamp(value, 0.0f, 1.0f);
    const int32_t scaled = static_cast<int32_t>(20000.0f * v);
    // Every kind compares with the cutoff target; the change test of process catches the rest.
    // A comparison that finds nothing moved leaves a pending reprogramming (a new type, a new
    // shift) in place, or the new pair would run on unset coefficients.
    const bool moved = scaled != static_cast<int32_t>(20000.0f * cutoffTarget_);
    switch (kind) {
    case kCutoff:
        update_ = update_ || moved;
        cutoffTarget_ = v;
        break;
    case kResonance:
        update_ = update_ || moved;
        resonanceTarget_ = v;
        break;
    case kDrive:
        update_ = update_ || moved;
        driveTarget_ = v;
        break;
    default:
        break;
    }
    return v;
}

inline void CFilterBank::setCombOffset(float a, float b)
{
    // b in the high half, the low 16 bits of a sign-extended over the whole word.
    const int32_t high = static_cast<int32_t>(16000.0f * b);
    const int32_t low = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(16000.0f * a)));
    const int32_t key = static_cast<int32_t>(static_cast<uint32_t>(high) << 16) | low;
    if (key == combOffsetKey_)
        return;
    combA_ = a;
    combOffsetKey_ = key;
    combB_ = b;
    combProduct_ = a * b;
    update_ = true;
}

// Called for every voice and block too: inline, so that the voice render makes no call for it.
inline void CFilterBank::setKeyTracking(float note, float amount)
{
    float s = (note + keyTrackOffset_ - 60.0f) * amount;
    s = s <= -60.0f ? -60.0f : std::min(s, 255.0f);
    if (s == cutoffShift_ && running_)
        return;
    left_->setCutoffShift(s);
    right_->setCutoffShift(s);
    update_ = true;
    cutoffShift_ = s;
}
