/*
 * Delays each channel by a swept, interpolated distance and mixes the delayed signal back in with
 * feedback. Property changes reach applyParameter, which stores plain members that process then
 * reads frame by frame. For each frame one LFO value becomes two read distances, and each line is
 * read before it is written. The lines, the LFO pair and the gliding mix carry over from block to
 * block until reset restarts them. Loading a chunk passes its keys through the converter, so
 * records under old names reach the current properties.
 */
#include "source/fx/effects/CFXFlanger.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/VectorOps.h"
#include "source/fx/DegreesValueText.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// The rows stand in the order of the Parameter enum: the constructor compares the row index with
// kPhase, and getParameterRow uses the index directly.
const Ostra::EffectParameterRow kRows[CFXFlanger::kNumParameters] = {
    {"FlangerTime", "Flanger Time", "Flgr Time", 0.01f, 50.0f, 2.5f, 2.5f, true, 10.0f, 0, 0},
    {"FlangerFeedback", "Flanger Feedback", "Flgr Fbk", -0.95f, 0.95f, 0.0f, 0.0f, true, 0.0f, 1, 1},
    {"FlangerLFOSpeed!", "Flanger LFO Speed", "LFO Speed", 0.0001f, 10.0f, 0.2f, 0.2f, true, 10.0f, 5, 2},
    {"FlangerLFODepth!", "Flanger LFO Depth", "LFO Depth", 0.0f, 0.96f, 0.96f, 0.96f, true, 0.0f, 1, 3},
    {"FlangerSpread!", "Flanger Stereo Sprd", "StereoSprd", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 4},
    {"FlangerMIX!", "Flanger Mix", "Flgr MIX", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 5},
    {"FlangerPhaseFB", "Flanger PhaseFeedback", "Phase FB", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 6},
    {"FlangerPhaseOutput", "Flanger Phase Output", "Phase Outp", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 7},
    {"FlangerGain", "Flanger Phase Output", "Output", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 3, 8},
    {"FlangerSync", "Flanger Sync", "Sync", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 8, 9},
    {"FlangerPhase", "Flanger Phase", "Phase", -180.0f, 180.0f, 0.0f, 0.0f, true, 0.0f, 15, 10},
    {"FlangerLFOSpeedSnc", "Flanger LFO Speed Synced", "LFO SpdScd", 0.0f, 29.0f, 4.0f, 4.0f, true, 1.0f, 13, 11},
};

// Old-scheme keys (pad %i, effect %i) and the current keys their records land in.
constexpr const char* kKeyMap[12][2] = {
    {"#FX#kPad%iFX%iFlangerTime", "#FX#kPad%iFX%iFlangerTime"},
    {"#FX#kPad%iFX%iFlangerFeedback", "#FX#kPad%iFX%iFlangerFeedback"},
    {"#FX#kPad%iFX%iFlangerSpread", "#FX#kPad%iFX%iFlangerMIX!"},
    {"#FX#kPad%iFX%iFlangerMIX", "#FX#kPad%iFX%iFlangerLFOSpeed!"},
    {"#FX#kPad%iFX%iFlangerLFOSpeed", "#FX#kPad%iFX%iFlangerLFODepth!"},
    {"#FX#kPad%iFX%iFlangerLFODepth", "#FX#kPad%iFX%iFlangerSpread!"},
    {"#FX#kPad%iFX%iFlangerPhaseFB", "#FX#kPad%iFX%iFlangerPhaseFB"},
    {"#FX#kPad%iFX%iFlangerPhaseOutput", "#FX#kPad%iFX%iFlangerPhaseOutput"},
    {"#FX#kPad%iFX%iFlangerGain", "#FX#kPad%iFX%iFlangerGain"},
    {"#FX#kPad%iFX%iFlangerSync", "#FX#kPad%iFX%iFlangerSync"},
    {"#FX#kPad%iFX%iFlangerPhase", "#FX#kPad%iFX%iFlangerPhase"},
    {"#FX#kPad%iFX%iFlangerLFOSpeedSnc", "#FX#kPad%iFX%iFlangerLFOSpeedSnc"},
};

// Share of the remaining distance to the target covered per frame. After 200 frames 0.995^200,
// about 37 percent of a jump, is still to go.
constexpr float kMixGlide = 0.005f;
// With a target of 0 the mix settles near 1e-19 / 0.005 = 2e-17 rather than decaying into denormal
// numbers, which are slow on many processors.
constexpr float kTiny = 1e-19f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Delay line

flanger_delay::flanger_delay()
{
    // The trailing parentheses zero the block, so a new line reads as silence. Index 0 of samples
    // lies behind the first spare floats.
    block = new float[size_t(kLength + 2 * kSpare)]();
    samples = block + kSpare;
}

flanger_delay::~flanger_delay()
{
    // samples points into the same allocation, so block alone is deleted.
    delete[] block;
    block = samples = nullptr;
}

// writePosition is the next slot to fill, so a distance of 1 is the newest sample. With
// writePosition 10 and d 2.25, p is 7.75: slot 7 is the base, f is 0.75, and slots 6, 7, 8 and 9
// feed the curve.
float flanger_delay::read(double d) const
{
    const int32_t n = length;
    double p = double(writePosition) - d;
    // One wrap is enough because distances stops at kMaxDistance, half the length of the ring.
    if (p < 0.0)
        p += n;
    // The clamp keeps the base index inside the ring even if p rounds up to n.
    const int32_t i = std::clamp(int32_t(p), 0, n - 1);
    const float f = float(p - double(i));
    const int32_t i1 = i + 1 >= n ? i + 1 - n : i + 1;
    const int32_t i2 = i + 2 >= n ? i + 2 - n : i + 2;
    const int32_t im = i == 0 ? n - 1 : i - 1;
    const float a = samples[im];
    const float c = samples[i];
    const float e = samples[i1];
    const float g = samples[i2];
    // The curve passes through c at f = 0 and through e at f = 1, with slopes taken from the
    // neighbours on either side, so it has no step when the distance crosses a whole frame.
    return c + f * (0.5f * (e - a) + f * (a - 2.5f * c + 2.0f * e - 0.5f * g + f * (1.5f * (c - e) + 0.5f * (g - a))));
}

void flanger_delay::write(float x)
{
    // The small offset keeps a decaying feedback loop from running into denormal numbers.
    samples[writePosition] = float(double(x) + 1e-19);
    writePosition = writePosition + 1 < length ? writePosition + 1 : 0;
}

void flanger_delay::clear()
{
    // Starts from block, not samples, so that the spare floats on both sides are zeroed too.
    std::memset(block, 0, sizeof(float) * size_t(kLength + 2 * kSpare));
    writePosition = 0;
}

// ---------------------------------------------------------------------------------------------
// Key converter

const char* CFXFlanger::CFlangerFXPPIDConverter::convertName(const char* recordKey)
{
    // A null key or one outside the "#" scheme goes back as it is, without the base converter.
    if (!recordKey || recordKey[0] != '#')
        return recordKey;
    // Pad and effect numbers are normalised to 1 and 0, so one map serves every slot.
    // "#FX#kPad3FX2FlangerMIX" becomes "#FX#kPad1FX0FlangerMIX", which the map turns into
    // "#FX#kPad1FX0FlangerLFOSpeed!".
    std::snprintf(buffer_, sizeof buffer_, "#FX#kPad%i", 1);
    // The effect's "FX" comes after the leading "#FX#".
    const char* fx = std::strlen(recordKey) > 3 ? std::strstr(recordKey + 3, "FX") : nullptr;
    // A key with no effect part yields an empty string, not null.
    if (!fx) {
        buffer_[0] = 0;
        return buffer_;
    }
    const char* rest = fx + 2;
    int32_t number = 0;
    int32_t digits = 0;
    while (digits < 2 && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
        number = number * 10 + (rest[digits] - '0');
        ++digits;
    }
    // A number of three or more digits still skips two, as older keys were written; a key that
    // ends at "FX" skips nothing.
    rest += digits;
    const size_t used = std::strlen(buffer_);
    std::snprintf(buffer_ + used, sizeof buffer_ - used, "FX0%s", rest);
    char oldKey[sizeof buffer_];
    // Only whole keys match. A current name such as "FlangerMIX!" differs from the old one by its
    // "!", finds no pair and goes on in its normalised form.
    for (const auto& pair : kKeyMap) {
        std::snprintf(oldKey, sizeof oldKey, pair[0], 1, 0);
        if (std::strcmp(buffer_, oldKey) == 0) {
            std::snprintf(buffer_, sizeof buffer_, pair[1], 1, 0);
            break;
        }
    }
    return CInserFXPPIDConverter::convertName(buffer_);
}

// ---------------------------------------------------------------------------------------------
// Effect

CFXFlanger::CFXFlanger() : SyncedLfoEffect(kMix, {kLfoSpeed, kSyncedSpeed, kSpread}, {kSync, kPhase}, false, false)
{
    // Cleared before the listeners are added, because applyParameter reads a modulation entry for
    // each parameter.
    std::memset(modulation_, 0, sizeof modulation_);
    left_ = new flanger_delay;
    right_ = new flanger_delay;
    pair_.setShape(DSP::FX::Sine);
    for (int32_t i = 0; i < kNumParameters; ++i) {
        Ostra::ParameterProperty* property = propertyManager_.getProperty(kRows[i]);
        if (!property)
            continue;
        if (i == kPhase)
            property->valueToText = degreesValueText;
        property->addListener(this, true);
    }
    tailLength_ = 100;
    loadInitialPreset();
    if (Ostra::ParameterProperty* division = getProperty(kSyncedSpeed))
        division->valueToText = SyncedLfoPair::divisionValueText;
}

CFXFlanger::~CFXFlanger()
{
    delete left_;
    delete right_;
    left_ = right_ = nullptr;
}

const Ostra::EffectParameterRow* CFXFlanger::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

// The delay in milliseconds as frames: 12.5 ms at 44,100 Hz gives 551.25. The lower limit of 1 is
// the shortest distance the line accepts.
float CFXFlanger::baseFrames()
{
    return std::clamp(float(double(getSampleRate()) * 0.001 * delay_), 1.0f, kMaxDistance);
}

void CFXFlanger::distances(float lfo, float* left, float* right)
{
    const float v = baseFrames();
    const float m = lfo * depth_;
    const float dL = std::clamp(v * m + v, 1.0f, kMaxDistance);
    const float dR = std::clamp((v - m * v) * spread_ + dL * (1.0f - spread_), 1.0f, kMaxDistance);
    *left = dL;
    *right = dR;
}

void CFXFlanger::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (startBlock(inputs, outputs, transport, frames))
        return;
    DSP::FX::CLfo& lfo = pair_.firstLfo();
    const float wetSign = invertOutput_ ? -1.0f : 1.0f;
    // This switch turns the feedback sign of the right channel only, whereas the output switch
    // turns the wet sign of both.
    const float feedbackR = invertFeedback_ ? -feedback_ : feedback_;
    sweepFrames(inputs, outputs, frames, [&](float x, float y, float& outLeft, float& outRight) {
        const float l = float(lfo.tick());
        mix_ += (mixTarget_ - mix_) * kMixGlide + kTiny;
        // Both gains are 1 at a mix of 0.5, and each half of the range fades one of them: 0.25
        // gives dry 1 and wet 0.5, 0.75 gives dry 0.5 and wet 1.
        const float dry = std::clamp(2.0f * (1.0f - mix_), 0.0f, 1.0f);
        const float wet = std::clamp(2.0f * mix_, 0.0f, 1.0f) * wetSign;
        pair_.endFrame();
        float dL = 1.0f;
        float dR = 1.0f;
        distances(l, &dL, &dR);
        // Reading comes before writing, so a distance of 1 means the previous frame, and the
        // feedback needs this value for the sample it stores.
        const float yL = left_->read(double(dL));
        left_->write(x + feedback_ * yL);
        const float yR = right_->read(double(dR));
        right_->write(y + feedbackR * yR);
        outLeft = gain_ * (dry * x + wet * yL);
        outRight = gain_ * (dry * y + wet * yR);
        return StereoSample{yL, yR};
    });
}

void CFXFlanger::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    pair_.setSampleRate(rate);
    tailLength_ = 100;
}

void CFXFlanger::reset()
{
    // The mix jumps to its target, so no glide is heard after a restart.
    mix_ = mixTarget_;
    pair_.firstLfo().reset();
    left_->clear();
    right_->clear();
}

void CFXFlanger::setChunk(const void* data, int32_t size)
{
    resetSyncAndPhase();
    // Listeners stay quiet while the defaults and then the chunk are written. A property without a
    // record in the chunk keeps its default.
    propertyManager_.muteNotifications();
    const int32_t count = propertyManager_.getNumProperties();
    for (int32_t i = 0; i < count; ++i) {
        Ostra::ParameterProperty* property = propertyManager_.getPropertyAt(i);
        // A preset file keeps the values of the hidden "_" properties.
        if (isBusy() && property->getInternalNameText()[0] == '_')
            continue;
        property->resetToDefault();
    }
    CFlangerFXPPIDConverter converter(&propertyManager_);
    propertyManager_.setChunk(data, size, &converter);
    propertyManager_.unmuteAndNotify();
    // Comes after the notifications, since it copies the mix target they set.
    reset();
}

void CFXFlanger::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float v = modulatedValue(property, modulation_[id]);
    // A true result means the base class has dealt with the parameter, and the switch sees the
    // rest.
    if (applySweepParameter(id, v))
        return;
    switch (id) {
    case kTime:
        // The property counts from a floor of 10 ms: its default of 2.5 is a delay of 12.5 ms, and
        // its range reaches from 10.01 to 60 ms.
        delay_ = 10.0 + double(v);
        break;
    case kFeedback:
        feedback_ = v;
        break;
    case kLfoSpeed:
        pair_.setFreeRate(v);
        break;
    case kLfoDepth:
        depth_ = v;
        break;
    case kSpread:
        spread_ = v;
        pair_.setSpread(v);
        break;
    case kMix:
        if (isSendMode())
            mix_ = mixTarget_ = 1.0f;
        else
            mixTarget_ = v;
        break;
    case kInvertFeedback:
        invertFeedback_ = v != 0.0f;
        break;
    case kInvertOutput:
        invertOutput_ = v != 0.0f;
        break;
    case kGain:
        gain_ = v;
        break;
    default:
        break;
    }
}
