/*
 * Sweeps a chain of first-order all-pass stages per channel with a pair of LFOs, then mixes the
 * result with the dry input and applies a gliding gain. PhaserChannel does the filtering;
 * CFXPhaser hands both channels the same settings and lets each tick its own LFO from pair_. In
 * every frame both channels must have run before pair_.endFrame. Block start, tempo sync and part
 * of the parameters are handled by the base class, which reaches back in through onLfoRestart and
 * onLfoRate.
 */
#include "source/fx/effects/CFXPhaser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
#include "source/fx/DegreesValueText.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// The depth row's value and default lie above its range; the property holds both at 1.
const Ostra::EffectParameterRow kRows[CFXPhaser::kNumParameters] = {
    {"PhaserSpeed", "Phaser Time", "PhaserTime", 0.01f, 10.0f, 0.2f, 0.2f, true, 10.0f, 5, 0},
    {"PhaserDepth", "Phaser Depth", "PhaserDepth", 0.0f, 1.0f, 3.0f, 2.0f, true, 0.0f, 1, 1},
    {"PhaserStages", "Phaser Stages", "PhaserMStg", 1.0f, 12.0f, 4.0f, 4.0f, true, 0.0f, 13, 2},
    {"PhaserSpread", "FPhaser Spread", "PhaserSprd", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 3},
    {"PhaserFeedback", "Phaser Feedback", "PhaserFB", -1.0f, 1.0f, 0.25f, 0.25f, true, 0.0f, 1, 4},
    {"PhaserMix", "Phaser Mix", "PhaserMIX", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 5},
    {"PhaserMin", "Phaser Low", "PhaserLow", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 6},
    {"PhaserMax", "Phaser High", "PhaserHigh", 0.0f, 1.0f, 0.9f, 0.9f, true, 0.0f, 1, 7},
    {"PhaserGain", "Phaser Gain", "PhaserGn", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 3, 8},
    {"PhaserOffset", "Phaser Offset", "PhaserOfst", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 9},
    {"PhaserSync", "Phaser Sync", "PhaserSync", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 8, 10},
    {"PhaserPhase", "Phaser Phase", "PhaserPhase", -180.0f, 180.0f, 0.0f, 0.0f, true, 0.0f, 15, 11},
    {"PhaserSpeedSnc", "Phaser Time Synced", "PhaserTimeS", 0.0f, 29.0f, 4.0f, 4.0f, true, 1.0f, 13, 12},
};

// Share of the remaining distance covered per frame: a gain step from 1 to 2 starts with 0.005 and
// needs about 200 frames for 63 percent.
constexpr float kGainGlide = 0.005f;
constexpr float kTiny = 1e-19f;

}  // namespace

// Feeds the previous output back into the input, so each call depends on the one before and must
// come once per frame. The LFO ticks on every call, but the costly exponentials run only once per
// kUpdateInterval calls, the coefficient being held in between.
float PhaserChannel::sample(float x)
{
    float v = x + lastOutput * feedback;
    const float l = float(lfo->tick());
    if (++updateCounter >= kUpdateInterval) {
        updateCounter = 0;
        // Brings the LFO into 0..1 with a margin: at offset 0 and scale 1 a swing of -1..1 gives
        // 0.05..0.95.
        const float p = ((l * scale + offset) * 0.9f + 1.0f) * 0.5f;
        // Exponential bend that keeps the ends fixed, 0 to 0 and 1 to 1; curve must not be 0,
        // which would give 0 / 0.
        const float shape = (std::exp(p * curve) - 1.0f) / (std::exp(curve) - 1.0f);
        const float d = std::clamp(depth * 255.0f, 1.0f, 255.0f);
        // The sweep starts at high and moves towards low. With low 0, high 0.9 and depth 0.99, a
        // shape of 1 gives 0.9 * 0.01 = 0.009. Low above high simply reverses the direction.
        coefficient = low + (high - low) * (1.0f - shape * d / 255.0f);
    }
    const float c = coefficient;
    const int32_t n = std::clamp(stages, 0, kMaxStages);
    for (int32_t k = 0; k < n; ++k) {
        // One all-pass stage with a single state: it shifts phase but leaves the level alone, so
        // the notches appear only once the dry signal is mixed in.
        const float w = v + c * states[k];
        const float y = states[k] - c * w;
        states[k] = w;
        v = y;
    }
    lastOutput = v;
    return v;
}

void PhaserChannel::reset()
{
    std::memset(states, 0, sizeof states);
    updateCounter = 0;
    // With 0 each stage is a plain one-sample delay until the counter first reaches
    // kUpdateInterval.
    coefficient = 0.0f;
    lastOutput = 0.0f;
    if (lfo)
        lfo->reset();
}

CFXPhaser::CFXPhaser() : SyncedLfoEffect(kMix, {kSpeed, kSyncedSpeed, kSpread}, {kSync, kPhase}, true, true)
{
    pair_.setShape(DSP::FX::Triangle);
    // The channels borrow the LFOs that pair_ owns. They are linked before the resets below, which
    // restart the LFOs too.
    left_.lfo = &pair_.firstLfo();
    right_.lfo = pair_.secondLfo();
    left_.reset();
    right_.reset();
    std::memset(modulation_, 0, sizeof modulation_);
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    if (Ostra::ParameterProperty* depth = getProperty(kDepth))
        depth->setDefault(depth->getDefault());
    loadInitialPreset();
    if (Ostra::ParameterProperty* division = getProperty(kSyncedSpeed))
        division->valueToText = SyncedLfoPair::divisionValueText;
}

CFXPhaser::~CFXPhaser() = default;

const Ostra::EffectParameterRow* CFXPhaser::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

void CFXPhaser::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (startBlock(inputs, outputs, transport, frames))
        return;
    sweepFrames(inputs, outputs, frames, [&](float l, float r, float& outLeft, float& outRight) {
        gain_ += (gainTarget_ - gain_) * kGainGlide + kTiny;
        const float yL = left_.sample(l);
        const float yR = right_.sample(r);
        pair_.endFrame();
        outLeft = (l + (yL - l) * mix_) * gain_;
        outRight = (r + (yR - r) * mix_) * gain_;
        // Hands back the wet pair, before mix and gain.
        return StereoSample{yL, yR};
    });
}

void CFXPhaser::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    left_.sampleRate = rate;
    right_.sampleRate = rate;
    pair_.setSampleRate(rate);
    left_.reset();
    right_.reset();
    // Set after the base call so that this fixed length is the one that stays, whatever the rate.
    tailLength_ = 100;
}

void CFXPhaser::reset()
{
    left_.reset();
    right_.reset();
    tailCounter_ = 0;
    tailState_[0] = tailState_[1] = 0.0f;
    // Ends any gain glide at once.
    gain_ = gainTarget_;
}

void CFXPhaser::setChunk(const void* data, int32_t size)
{
    // Must come first; done after loading, it would wipe the sync and phase values just read.
    resetSyncAndPhase();
    CInsertFX::setChunk(data, size);
}

void CFXPhaser::onLfoRestart()
{
    // Clears the filter states and the feedback along with the LFO phase, so both channels start
    // from silence.
    left_.reset();
    right_.reset();
}

void CFXPhaser::onLfoRate(float hz)
{
    left_.rate = hz;
    right_.rate = hz;
}

void CFXPhaser::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float v = modulatedValue(property, modulation_[id]);
    if (id == kPhase)
        property->valueToText = degreesValueText;
    // Sync, phase and the synced speed have no case below.
    if (applySweepParameter(id, v))
        return;
    switch (id) {
    case kSpeed:
        pair_.setFreeRate(v);
        break;
    case kDepth:
        left_.depth = right_.depth = 0.99f * v;
        break;
    case kStages:
        // The control counts pairs of stages: 4 gives 8 stages.
        left_.stages = right_.stages = std::clamp(2 * int32_t(v), 2, PhaserChannel::kMaxStages);
        break;
    case kSpread:
        pair_.setSpread(v);
        break;
    case kFeedback:
        // Kept below 1 because the all-pass chain has unit gain, so a full feedback of 1 would
        // never decay.
        left_.feedback = right_.feedback = 0.98f * v;
        break;
    case kMix:
        mix_ = EffectSkeleton::sendModeMix(isSendMode(), v);
        break;
    case kLow:
        left_.low = right_.low = v;
        break;
    case kHigh:
        left_.high = right_.high = v;
        break;
    case kGain:
        gainTarget_ = v;
        break;
    case kOffset:
        // Same trade as scale against centre: at v = 1 the LFO covers 0.45 plus or minus 0.1.
        left_.offset = right_.offset = 0.45f * v;
        left_.scale = right_.scale = 1.0f - std::fabs(0.9f * v);
        break;
    default:
        break;
    }
}
