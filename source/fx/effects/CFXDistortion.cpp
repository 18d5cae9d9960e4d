#include "source/fx/effects/CFXDistortion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/VectorOps.h"
#include "framework/ParameterDisplayText.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 1 share of the range, 4 dB, 5 Hz, 13 list.
const Ostra::EffectParameterRow kRows[CFXDistortion::kNumParameters] = {
    {"DistLevel", "Distortion", "Distortion", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 0},
    {"DistPostGain", "Distortion Gain", "Dist. Gain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 1},
    {"DistMix", "Distortion Mix", "Dist. Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 2},
    {"DistTone", "Distortion Tone", "Tone", 20.0f, 20000.0f, 20.0f, 20.0f, true, 10.0f, 5, 3},
    {"DistAlgorithm", "Distortion Algorithm", "DistAlgo", 0.0f, 2.0f, 0.0f, 0.0f, false, 0.0f, 13, 4},
    {"DistSymmetry", "Distortion Symmetry", "DistSymm", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 5},
    {"DistClipFilter", "Distortion Clip Filter", "DistFltr", 20.0f, 22050.0f, 22050.0f, 22050.0f, true, 10.0f, 5,
     6},
    {"DistOversample", "Oversample", "Oversample", 0.0f, 3.0f, 0.0f, 0.0f, false, 0.0f, 13, 7},
};

constexpr int32_t kNumFactors = 4;
constexpr int32_t kFactors[kNumFactors] = {1, 2, 4, 8};
constexpr int32_t kTableTop = 32000;
constexpr float kLastEntry = 0.2799999f;

int32_t listIndex(float value) { return int32_t(std::floor(value + 0.02f)); }

void algorithmText(float value, char* text, bool /*withUnit*/)
{
    static const char* const kNames[3] = {"Digital", "Clip Dist.", "Logic"};
    const int32_t index = listIndex(value);
    std::snprintf(text, Ostra::kParameterTextCapacity, "%s", index >= 0 && index < 3 ? kNames[index] : "Index Error");
}

void oversamplingText(float value, char* text, bool /*withUnit*/)
{
    const int32_t factor = CFXDistortion::oversamplingFactor(value);
    if (factor == 1)
        std::snprintf(text, Ostra::kParameterTextCapacity, "OFF");
    else
        std::snprintf(text, Ostra::kParameterTextCapacity, "%ix", int(factor));
}

// Lower bound tested first, so a reversed range gives its lower end.
inline float limit(float x, float lower, float upper)
{
    if (x < lower)
        return lower;
    return x > upper ? upper : x;
}

std::array<float, CFXDistortion::kTableSize> buildTable()
{
    std::array<float, CFXDistortion::kTableSize> table{};
    for (int32_t i = 0; i < kTableTop; ++i) {
        const float x = float(i) / float(CFXDistortion::kTableSize);
        const float denominator = 159.0f * x + 1.0f + x * x;
        float reciprocal = 1.0f / denominator;
        reciprocal = reciprocal * (2.0f - denominator * reciprocal);
        table[size_t(i)] = 0.28f * (160.0f + x) * x * reciprocal;
    }
    table[kTableTop] = kLastEntry;
    return table;
}

void digital(float* const* input, float* const* output, const CFXDistortion::ShaperBlock& block, int32_t frames)
{
    const float* table = CFXDistortion::getSharedTable();
    const float d = block.level;
    const float y = block.symmetry;
    const float a = std::fabs(y);
    const float c = 1.0f - std::clamp(d / 0.1f, 0.0f, 1.0f);
    for (int channel = 0; channel < 2; ++channel) {
        const float* in = input[channel];
        float* out = output[channel];
        for (int32_t i = 0; i < frames; ++i) {
            const float x = in[i];
            const float scaled = std::clamp(x * float(kTableTop), -float(kTableTop), float(kTableTop));
            // A sample that is not a number takes the table's middle rather than an index
            // outside it.
            const int32_t index = std::isnan(scaled) ? 0 : int32_t(scaled);
            const float t = index < 0 ? -table[-index] : table[index];
            const float h = x + (t - x) * d;
            float o;
            if (y > 0.0f)
                o = x >= 0.0f ? a * x + h : std::clamp(h + 0.25f * a, -1.0f, 0.0f);
            else
                o = x <= 0.0f ? a * x + h : std::clamp(h - 0.25f * a, 0.0f, 1.0f);
            const float blended = h + (x - h) * c;
            out[i] = blended + (o - blended) * a;
        }
    }
}

void clipDist(float* const* input, float* const* output, const CFXDistortion::ShaperBlock& block, int32_t frames)
{
    const double d = block.level;
    const float c = float(1.0 - 0.875 * d);
    const float gain = float((19.0 * d + 1.0) * double(c));
    const float y = block.symmetry;
    const float ac = std::fabs(y) * c;
    for (int channel = 0; channel < 2; ++channel) {
        const float* in = input[channel];
        float* out = output[channel];
        for (int32_t i = 0; i < frames; ++i) {
            const float x = in[i];
            float lower;
            float upper;
            if (y > 0.0f) {
                lower = x >= 0.0f ? -c : ac - c;
                upper = x >= 0.0f ? c + 3.0f * ac : c;
            } else {
                lower = x <= 0.0f ? -c - 3.0f * ac : -c;
                upper = x <= 0.0f ? c : c - ac;
            }
            out[i] = limit(x * gain, lower, upper);
        }
    }
}

void logic(float* const* input, float* const* output, const CFXDistortion::ShaperBlock& block, int32_t frames)
{
    for (int channel = 0; channel < 2; ++channel) {
        const float* in = input[channel];
        float* out = output[channel];
        for (int32_t i = 0; i < frames; ++i)
            out[i] = limit(in[i] * block.drive, block.lowerLimit, block.upperLimit) * block.outputScale;
    }
}

}  // namespace

const float* CFXDistortion::getSharedTable()
{
    // Built by the first caller; concurrent first constructions wait for it.
    static const std::array<float, kTableSize> table = buildTable();
    return table.data();
}

CFXDistortion::CFXDistortion() : ParameterTableEffect(kMix), algorithm_(digital)
{
    getSharedTable();
    Ostra::ParameterProperty* properties[kNumParameters] = {};
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, properties);
    if (properties[kAlgorithm])
        properties[kAlgorithm]->valueToText = algorithmText;
    if (properties[kOversample])
        properties[kOversample]->valueToText = oversamplingText;
    tailLength_ = kTailFrames;
    loadInitialPreset();
    converter_.setMaxBlockSize(kMaxConverterBlock);
    // A factor change in the render then re-lays the converter in the block it has.
    converter_.reserveForOutputRate(float(kFactors[kNumFactors - 1]) * float(kRate));
}

CFXDistortion::~CFXDistortion() = default;

const Ostra::EffectParameterRow* CFXDistortion::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

int32_t CFXDistortion::oversamplingFactor(float value)
{
    return kFactors[std::clamp(listIndex(value), 0, kNumFactors - 1)];
}

CFXDistortion::Algorithm CFXDistortion::getAlgorithm() const
{
    if (algorithm_ == clipDist)
        return kClipDist;
    return algorithm_ == logic ? kLogic : kDigital;
}

// Filter states, converter and shaper values stay as they are.
void CFXDistortion::reset() { resetTail(); }

void CFXDistortion::updateSymmetry()
{
    const float a = std::fabs(shaper_.symmetry);
    shaper_.outputScale = 1.0f + 2.981072f * (1.0f - a);
    float lower = -0.063095726f * (1.0f - a);
    float upper = 0.93690425f * a + 0.063095726f;
    if (shaper_.symmetry < 0.0f) {
        const float mirroredUpper = -lower;
        lower = -upper;
        upper = mirroredUpper;
    }
    shaper_.lowerLimit = lower;
    shaper_.upperLimit = upper;
}

void CFXDistortion::updateCoefficients()
{
    toneCoefficient_ = 1e-12 + toneFrequency_ / (0.5 * rate_);
    clipCoefficient_ = 1e-12 + clipFrequency_ / (0.5 * rate_);
}

void CFXDistortion::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float value = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kLevel:
        shaper_.level = value;
        shaper_.drive = 1.0f + 125.892586f * value * value;
        updateSymmetry();
        break;
    case kPostGain:
        shaper_.postGain = float(std::pow(10.0, 0.05 * double(value)));
        break;
    case kMix:
        shaper_.mix = EffectSkeleton::sendModeMix(isSendMode(), value);
        break;
    case kTone:
        toneFrequency_ = std::max(20.0, double(value));
        updateCoefficients();
        break;
    case kAlgorithm: {
        const int32_t index = listIndex(value);
        algorithm_ = index == kClipDist ? clipDist : index == kLogic ? logic : digital;
        break;
    }
    case kSymmetry:
        shaper_.symmetry = value;
        shaper_.drive = 1.0f + 125.892586f * shaper_.level * shaper_.level;
        updateSymmetry();
        break;
    case kClipFilter:
        clipFrequency_ = std::max(20.0, double(value));
        updateCoefficients();
        break;
    case kOversample: {
        const int32_t factor = oversamplingFactor(value);
        if (factor != factor_) {
            factor_ = factor;
            factorChanged_ = true;
        }
        break;
    }
    default:
        break;
    }
}

void CFXDistortion::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;
    if (factorChanged_) {
        factorChanged_ = false;
        converter_.setOutputRate(float(factor_) * float(kRate));
        converter_.reset();
        updateCoefficients();
    }
    // The converter holds blocks of up to kMaxConverterBlock frames.
    for (int32_t at = 0; at < frames; at += kMaxConverterBlock) {
        const int32_t piece = std::min(frames - at, kMaxConverterBlock);
        float* const in[2] = {inputs[0] + at, inputs[1] + at};
        float* const out[2] = {outputs[0] + at, outputs[1] + at};
        processPiece(in, out, piece);
    }
    trackTail(outputs, frames);
}

void CFXDistortion::processPiece(float* const* inputs, float* const* outputs, int32_t frames)
{
    for (int channel = 0; channel < 2; ++channel) {
        const float* in = inputs[channel];
        float* out = outputs[channel];
        double state = toneState_[channel];
        for (int32_t i = 0; i < frames; ++i) {
            state += (double(in[i]) - state) * toneCoefficient_;
            out[i] = float(double(in[i]) - state);
        }
        toneState_[channel] = state;
    }

    // The dry pair comes back through the converter too, so dry and wet stay aligned.
    float* way[4] = {inputs[0], inputs[1], outputs[0], outputs[1]};
    const int32_t inner = converter_.writeInput(way, frames);
    float** table = converter_.getChannelTable();
    constexpr int32_t kBack = libFX::CSampleRateConverter::kOutputChannelOffset;
    Core::vec_copy(table[0], table[kBack], inner);
    Core::vec_copy(table[1], table[kBack + 1], inner);
    float* const shaperIn[2] = {table[2], table[3]};
    float* const shaperOut[2] = {table[kBack + 2], table[kBack + 3]};
    algorithm_(shaperIn, shaperOut, shaper_, inner);
    converter_.readOutput(way);

    const float wet = std::clamp(shaper_.level / 0.1f, 0.0f, 1.0f) * shaper_.mix;
    const float postGain = shaper_.postGain;
    for (int channel = 0; channel < 2; ++channel) {
        const float* in = inputs[channel];
        float* out = outputs[channel];
        double state = clipState_[channel];
        for (int32_t i = 0; i < frames; ++i) {
            state += (double(out[i]) - state) * clipCoefficient_;
            out[i] = in[i] + (float(state) * postGain - in[i]) * wet;
        }
        clipState_[channel] = state;
    }
}
