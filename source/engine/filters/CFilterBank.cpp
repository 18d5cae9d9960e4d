/*
 * Runs a stereo pair of filter models, chosen from a table by type key, and follows it with an
 * output gain and an optional drive or comb stage. Choosing a type or retriggering leaves the
 * coefficients to the block call, which compares running values with their targets, smooths the
 * cutoff, recomputes what moved, filters and then applies the post stage. A countdown places a
 * start inside a block, where the models are cleared and the values jump to their targets. The
 * ladder and the one-pole have direct paths beside the generic virtual one, which must agree with
 * it.
 */
#include "source/engine/filters/CFilterBank.h"

#include <algorithm>
#include <cmath>

#include "source/engine/filters/SteadyState.h"

namespace {

// Model pairs of the type map.
enum class Model : int32_t {
    kSEM,
    kK35,
    kMoog,
    kDiode,
    kTalkBand,
    kPXL,
    kMultimode,
    kComb,
    kRate,
    kFM,
    kAM,
    kTalkBox,
    kKeyComb,
};

// Ties a type key to a model pair. The mode goes to both models; resonanceScale shrinks the shaped
// resonance before it is mapped to 1..10, so 0.7 turns a shaped value of 1 into 1 + 9 * 0.7 = 7.3;
// post lets the drive or comb stage run; without resonanceModeChoice the gain is always the
// balanced one.
struct TypeMapRow {
    int32_t key;
    Model model;
    int32_t mode;
    float resonanceScale;
    bool post;
    bool resonanceModeChoice;
};

// The keys have gaps (17 to 20, for example), so a row is found by its key and not by its
// position. The first row also serves unknown keys and must stay first.
constexpr TypeMapRow kTypeMap[] = {
    {0, Model::kMoog, 0, 0.7f, true, true},
    {1, Model::kMoog, 4, 0.7f, true, true},
    {2, Model::kSEM, 1, 1.0f, true, true},
    {3, Model::kSEM, 5, 1.0f, true, true},
    {4, Model::kSEM, 8, 1.0f, true, true},
    {5, Model::kSEM, 18, 1.0f, true, true},
    {6, Model::kK35, 1, 0.97f, true, true},
    {7, Model::kK35, 5, 0.97f, true, true},
    {8, Model::kMoog, 24, 0.87f, true, true},
    {9, Model::kMoog, 1, 0.8465f, true, true},
    {10, Model::kMoog, 2, 0.891f, true, true},
    {11, Model::kMoog, 3, 0.94f, true, true},
    {12, Model::kMoog, 5, 0.8f, true, true},
    {13, Model::kMoog, 6, 0.88f, true, true},
    {14, Model::kMoog, 7, 0.92f, true, true},
    {15, Model::kMoog, 8, 0.99f, true, true},
    {16, Model::kMoog, 9, 0.99f, true, true},
    {21, Model::kMoog, 18, 0.99f, true, false},
    {26, Model::kMoog, 19, 0.99f, true, false},
    {30, Model::kMoog, 23, 0.95f, true, true},
    {31, Model::kDiode, 3, 1.0f, false, false},
    {32, Model::kTalkBand, 8, 0.87f, false, true},
    {33, Model::kTalkBand, 9, 0.98f, false, true},
    {34, Model::kTalkBand, 18, 0.87f, false, true},
    {35, Model::kTalkBand, 19, 0.95f, false, true},
    {36, Model::kPXL, 25, 1.0f, true, true},
    {37, Model::kPXL, 26, 1.0f, true, true},
    {38, Model::kPXL, 1, 1.0f, true, true},
    {39, Model::kPXL, 3, 1.0f, true, true},
    {40, Model::kPXL, 5, 1.0f, true, true},
    {41, Model::kPXL, 7, 1.0f, true, true},
    {42, Model::kPXL, 8, 1.0f, false, true},
    {43, Model::kPXL, 9, 1.0f, false, true},
    {44, Model::kPXL, 18, 1.0f, false, true},
    {45, Model::kPXL, 19, 1.0f, false, true},
    {46, Model::kComb, 20, 1.0f, false, true},
    {47, Model::kRate, 20, 1.0f, true, false},
    {48, Model::kFM, 20, 1.0f, true, false},
    {49, Model::kAM, 20, 1.0f, true, false},
    {50, Model::kTalkBox, 20, 1.0f, false, true},
    {51, Model::kMultimode, 1, 0.99f, true, true},
    {52, Model::kMultimode, 3, 0.99f, true, true},
    {53, Model::kMultimode, 5, 0.99f, true, true},
    {54, Model::kMultimode, 7, 0.99f, true, true},
    {55, Model::kMultimode, 8, 0.99f, true, true},
    {56, Model::kMultimode, 9, 0.99f, true, true},
    {57, Model::kMultimode, 18, 0.99f, true, false},
    {58, Model::kMultimode, 19, 0.99f, true, false},
    {59, Model::kKeyComb, 19, 1.0f, false, true},
};

const TypeMapRow& findTypeMapRow(int32_t key)
{
    for (const TypeMapRow& row : kTypeMap)
        if (row.key == key)
            return row;
    return kTypeMap[0];
}

// A distance no larger than this counts as arrived: the coefficients stay, although the cutoff
// goes on creeping towards its target.
constexpr double kChangeThreshold = 1e-5;

// Marks of the pairs made on first selection.
constexpr uint32_t kMadeTalkBand = 1u << 0;
constexpr uint32_t kMadePXL = 1u << 1;
constexpr uint32_t kMadeDiode = 1u << 2;
constexpr uint32_t kMadeMultimode = 1u << 3;
constexpr uint32_t kMadeTalkBox = 1u << 4;

// A result of 0 means that the pair is a plain member of the bank, built with it and never marked.
uint32_t madeMarkOf(Model model)
{
    switch (model) {
    case Model::kTalkBand: return kMadeTalkBand;
    case Model::kPXL: return kMadePXL;
    case Model::kDiode: return kMadeDiode;
    case Model::kMultimode: return kMadeMultimode;
    case Model::kTalkBox: return kMadeTalkBox;
    default: return 0;
    }
}

}  // namespace

// Evaluates an eighth-degree polynomial in Horner form. An input of 0.5 gives about 1,057 Hz; 0
// gives slightly less than zero and is clamped; from just below 0.9 up to 1 the result stays at
// 22,050.
float normalizedToCutoffHz(float x)
{
    const double v = x;
    const double p = ((((((((71.35048696950236 * v - 208.11299235191169) * v + 251.48921655952927) * v -
                           158.16414935336806) * v + 55.28957834072878) * v - 10.076568055281442) * v +
                        0.8385073686664359) * v + 0.005155384652210437) * v) - 1.9882144520388451e-7;
    return static_cast<float>(std::clamp(22050.0 * p, 0.0, 22050.0));
}

CFilterBank::CFilterBank() : laterPages_(sizeof(LaterModels))
{
    keyTrackOffset_ = left_->getKeyTrackOffset();
    cutoffSmoothing_ = left_->getCutoffSmoothing();
}

// The pairs live in raw pages, which run no destructors for them, so each made pair is destroyed
// by hand here, while laterPages_ still exists.
CFilterBank::~CFilterBank()
{
    destroyLaterPair<CTalkBandFilter>(later().talkBand, kMadeTalkBand);
    destroyLaterPair<CPXL_Filter>(later().pxl, kMadePXL);
    destroyLaterPair<CDiodeLadderFilter>(later().diode, kMadeDiode);
    destroyLaterPair<CFilter_Multimode>(later().multimode, kMadeMultimode);
    destroyLaterPair<CTalkBoxFilter>(later().talkBox, kMadeTalkBox);
}

// The room must be aligned for T and hold two of them side by side. The first request constructs
// both and sets the bit; later ones return the same pair with whatever state it holds, which
// setFilterType clears through resetModels.
template <typename T>
T* CFilterBank::laterPair(unsigned char* room, uint32_t bit)
{
    if (!(madeLater_ & bit)) {
        new (room) T();
        new (room + sizeof(T)) T();
        madeLater_ |= bit;
    }
    // The room is raw bytes, so launder is needed to reach the object that now lives there.
    return std::launder(reinterpret_cast<T*>(room));
}

template <typename T>
void CFilterBank::destroyLaterPair(unsigned char* room, uint32_t bit)
{
    if (!(madeLater_ & bit))
        return;
    T* pair = std::launder(reinterpret_cast<T*>(room));
    pair[0].~T();
    pair[1].~T();
}

bool CFilterBank::hasMadeModelsOf(int32_t key) const
{
    const uint32_t bit = madeMarkOf(findTypeMapRow(key).model);
    return bit == 0 || (madeLater_ & bit) != 0;
}

bool CFilterBank::typeOffersResoMode(int32_t key) { return findTypeMapRow(key).resonanceModeChoice; }

// Switches the pair, then refreshes what depends on it. No coefficients are computed here: update_
// leaves that to process.
void CFilterBank::setFilterType(int32_t key)
{
    filterKey_ = key;
    const TypeMapRow& row = findTypeMapRow(key);
    resoModeAvailable_ = row.resonanceModeChoice;
    resonanceScale_ = row.resonanceScale;
    switch (row.model) {
    case Model::kSEM: left_ = &sem_[0]; right_ = &sem_[1]; break;
    case Model::kK35: left_ = &k35_[0]; right_ = &k35_[1]; break;
    case Model::kMoog: left_ = &moog_[0]; right_ = &moog_[1]; break;
    case Model::kDiode: {
        CDiodeLadderFilter* pair = laterPair<CDiodeLadderFilter>(later().diode, kMadeDiode);
        left_ = &pair[0];
        right_ = &pair[1];
        break;
    }
    case Model::kTalkBand: {
        CTalkBandFilter* pair = laterPair<CTalkBandFilter>(later().talkBand, kMadeTalkBand);
        left_ = &pair[0];
        right_ = &pair[1];
        break;
    }
    case Model::kPXL: {
        CPXL_Filter* pair = laterPair<CPXL_Filter>(later().pxl, kMadePXL);
        left_ = &pair[0];
        right_ = &pair[1];
        break;
    }
    case Model::kMultimode: {
        CFilter_Multimode* pair = laterPair<CFilter_Multimode>(later().multimode, kMadeMultimode);
        left_ = &pair[0];
        right_ = &pair[1];
        break;
    }
    case Model::kComb: left_ = &comb_[0]; right_ = &comb_[1]; break;
    case Model::kRate: left_ = &rate_[0]; right_ = &rate_[1]; break;
    case Model::kFM: left_ = &fm_[0]; right_ = &fm_[1]; break;
    case Model::kAM: left_ = &am_[0]; right_ = &am_[1]; break;
    case Model::kTalkBox: {
        CTalkBoxFilter* pair = laterPair<CTalkBoxFilter>(later().talkBox, kMadeTalkBox);
        left_ = &pair[0];
        right_ = &pair[1];
        break;
    }
    case Model::kKeyComb: left_ = &keyCombLeft_; right_ = &keyCombRight_; break;
    }
    keyTrackOffset_ = left_->getKeyTrackOffset();
    cutoffSmoothing_ = left_->getCutoffSmoothing();
    left_->setMode(row.mode);
    right_->setMode(row.mode);
    // A pair chosen earlier still holds the state of its last use.
    resetModels();
    postFlag_ = row.post;
    if (postFlag_) {
        combPost_.reset();
        drivePost_.reset();
    }
    update_ = true;
}

float CFilterBank::getTarget(int32_t kind) const
{
    switch (kind) {
    case kCutoff: return cutoffTarget_;
    case kResonance: return resonanceTarget_;
    case kDrive: return driveTarget_;
    default: return 0.0f;
    }
}

// Arms a start frameOffset frames into the coming audio; an offset beyond the next block carries
// over into later ones.
void CFilterBank::retrigger(int32_t frameOffset)
{
    // The models keep their state here: the previous note's tail runs on up to the start
    // frame, where process clears them.
    countdown_ = frameOffset;
    outputGain_ = 1.0f;
    resetPostProcessorOfMode();
    // Must precede targetGain, which reads resonance_; the new gain is then in place without a
    // ramp.
    resonance_ = resonanceTarget_;
    combOffsetKey_ = -1;
    running_ = false;
    outputGain_ = targetGain();
    update_ = true;
}

// Unlike retrigger, this clears the models at once and leaves a pending countdown alone.
void CFilterBank::reset()
{
    outputGain_ = 1.0f;
    resetModels();
    resetPostProcessorOfMode();
    combOffsetKey_ = -1;
    running_ = false;
}

void CFilterBank::setSampleRate(float rate)
{
    ladderInputsKnown_ = false;
    for (CBasicFilter* model : {static_cast<CBasicFilter*>(&onePole_[0]), static_cast<CBasicFilter*>(&onePole_[1]),
                                static_cast<CBasicFilter*>(&sem_[0]), static_cast<CBasicFilter*>(&sem_[1]),
                                static_cast<CBasicFilter*>(&k35_[0]), static_cast<CBasicFilter*>(&k35_[1])})
        model->setSampleRate(rate);
}

void CFilterBank::resetModels()
{
    // Forgetting the ladder's inputs makes the next update program that pair in full.
    ladderInputsKnown_ = false;
    left_->reset();
    right_->reset();
}

// Asked every block (and at starts): inline, so that the ladder's rules inline with it.
[[gnu::always_inline]] inline float CFilterBank::targetGain()
{
    // The additive gain needs both a type that offers the choice and a user word of 0; every other
    // case is balanced.
    const bool balanced = userWord_ != 0 || !resoModeAvailable_;
    if (isLadderPair())
        return balanced ? moog_[0].CMoogLadderFilter::getBalancedGain(resonance_)
                        : moog_[0].CMoogLadderFilter::getAdditiveGain(resonance_);
    if (balanced)
        return left_->getBalancedGain(resonance_);
    return left_->getAdditiveGain(resonance_);
}

void CFilterBank::updateCoefficients()
{
    // The cutoff law is a polynomial in double precision: a steady cutoff keeps its frequency.
    if (!cutoffHzKnown_ || !sameBits(cutoffHzOf_, cutoff_)) {
        cutoffHz_ = normalizedToCutoffHz(cutoff_);
        cutoffHzOf_ = cutoff_;
        cutoffHzKnown_ = true;
    }
    const float hz = cutoffHz_;
    // The ladder pair (the default type) is programmed by name, without virtual calls.
    if (isLadderPair()) {
        const float resonance =
            1.0f + 9.0f * resonanceScale_ * moog_[0].CMoogLadderFilter::getResonanceCurve(hz, resonance_);
        // The models make their coefficients of the frequency, the shaped resonance, the shift
        // and the user word alone; the normalised cutoff and the drive are only kept. A running
        // pair told the same of those would keep every coefficient: skip the telling. The bank
        // is told again every block while a cutoff above the law's top or an idle resonance
        // smoother (around 1e-19, which the shaping rounds away) moves.
        const bool same = running_ && ladderInputsKnown_ && sameBits(ladderInputs_.cutoffHz, hz) &&
                          sameBits(ladderInputs_.resonance, resonance) &&
                          sameBits(ladderInputs_.cutoffShift, cutoffShift_) && ladderInputs_.userWord == userWord_;
        for (CMoogLadderFilter& model : moog_) {
            model.normalizedCutoff = cutoff_;
            model.drive = drive_;
        }
        if (!same) {
            ladderInputs_ = LadderInputs{hz, resonance, cutoffShift_, userWord_};
            ladderInputsKnown_ = true;
            // The first model gets null, the second a pointer to the first, which has by then been
            // updated with the same inputs.
            const CMoogLadderFilter* updated = nullptr;
            for (CMoogLadderFilter& model : moog_) {
                model.resonance = resonance;
                model.cutoff = hz;
                model.CMoogLadderFilter::setUserWord(userWord_);
                model.updateCoefficientsBeside(updated);
                updated = &model;
            }
        }
    } else {
        // The left model shapes the resonance for both, so the two channels get equal values.
        const float r = left_->getResonanceCurve(hz, resonance_);
        for (CBasicFilter* model : {left_, right_}) {
            model->normalizedCutoff = cutoff_;
            model->resonance = 1.0f + 9.0f * resonanceScale_ * r;
            model->cutoff = hz;
            model->drive = drive_;
            model->setUserWord(userWord_);
            model->updateCoefficients();
        }
    }
    finishCoefficients();
}

void CFilterBank::finishCoefficients()
{
    update_ = false;
    if (postFlag_) {
        if (postMode_ == 2)
            programComb();
        else if (postMode_ == 0 || postMode_ == 1)
            drivePost_.setAmount(drive_);
    }
    // Until process marks the pair as running, each update leaves the models empty. This also
    // forgets the ladder's inputs, so such updates never take the shortcut.
    if (!running_) {
        drivePost_.reset();
        resetModels();
    }
}

void CFilterBank::resetPostProcessorOfMode()
{
    if (!postFlag_)
        return;
    if (postMode_ == 0)
        drivePost_.reset();
    else
        combPost_.reset();
}

// The delay shrinks as o grows: 0 gives 89 samples, 0.5 gives 45 and 1 gives 1. At drive 0 it is
// 89 whatever the cutoff.
void CFilterBank::programComb()
{
    const double drive = drive_;
    const double m = (0.495 * double(cutoff_) + 0.5 * double(combA_) * double(combB_)) * (drive * double(combScale_));
    // NaN would pass through clamp, so anything not finite becomes 0, the longest delay.
    const double o = std::isfinite(m) ? std::clamp(m, 0.0, 1.0) : 0.0;
    const double delay = (1.0 - o) * 88.0 + 1.0;
    combPost_.core().program(static_cast<float>(delay), static_cast<float>(0.7 * drive),
                             static_cast<float>(std::pow(10.0, -0.1 * drive)),
                             static_cast<float>(std::clamp(10.0 * drive, 0.0, 1.0)));
}

void CFilterBank::runFrames(float* left, float* right, int32_t from, int32_t to, float step)
{
    // The one-pole (a bank's model until a type is chosen) without a virtual call per sample.
    if (left_ == &onePole_[0] && right_ == &onePole_[1] && left != right) {
        // A shared buffer takes the generic loop instead, where each frame passes through the left
        // model and then the right one.
        CVAOnePoleFilter::processPair(onePole_[0], onePole_[1], left + from, right + from, to - from);
        float gain = outputGain_;
        for (int32_t i = from; i < to; ++i) {
            left[i] *= gain;
            right[i] *= gain;
            gain += step;
        }
        outputGain_ = gain;
        return;
    }
    // The ladder (the default type of the voice and master filters) without virtual calls and
    // with its states in registers; the same order as below, so a shared buffer is filtered
    // left first, then right.
    if (isLadderPair()) {
        CMoogLadderFilter::processPair(moog_[0], moog_[1], left + from, right + from, to - from, outputGain_, step);
        return;
    }
    for (int32_t i = from; i < to; ++i) {
        left[i] = left_->process(left[i]) * outputGain_;
        right[i] = right_->process(right[i]) * outputGain_;
        outputGain_ += step;
    }
}

// Must be asked before process copies the targets over the running values, or a moved resonance or
// drive would go unnoticed.
bool CFilterBank::targetsMoved() const
{
    return update_ || std::fabs(double(cutoff_) - double(cutoffTarget_)) > kChangeThreshold ||
           std::fabs(double(resonance_) - double(resonanceTarget_)) > kChangeThreshold ||
           std::fabs(double(drive_) - double(driveTarget_)) > kChangeThreshold;
}

void CFilterBank::copySteadyStates(SteadyStates& states) const
{
    // Slots 0 to 4 hold these values, 5 to 8 the first ladder's states and 9 onwards the second's;
    // adding a value here means moving both offsets below.
    const float running[5] = {cutoff_, resonance_, drive_, outputGain_, cutoffShift_};
    std::copy(std::begin(running), std::end(running), states);
    std::copy(std::begin(moog_[0].getStates()), std::end(moog_[0].getStates()), states + 5);
    std::copy(std::begin(moog_[1].getStates()), std::end(moog_[1].getStates()), states + 9);
}

// Runs the block exactly once either way. True means that the running values and the ladder's
// states ended bit for bit where they began, so with unchanged settings the same input would give
// the same output again.
bool CFilterBank::processTellingIfSteady(float* left, float* right, int32_t frames)
{
    // The drive's in-place saturation keeps no state; its oversampled form and the comb do.
    const int32_t postMode = postMode_;
    // Only the ladder's states are compared, so other pairs, pending starts and post stages with
    // state are ruled out first.
    const bool candidate = countdown_ < 0 && running_ && isLadderPair() && !targetsMoved() &&
                           (!postFlag_ || postMode < 1 || postMode > 2);
    if (!candidate) {
        process(left, right, frames);
        return false;
    }
    SteadyStates before;
    copySteadyStates(before);
    process(left, right, frames);
    SteadyStates after;
    copySteadyStates(after);
    return postMode_ == postMode && sameBits(before, after);
}

void CFilterBank::process(float* left, float* right, int32_t frames)
{
    bool changed = false;
    // While a start is still some frames away, moved targets leave the old tail alone; the start
    // itself picks them up.
    if (countdown_ <= 0)
        changed = targetsMoved();
    // Reads resonance_ before it takes its new value below, so in a running bank a resonance
    // change reaches the output gain one block later.
    float target = targetGain();
    const float k = cutoffSmoothing_;
    const float step =
        frames > 0 ? static_cast<float>((double(target) - double(outputGain_)) / double(frames) + 1e-19) : 0.0f;

    if (countdown_ < 0) {
        // Covers the fraction k of the remaining distance per block: with k = 0.5, a move from 0
        // to 1 passes 0.5, then 0.75. Resonance and drive jump instead.
        cutoff_ += k * (cutoffTarget_ - cutoff_);
        resonance_ = resonanceTarget_;
        drive_ = driveTarget_;
        if (changed)
            updateCoefficients();
        // The ladder's loop called from here: a whole block makes no call through runFrames.
        if (isLadderPair())
            CMoogLadderFilter::processPair(moog_[0], moog_[1], left, right, frames, outputGain_, step);
        else
            runFrames(left, right, 0, frames, step);
    } else {
        // With 64 frames and a countdown of 10, the ladder takes 10 frames of the old tail,
        // starts, then takes 54. The countdown ends at -54, so later blocks use the branch above.
        for (int32_t i = 0; i < frames;) {
            if (countdown_ == 0) {
                // Has to be cleared before the update below, which treats a pair that is not
                // running as a fresh start. The cutoff jumps here, without smoothing.
                running_ = false;
                cutoff_ = cutoffTarget_;
                resonance_ = resonanceTarget_;
                drive_ = driveTarget_;
                resetModels();
                updateCoefficients();
                target = targetGain();
                outputGain_ = target;
                changed = false;
            } else if (changed) {
                updateCoefficients();
                changed = false;
            }
            // Frame by frame, as the block forms round apart from single steps. The ladder takes
            // the frames up to the start (or the rest of the block) in one call.
            int32_t n = 1;
            if (isLadderPair()) {
                n = countdown_ > 0 ? std::min(countdown_, frames - i) : frames - i;
                CMoogLadderFilter::processPairFrameByFrame(moog_[0], moog_[1], left + i, right + i, n, outputGain_,
                                                           step);
            } else {
                runFrames(left, right, i, i + 1, step);
            }
            i += n;
            // Counting on below zero keeps the start branch from running a second time.
            countdown_ -= n;
        }
    }
    // Lands exactly on the target, free of the rounding the ramp gathered.
    outputGain_ = target;
    // The post stage comes after the output gain, so that gain also sets the level the saturation
    // receives.
    if (postFlag_) {
        switch (postMode_) {
        case 0: drivePost_.saturate(left, right, frames); break;
        case 1: drivePost_.saturateOversampled(left, right, frames); break;
        case 2: combPost_.process(left, right, frames); break;
        default: break;
        }
    }
    if (countdown_ <= 0)
        running_ = true;
}
