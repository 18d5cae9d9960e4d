/*
 * Processes stereo blocks in two passes: the first ticks the modulation LFO once per frame and
 * keeps its final value, the second runs the signal through the engine that the mode selects and
 * blends the result with the dry input. Between the passes updateRate and updateStrength combine
 * that value with the stored knob settings, so they must run after lfoValue_ is written. Parameter
 * changes arrive through applyParameter, which stores them and pushes some straight on to the
 * engines. onNoteGate only leaves a frame number in retriggerFrame_; process picks it up and
 * restarts the modulation LFO and the active mode's LFO at that frame.
 */
#include "source/fx/effects/CFXModMaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/VectorOps.h"
#include "framework/ParameterDisplayText.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Stored states carry these keys; rows 2 and 3 hold the LFO-to-rate and LFO-to-strength
// amounts whatever their keys say.
const Ostra::EffectParameterRow kRows[CFXModMaster::kNumParameters] = {
    {"RingModFreq", "MM Freq.", "MM FRQ", 0.0f, 1.0f, 0.1f, 0.1f, true, 0.0f, 1, 0},
    {"RingModStrth", "MM Strngth", "MM ModStr", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 1},
    {"RingModLFOStrth", "MM LFO->Rate", "MM LFORate", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 2},
    {"RingLFOAmntStr", "MM LFO->Strgth", "MM LFOStr", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 3},
    {"RingModMode", "MM Mode", "MM ModMode", 0.0f, 3.0f, 0.0f, 0.0f, true, 0.0f, 13, 4},
    {"RingModLShape", "MM LFO Shape", "MM LFOShp", 0.0f, 5.0f, 0.0f, 0.0f, true, 0.0f, 13, 5},
    {"RingModLPhase", "MM LFO Phase", "MM LFOPhs", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 6},
    {"RingModLRate", "MM LFO Rate", "MM LFORte", 0.0f, 100.0f, 3.0f, 3.0f, true, 50.0f, 5, 7},
    {"RingModLSync", "MM LFO Sync", "MM LFOSnc", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 8},
    {"RingModLRtgr", "MM LFO Rtgr", "MM LFORtg", 0.0f, 2.0f, 0.0f, 0.0f, false, 0.0f, 13, 9},
    {"RingModMix", "MM Mix", "MM Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 10},
    {"RingModLOffset", "MM LFO Offset", "MM ModLFOOfst", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 11},
};

// "Ramp Up" runs the falling ramp and inverts the result.
constexpr uint32_t kLfoShapeOfShape[6] = {
    DSP::FX::Sine, DSP::FX::Triangle, DSP::FX::SawDown, DSP::FX::SawDown, DSP::FX::SineOctave, DSP::FX::FoldedSine,
};
constexpr int32_t kRampUp = 3;

const char* const kShapeTexts[] = {"Sine", "Tri", "Ramp Down", "Ramp Up", "Dbl Sine", "AbsDblSine", "RandomSqr"};
constexpr int32_t kNumShapeTexts = int32_t(sizeof kShapeTexts / sizeof kShapeTexts[0]);

const char* const kDivisionTexts[8] = {"4/1", "3/1", "2/1", "1/1", "1/2", "1/4", "1/8", "1/16"};
const char* const kDivisionSuffixes[3] = {"", "T", "D"};
// Eight note lengths in three groups: 0..7 plain, 8..15 with "T", 16..23 with "D".
constexpr int32_t kNumDivisions = 24;

// Per-frame step of the auto-panner's on/off glide.
constexpr float kPanGlide = 0.00011f;

void shapeText(float value, char* text, bool /*withUnit*/)
{
    // A negative value or NaN becomes -1 and so ends as an empty text.
    const int32_t index = value >= 0.0f ? int32_t(value) : -1;
    if (index < 0 || index >= kNumShapeTexts)
        text[0] = 0;
    else
        std::snprintf(text, Ostra::kParameterTextCapacity, "%s", kShapeTexts[index]);
}

// A division label while the linked sync property is on, else the rate in Hz.
void rateText(Ostra::ParameterProperty* /*property*/, float value, char* text, bool withUnit, void* userData)
{
    auto* sync = static_cast<Ostra::ParameterProperty*>(userData);
    if (!sync) {
        std::snprintf(text, Ostra::kParameterTextCapacity, "Error");
        return;
    }
    if (sync->getValue() >= 0.5f) {
        // The default rate of 3 selects index 14: 14 % 8 = 6 and 14 / 8 = 1, which reads "1/8T".
        const int32_t k = CFXModMaster::syncIndex(value);
        if (k < 0 || k >= kNumDivisions)
            text[0] = 0;
        else
            std::snprintf(text, Ostra::kParameterTextCapacity, "%s%s", kDivisionTexts[k % 8], kDivisionSuffixes[k / 8]);
        return;
    }
    const char* unit = withUnit ? "Hz" : "";
    // Rates below 1 get a third decimal: 0.25 shows as "0.250Hz", 3 as "3.00Hz".
    std::snprintf(text, Ostra::kParameterTextCapacity, value < 1.0f ? "%0.3f%s" : "%.2f%s", double(value), unit);
}

}  // namespace

CFXModMaster::CFXModMaster() : ParameterTableEffect(kMix)
{
    std::memset(modulation_, 0, sizeof modulation_);
    ringMod_.setSampleRate(44100.0f);
    ringMod_.setParameter(DSP::FX::CFXRingMod::kRate, 2000.0f);
    ringMod_.setParameter(DSP::FX::CFXRingMod::kDepth, 1.0f);
    panLfo_.setShape(DSP::FX::Sine);
    vibrato_.setParameter(DSP::FX::CVibrato::kDepth, 1.0f);
    vibrato_.reset();

    for (int32_t i = 0; i < kNumParameters; ++i) {
        Ostra::ParameterProperty* property = propertyManager_.getProperty(kRows[i]);
        if (!property)
            continue;
        if (i == kShape)
            property->valueToText = shapeText;
        if (i == kLfoRate) {
            rateProperty_ = property;
            property->valueToTextEx = rateText;
        }
        if (i == kLfoSync)
            syncProperty_ = property;
        property->addListener(this, true);
    }
    // The sync row follows the rate row, so its property is known only after the loop; rateText
    // needs this link to choose between division and Hz.
    if (rateProperty_)
        rateProperty_->userData = syncProperty_;
    loadInitialPreset();
}

CFXModMaster::~CFXModMaster() = default;

// Bends 0..100 onto 0..23 so that low rates get most of the steps: 3 gives 1.53 / 2.5 * 23 =
// 14.08, thus 14, and 100 gives exactly 23. The negated comparison also sends NaN to 0.
int32_t CFXModMaster::syncIndex(float rateHz)
{
    const float y = rateHz / 100.0f;
    const float k = 51.0f * y / (50.0f * y + 1.0f) * 23.0f;
    if (!(k >= 0.0f))
        return 0;
    return k >= float(kNumDivisions) ? kNumDivisions : int32_t(k);
}

void CFXModMaster::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;

    // The modulation works at block rate: the LFO runs every frame, its last value counts.
    const int32_t retrigger = retriggerFrame_;
    // Counts on a copy, because the second loop still needs the original frame number. A restart
    // beyond this block carries over: frame 700 in a block of 512 leaves 188 for the next one.
    int32_t counter = retrigger;
    float m = lfoValue_;
    for (int32_t i = 0; i < frames; ++i, --counter) {
        if (counter == 0)
            modLfo_.reset();
        m = 0.9f * (float(modLfo_.tick()) * offsetScale_ + offsetHalf_);
    }
    // Once passed, the counter stays below 0 until the next note sets it.
    retriggerFrame_ = std::max(counter, -1);
    if (shape_ == kRampUp)
        m = -m;
    lfoValue_ = m;
    // The ticks for this block are done, so a new tempo takes effect from the next block. Without
    // a transport the last tempo stays.
    if (transport)
        modLfo_.setTempo(double(transport->tempo));
    updateRate();
    updateStrength();

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    for (int32_t i = 0; i < frames; ++i) {
        // Same frame at which the first loop restarted the modulation LFO; -1 never matches.
        if (i == retrigger)
            restartModeLfo();
        switch (mode_) {
        case kRingMod:
            ringMod_.processStereo(inL[i], inR[i], outL[i], outR[i]);
            break;
        case kAutoPan: {
            // Fades the panning in or out instead of switching it; the tiny constant keeps the
            // glide from settling into denormals.
            panLevel_ += (panTarget_ - panLevel_) * kPanGlide + 1e-19f;
            // t is the pan position, 0.5 being the centre, where both gains are 1. Off centre only
            // the far side drops: t = 0.75 gives left 0.5 and right 1.5, clamped to 1.
            const float t = 0.5f + 0.5f * float(panLfo_.tick()) * (panLevel_ * panStrength_);
            outL[i] = inL[i] * std::clamp(2.0f * (1.0f - t), 0.0f, 1.0f);
            outR[i] = inR[i] * std::clamp(2.0f * t, 0.0f, 1.0f);
            break;
        }
        case kFreqMod:
            vibrato_.processStereoSample(inL[i], inR[i], outL[i], outR[i]);
            break;
        default:
            vibrato_.processStereoSampleWide(inL[i], inR[i], outL[i], outR[i]);
            break;
        }
        outL[i] = inL[i] + (outL[i] - inL[i]) * mix_;
        outR[i] = inR[i] + (outR[i] - inR[i]) * mix_;
    }
    EffectSkeleton::countSilentFrames(tailCounter_, outputs, frames);
}

// Restarts the LFO inside the active engine, apart from modLfo_; the default case serves both
// vibrato modes.
void CFXModMaster::restartModeLfo()
{
    switch (mode_) {
    case kRingMod: ringMod_.retriggerLfo(); break;
    case kAutoPan: panLfo_.reset(); break;
    default: vibrato_.retriggerLfos(); break;
    }
}

void CFXModMaster::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    ringMod_.setSampleRate(rate);
    vibrato_.setSampleRate(rate);
    modLfo_.setSampleRate(double(rate));
    panLfo_.setSampleRate(double(rate));
}

void CFXModMaster::reset()
{
    ringMod_.reset();
    vibrato_.reset();
    modLfo_.reset();
    heldNotes_ = 0;
    // Jumps to the target so that no leftover pan fade is heard after a reset.
    panLevel_ = panTarget_;
}

void CFXModMaster::onNoteGate(bool on, int32_t /*key*/, float /*velocity*/, uint64_t /*sourceMask*/,
                              int32_t frameOffset)
{
    if (!on) {
        // A surplus note-off must not push the count below 0, or the next note would no longer
        // count as the first.
        heldNotes_ = std::max(heldNotes_ - 1, 0);
        return;
    }
    const bool firstNote = heldNotes_ == 0;
    ++heldNotes_;
    // A later note replaces a restart that is still pending.
    if ((retriggerMode_ == kFirstNote && firstNote) || retriggerMode_ == kAllNotes)
        retriggerFrame_ = std::max(frameOffset, 0);
}

// Maps the modulated frequency to the active engine's rate. The LFO value is shifted to be
// positive, so it only raises the frequency control, and the sum is clamped before cubing, which
// gives low settings finer resolution: 0.5 becomes 0.125, a rate of 2000.01 for the ring modulator
// and 12.51 for the panner.
void CFXModMaster::updateRate()
{
    float r = std::clamp(frequency_ + (lfoValue_ * 0.5f + 0.5f) * lfoToRate_, 0.0f, 1.0f);
    r = r * r * r;
    switch (mode_) {
    case kRingMod:
        ringMod_.setParameter(DSP::FX::CFXRingMod::kRate, 16000.0f * r + 0.01f);
        break;
    case kAutoPan: {
        const float h = 100.0f * r + 0.01f;
        // The threshold corresponds to a control position of 0.01 before cubing; at or below it
        // the panning glides to off rather than standing still at some off-centre position.
        panTarget_ = h > 0.0101f ? 1.0f : 0.0f;
        panLfo_.setRate(double(h));
        break;
    }
    default:
        vibrato_.setParameter(DSP::FX::CVibrato::kRate, 16000.0f * r + 0.01f);
        break;
    }
}

// Same upward push as in updateRate, but linear. Only the active engine is set, so after a mode
// change the new one gets its depth from the next process call.
void CFXModMaster::updateStrength()
{
    const float d = std::clamp(strength_ + (lfoValue_ * 0.5f + 0.5f) * lfoToStrength_, 0.0f, 1.0f);
    switch (mode_) {
    case kRingMod: ringMod_.setParameter(DSP::FX::CFXRingMod::kDepth, d); break;
    case kAutoPan: panStrength_ = d; break;
    default: vibrato_.setParameter(DSP::FX::CVibrato::kDepth, d); break;
    }
}

void CFXModMaster::applyLfoRate()
{
    if (synced_) {
        // Mode 0 means free running, so the divisions start at 1: index 14 is passed as 15.
        modLfo_.setSyncMode(uint32_t(syncIndex(lfoRate_) + 1));
    } else {
        modLfo_.setSyncMode(0);
        modLfo_.setRate(double(lfoRate_));
    }
}

void CFXModMaster::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float v = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kFrequency:
        frequency_ = v;
        updateRate();
        break;
    case kStrength:
        strength_ = v;
        updateStrength();
        break;
    case kLfoToRate:
        lfoToRate_ = v;
        // Only stored, as is the strength amount below; the next block's updates pick both up.
        break;
    case kLfoToStrength:
        lfoToStrength_ = v;
        break;
    case kMode:
        mode_ = std::clamp(int32_t(v), int32_t(kRingMod), int32_t(kFreqModWide));
        updateRate();
        vibrato_.retriggerLfos();
        break;
    case kShape:
        // The small addition keeps a value just under a whole number from truncating to the shape
        // below: 2.99 becomes 3.01 and selects 3.
        shape_ = std::clamp(int32_t(v + 0.02f), 0, 5);
        modLfo_.setShape(kLfoShapeOfShape[shape_]);
        break;
    case kLfoPhase:
        modLfo_.setPhase(double(v));
        break;
    case kLfoRate:
        lfoRate_ = v;
        applyLfoRate();
        break;
    case kLfoSync:
        synced_ = v > 0.5f;
        applyLfoRate();
        // The rate's text depends on sync: its displays redraw.
        if (rateProperty_ && rateProperty_->notify)
            rateProperty_->notifyChange();
        break;
    case kRetrigger:
        retriggerMode_ = v <= 0.5f ? kFreeRun : (v <= 1.5f ? kFirstNote : kAllNotes);
        break;
    case kMix:
        mix_ = EffectSkeleton::sendModeMix(isSendMode(), v);
        break;
    case kLfoOffset: {
        // Narrows the swing as the centre moves, so the sum stays within -1..1 for an LFO in that
        // range. At offset 1 the scale is 0.1 and the centre 0.45, giving 0.35..0.55.
        const float a = 0.9f * v;
        offsetHalf_ = 0.5f * a;
        offsetScale_ = 1.0f - std::fabs(a);
        break;
    }
    default:
        break;
    }
}
