#include "source/fx/effects/CKDR_StereoShifter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// The mix row holds the old maximum of 150; the property is registered with 100.
constexpr float kRegisteredMixMaximum = 100.0f;
constexpr float kSideGain = 2.0f;
// What the frequency constraint starts from until each frequency parameter changes.
constexpr float kConstraintStart = 5.0f;
constexpr float kConstraintEnd = 16000.0f;

// Unit codes: 8 on/off, 5 Hz, 2 %, 13 list value, 4 dB, 1 %.
const Ostra::EffectParameterRow* parameterRows()
{
    static const Ostra::EffectParameterRow rows[CKDR_StereoShifter::kNumParameters] = {
        {"BYPASS", "Bypass", "Bypass", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 8, 0},
        {"SplitFreq", "Split Frequency", "Split Freq.", 15.0f, 18000.0f, 340.0f, 340.0f, true, 15.0f, 5, 1},
        {"Shifter MIX", "Shifter Mix", "Shftr.Mix", 0.0f, 150.0f, 20.0f, 20.0f, true, 0.0f, 2, 2},
        {"Shifter Order", "Shifter Order", "Shftr.Order", 2.0f, 10.0f, 10.0f, 10.0f, true, 0.0f, 13, 3},
        {"Shifter StartFreq", "Shifter Start Freq.", "Shftr.Strt.Frq", 15.0f, 16000.0f, 150.0f, 150.0f, true, 10.0f,
         5, 4},
        {"Shifter EndFreq", "Shifter End Freq.", "Shftr.EndFreq", 400.0f, 18000.0f, 18000.0f, 18000.0f, true, 10.0f,
         5, 5},
        {"Shifter StartGain", "Shifter Start Gain", "Shftr.StrtGain", -5.0f, 5.0f, 5.0f, 5.0f, true, 0.0f, 4, 6},
        {"Shifter EndGain", "Shifter End Gain", "Shftr.EndGain", -5.0f, 5.0f, 5.0f, 5.0f, true, 0.0f, 4, 7},
        {"Shifter Overlap", "Shifter Width", "Shftr.Overlap", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 8},
    };
    return rows;
}

// Coefficients of the two half-band all-pass branches of the analysis tree.
constexpr float kBranchA = 0.208f;
constexpr float kBranchB = 0.682f;
constexpr float kLevelSmoothing = 0.08f;
constexpr float kLevelSmoothingGrowth = 1.1f;  // per band, so the higher bands settle faster
constexpr float kLowestLevel = 1.4e-5f;
constexpr float kHighestLevel = 2.0f;

}  // namespace

CKDR_StereoShifter::CKDR_StereoShifter()
{
    initAnalysis();
    constraintBusy_ = true;

    registerRows(parameterRows(), kMix, kRegisteredMixMaximum);

    constraintBusy_ = false;
    startFrequency_ = kConstraintStart;
    endFrequency_ = kConstraintEnd;
    eq_.setParameter(CMonoToStereo_EQ::kSideGain, kSideGain);
}

CKDR_StereoShifter::~CKDR_StereoShifter() = default;

const Ostra::EffectParameterRow* CKDR_StereoShifter::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &parameterRows()[index] : nullptr;
}

void CKDR_StereoShifter::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    eq_.setSampleRate(rate);
    splitter_.setSampleRate(rate);
}

void CKDR_StereoShifter::reset()
{
    eq_.reset();
    resetSplit();
    resetAnalysis();
}

void CKDR_StereoShifter::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float value = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kBypass:
        setBypass(value > 0.5f);
        break;
    case kSplitFrequency:
        splitFrequency_ = value;
        splitter_.setTargetSplitFrequency(value);
        break;
    case kMix:
        mix_ = value / 100.0f;
        mixPair_.target = mix_;
        break;
    case kOrder:
        eq_.setParameter(CMonoToStereo_EQ::kBandCount, value);
        break;
    case kStartFrequency: {
        const float old = startFrequency_;
        startFrequency_ = value;
        eq_.setParameter(CMonoToStereo_EQ::kStartFrequency, value);
        // A start that rose past half the end pushes the end up.
        if (startFrequency_ > endFrequency_ - startFrequency_ && !constraintBusy_ && old < value) {
            constraintBusy_ = true;
            properties_[kEndFrequency]->setValue(2.0f * startFrequency_);
            constraintBusy_ = false;
        }
        break;
    }
    case kEndFrequency: {
        const float old = endFrequency_;
        endFrequency_ = value;
        eq_.setParameter(CMonoToStereo_EQ::kEndFrequency, value);
        // An end that fell below twice the start pulls the start down.
        if (startFrequency_ > endFrequency_ - startFrequency_ && !constraintBusy_ && old > value) {
            constraintBusy_ = true;
            properties_[kStartFrequency]->setValue(endFrequency_ - 1.0f - startFrequency_);
            constraintBusy_ = false;
        }
        break;
    }
    case kStartGain:
        eq_.setParameter(CMonoToStereo_EQ::kStartGain, value);
        break;
    case kEndGain:
        eq_.setParameter(CMonoToStereo_EQ::kEndGain, value);
        break;
    case kOverlap:
        eq_.setParameter(CMonoToStereo_EQ::kOverlap, value);
        break;
    default:
        break;
    }
}

bool CKDR_StereoShifter::editorIsOpen() const { return editor_ && editor_->hasOpenFrame(); }

void CKDR_StereoShifter::widen(const float* high, float* const widened[2], int32_t frames)
{
    eq_.process(high, widened, frames);
}

void CKDR_StereoShifter::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames <= 0)
        return;
    const bool open = editorIsOpen();
    // The analysis reads the input only, so it runs before the pieces.
    if (open && !bypass_ && bufferRoom() > 0)
        analyseBlock(inputs, frames);
    processWidened(inputs, outputs, frames);
    if (open)
        editor_->updateSpectrum(frames, sampleRate_);
}

// ---------------------------------------------------------------------------------------------
// Band-level analysis

void CKDR_StereoShifter::initAnalysis()
{
    analysis_.bandCount = 12;
    analysis_.frameLength = 2048;
    analysis_.scale = 1.0f / float(analysis_.frameLength);
    analysis_.offset = 1e-24f;
    analysis_.treeBase = 11;
    analysis_.frameCounter = 0;
    resetAnalysis();
}

void CKDR_StereoShifter::resetAnalysis()
{
    for (BandAnalysis::Channel& channel : analysis_.channel)
        std::memset(&channel, 0, sizeof channel);
}

void CKDR_StereoShifter::analyseBlock(const float* const input[2], int32_t frames)
{
    BandAnalysis& a = analysis_;
    a.offset = -a.offset;
    BandAnalysis::Channel& left = a.channel[0];
    BandAnalysis::Channel& right = a.channel[1];
    for (int32_t i = 0; i < frames; ++i) {
        float x = input[0][i] + a.offset;
        float y = input[1][i] + a.offset;
        uint32_t g = uint32_t(a.frameCounter) * 2u;
        for (int32_t n = 0; n < BandAnalysis::kTreeLevels; ++n) {
            const int32_t k = a.treeBase - n;
            float halves[2][2];
            for (int32_t c = 0; c < 2; ++c) {
                BandAnalysis::Channel& s = c == 0 ? left : right;
                const float in = c == 0 ? x : y;
                const float h = kBranchA * in + s.s1[k];
                s.s1[k] = s.s2[k];
                s.s2[k] = in - kBranchA * h;
                const float v = s.previous[k];
                s.previous[k] = in;
                const float h2 = kBranchB * v + s.t1[k];
                s.t1[k] = s.t2[k];
                s.t2[k] = v - kBranchB * h2;
                s.accumulator[k] += std::fabs(h - h2);
                halves[c][0] = h;
                halves[c][1] = h2;
            }
            if ((g & 2u) == 0)
                break;
            g >>= 1;
            x = halves[0][0] + halves[0][1];
            y = halves[1][0] + halves[1][1];
        }
        if (a.frameCounter + 1 >= a.frameLength) {
            for (BandAnalysis::Channel* channel : {&left, &right}) {
                float rate = kLevelSmoothing;
                for (int32_t k = 0; k < BandAnalysis::kSlots; ++k) {
                    float& level = channel->level[k];
                    level += (channel->accumulator[k] * a.scale - level) * rate;
                    level = std::clamp(level, kLowestLevel, kHighestLevel);
                    channel->accumulator[k] = 0.0f;
                    rate *= kLevelSmoothingGrowth;
                }
            }
            a.frameCounter = 0;
        } else {
            ++a.frameCounter;
        }
    }
}

int32_t CKDR_StereoShifter::getBandLevels(float* destination, int32_t n) const
{
    if (!destination)
        return 0;
    const int32_t count = std::clamp(std::min(n, analysis_.bandCount), 0, int32_t(BandAnalysis::kSlots));
    for (int32_t i = 0; i < count; ++i)
        destination[i] = std::max(analysis_.channel[0].level[i], analysis_.channel[1].level[i]);
    return count;
}
