#include "source/fx/effects/CKDR_StereoShifter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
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
    libFX::initDryWetMix(mixPair_);
    initAnalysis();
    constraintBusy_ = true;

    propertyManager_.muteNotifications();
    const Ostra::EffectParameterRow* rows = parameterRows();
    for (int32_t i = 0; i < kNumParameters; ++i) {
        Ostra::EffectParameterRow row = rows[i];
        if (i == kMix)
            row.max = kRegisteredMixMaximum;
        properties_[i] = propertyManager_.getProperty(row);
        properties_[i]->addListener(this, false);
    }
    propertyManager_.unmuteAndNotify();

    constraintBusy_ = false;
    startFrequency_ = kConstraintStart;
    endFrequency_ = kConstraintEnd;
    eq_.setParameter(CMonoToStereo_EQ::kSideGain, kSideGain);
}

CKDR_StereoShifter::~CKDR_StereoShifter()
{
    for (Ostra::ParameterProperty* property : properties_)
        if (property)
            property->removeListener(this);
    if (editor_)
        editor_->forget();
}

const Ostra::EffectParameterRow* CKDR_StereoShifter::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &parameterRows()[index] : nullptr;
}

float* CKDR_StereoShifter::getParameter(int32_t index)
{
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

void CKDR_StereoShifter::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    eq_.setSampleRate(rate);
    splitter_.setSampleRate(rate);
}

void CKDR_StereoShifter::setBlockSize(int32_t frames)
{
    CInsertFX::setBlockSize(frames);
    if (frames <= 0)
        return;
    for (Ostra::CStereoBuffer* buffer : {&widened_, &side_, &bands_, &dry_})
        buffer->resize(frames);
}

IFXEditor* CKDR_StereoShifter::getEditor() { return editor_; }

void CKDR_StereoShifter::createEditor()
{
    if (!editor_)
        editor_ = FXEditorRegistry::createEditor(*this);
}

void CKDR_StereoShifter::reset()
{
    eq_.reset();
    splitter_.reset();
    for (Ostra::CStereoBuffer* buffer : {&widened_, &side_, &bands_, &dry_})
        if (buffer->left && buffer->right)
            buffer->clear(0);
    resetAnalysis();
}

void CKDR_StereoShifter::parameterChanged(Ostra::ParameterProperty* property)
{
    const RenderChange change(*this, property, this);
    if (change.deferred())
        return;
    int32_t index = 0;
    while (index < kNumParameters && properties_[index] != property)
        ++index;
    if (index == kNumParameters)
        return;
    const float value = modulatedValue(property, modulation_[index]);
    switch (index) {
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

void CKDR_StereoShifter::processChunk(float* const inputs[2], float* const outputs[2], int32_t frames, int32_t offset)
{
    const float* input[2] = {inputs[0] + offset, inputs[1] + offset};
    float* output[2] = {outputs[0] + offset, outputs[1] + offset};
    float* side[2] = {side_.left, side_.right};
    float* dry[2] = {dry_.left, dry_.right};
    float* widened[2] = {widened_.left, widened_.right};
    float* low = bands_.left;
    float* high = bands_.right;
    splitter_.process(input, low, high, side, dry, frames);
    eq_.process(high, widened, frames);
    for (int32_t i = 0; i < frames; ++i) {
        const float mid = low[i] + high[i];
        output[0][i] = widened[0][i] + side[0][i] + mid;
        output[1][i] = widened[1][i] + side[1][i] + mid;
    }
    libFX::applyDryWetMix(mixPair_, output, dry, uint32_t(frames));
}

void CKDR_StereoShifter::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames <= 0)
        return;
    const bool open = editorIsOpen();
    const int32_t room = std::min({widened_.frames, side_.frames, bands_.frames, dry_.frames});
    const bool buffersReady = widened_.left && widened_.right && side_.left && side_.right && bands_.left &&
                              bands_.right && dry_.left && dry_.right && room > 0;
    if (bypass_ || !buffersReady) {
        // Without working buffers the effect passes the input rather than fail the bus.
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
    } else {
        if (open)
            analyseBlock(inputs, frames);
        // A block longer than the buffers runs in pieces.
        for (int32_t at = 0; at < frames; at += room)
            processChunk(inputs, outputs, std::min(room, frames - at), at);
    }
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
