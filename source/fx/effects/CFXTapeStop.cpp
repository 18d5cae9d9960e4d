/*
 * Imitates a tape machine that slows to a halt and spins up again. The input is continually
 * recorded into a ring, and during a ramp a reading position moves through it at a speed derived
 * from stopAmount_, which runs from 0 (running) to 1 (stopped). Parameter changes are converted to
 * per-sample steps in atomics, and process copies these once per block. A Stop change is merely
 * requested by parameterChanged and takes effect at the start of a later block, where a short
 * capture of the old reading position hides the jump. The output filter runs last, on idle blocks
 * too.
 */
#include "source/fx/effects/CFXTapeStop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
#include "source/fx/CParameterProperty.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// The keys carry a literal "%i" for the pad and slot; they are names, never formats.
// Unit codes: 8 on/off, 0 ms, 1 %.
const Ostra::EffectParameterRow* parameterRows()
{
    // The constructor indexes this table by parameter id and the last field repeats that index, so
    // a row can't be moved or inserted without renumbering both.
    static const Ostra::EffectParameterRow rows[CFXTapeStop::kNumParameters] = {
        {"#FX#kPad%iFX%i_Stop", "STOP", "STOP", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 8, 0},
        {"#FX#kPad%iFX%i_P.DWNLength", "Power Down Length", "P.down Length", 5.0f, 5000.0f, 150.0f, 150.0f, true,
         20.0f, 0, 1},
        {"#FX#kPad%iFX%i_P.DWNCurve", "Power Down Curve", "P.down Curve", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 2},
        {"#FX#kPad%iFX%i_Range", "Range", "Range", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 3},
        {"#FX#kPad%iFX%i_VolMod", "Volume Modifier", "VolumeMod", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 4},
        {"#FX#kPad%iFX%i_P.UPLength", "Power Up Length", "P.up Length", 0.0f, 5000.0f, 1.0f, 1.0f, true, 20.0f, 0,
         5},
        {"#FX#kPad%iFX%i_P.UPCurve", "Power Up Curve", "P.up Curve", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 6},
        {"#FX#kPad%iFX%i_FilterAmnt", "Filter Amount", "FilterAmnt", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 7},
        {"#FX#kPad%iFX%i_StepSize", "Step Size", "Step Size", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 8},
    };
    return rows;
}

constexpr double kFadeOutMs = 10.0;
// The filter coefficients were tuned at this rate.
constexpr float kFilterReferenceRate = 44100.0f;

// Chosen once per block from stopFlag_, stopAmount_ and fadeIn_; it also tells the output filter
// which way its envelope moves.
enum BlockMode { kIdle = 0, kStopping = 1, kStarting = 2 };

inline int32_t wrapIndex(int32_t index, int32_t length) { return index >= length ? index % length : index; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CFXTapeStop::CFXTapeStop()
{
    const Ostra::EffectParameterRow* rows = parameterRows();
    for (int32_t id = 0; id < kNumParameters; ++id) {
        Ostra::ParameterProperty* property;
        // The two lengths need their own text conversion, so the effect allocates these properties
        // itself and must delete them; the others are obtained from the manager.
        if (id == kPowerDownLength || id == kPowerUpLength) {
            auto* length = new CParameterProperty;
            length->setup(rows[id]);
            length->owner = this;
            length->valueToTextEx = formatTimeOrDivision;
            length->userData = this;
            propertyManager_.addProperty(length);
            lengthProperties_[id == kPowerDownLength ? 0 : 1] = length;
            property = length;
        } else {
            property = propertyManager_.getProperty(rows[id]);
        }
        properties_[id] = property;
        property->addListener(this, true);
    }
    // recomputeRampValues reads these two and recomputeQuantiser returns early while
    // stepSizeProperty_ is null, so all three are in place before the preset is loaded.
    fadeInTimeMs_ = 10.0f;
    crossfadeFactor_ = 1.0f;
    stepSizeProperty_ = propertyManager_.findPropertyById(kStepSize);
    loadInitialPreset();
    stopAmount_ = 0.0;
    filterEnvelope_ = 0.0;
    counter_ = 0;
    stopFlag_ = false;
    gain_ = 1.0;
}

CFXTapeStop::~CFXTapeStop()
{
    // The order matters: properties_ also points at the two length properties, so the listeners
    // are removed while those objects still exist. The manager then lets go of the lengths before
    // they are deleted.
    for (Ostra::ParameterProperty* property : properties_)
        if (property)
            property->removeListener(this);
    if (editor_)
        editor_->forget();
    for (CParameterProperty*& length : lengthProperties_) {
        propertyManager_.removeProperty(length);
        delete length;
        length = nullptr;
    }
    freeRing();
}

void CFXTapeStop::freeRing()
{
    // ring_ points kRingSpare samples into ringStorage_, so the storage pointer is the one to
    // free. The null ring_ left behind makes process pass its input through.
    for (int channel = 0; channel < 2; ++channel) {
        Core::vec_free(ringStorage_[channel]);
        ringStorage_[channel] = nullptr;
        ring_[channel] = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Operations of the effect base

void CFXTapeStop::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    tailLength_ = 1;
    const int32_t length = int32_t(kLongestDownMs * kRingHeadroom * double(rate) * 0.001);
    // A call that leaves the length unchanged keeps the recorded tape and both positions.
    if (length != ringLength_ || !ring_[0]) {
        freeRing();
        ringLength_ = std::max(length, 0);
        if (ringLength_ > 0) {
            // The guard sample at index N and the spare on both sides.
            const int32_t storage = ringLength_ + 1 + 2 * kRingSpare;
            for (int channel = 0; channel < 2; ++channel) {
                ringStorage_[channel] = Core::vec_alloc_zeroed(storage);
                ring_[channel] = ringStorage_[channel] ? ringStorage_[channel] + kRingSpare : nullptr;
            }
            // Both channels or none: process tests ring_[0] alone before it uses the two.
            if (!ring_[0] || !ring_[1])
                freeRing();
        }
        writeIndex_ = 0;
        readPosition_ = 0.0;
    }
    // Scales the filter's frequency coefficient, so 88,200 Hz gives 0.5 and the cutoff stays
    // roughly where it was.
    filter_.rateScale = rate > 0.0f ? kFilterReferenceRate / rate : 1.0f;
    clearFilterStates();
    // The ramp lengths are in samples of this rate.
    recomputeRampValues();
}

IFXEditor* CFXTapeStop::getEditor() { return editor_; }

void CFXTapeStop::createEditor()
{
    if (editor_)
        return;
    // The effect holds the editor's first reference and releases it when it goes.
    editor_ = FXEditorRegistry::createEditor(*this);
}

void CFXTapeStop::reset()
{
    // Drops the capture and the filter memory. The ring, stopFlag_ and stopAmount_ stay as they
    // are, so a ramp in progress goes on.
    captureLength_ = 0;
    captureRemaining_ = 0;
    capturePosition_ = 0.0;
    std::memset(capture_, 0, sizeof(capture_));
    clearFilterStates();
}

void CFXTapeStop::clearFilterStates()
{
    for (int channel = 0; channel < 2; ++channel) {
        filter_.low[channel] = 0.0f;
        filter_.band[channel] = 0.0f;
        filter_.high[channel] = 0.0f;
    }
    // Makes the next frame take its own coefficients instead of those left from before the clear.
    filter_.firstRun = true;
}

Ostra::ParameterProperty* CFXTapeStop::getProperty(int32_t index) { return propertyManager_.findPropertyById(index); }

void CFXTapeStop::setTempo(float bpm)
{
    CInsertFX::setTempo(bpm);
    // The displays of the lengths show the division that matches at the new tempo.
    for (CParameterProperty* length : lengthProperties_)
        if (length)
            length->notifyAllListeners();
}

float* CFXTapeStop::getParameter(int32_t index)
{
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

void CFXTapeStop::publishDisplayPosition()
{
    // The same conditions by which process picks a ramp. At rest in either state the display gets
    // -1, so a finished stop shows -1 and not 1.
    const bool ramping = (stopFlag_ && stopAmount_ < 1.0) || (!stopFlag_ && stopAmount_ > 0.0) || fadeIn_;
    displayPosition_.store(ramping ? float(stopAmount_) : -1.0f, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// Parameters

void CFXTapeStop::parameterChanged(Ostra::ParameterProperty* property)
{
    const RenderChange change(*this, property, this);
    if (change.deferred())
        return;
    // The pointer comparison rejects a foreign property that happens to carry a valid id.
    if (!property || property->id < 0 || property->id >= kNumParameters || properties_[property->id] != property)
        return;
    const int32_t id = property->id;
    const float value = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kStop:
        // The ramp state belongs to process, so the request is just stored here. The release store
        // pairs with the acquire exchange in process, which guarantees that the request is visible
        // once the flag is seen. Several changes between two blocks collapse into the last one.
        requestedStop_.store(value > 0.5f, std::memory_order_relaxed);
        pendingChange_.store(true, std::memory_order_release);
        break;
    case kPowerDownLength:
        downLengthMs_ = value;
        recomputeRampValues();
        // The quantiser depends on the length as well as on Step Size, so both cases recompute it.
        downNormalized_ = property->getNormalizedValue();
        recomputeQuantiser();
        break;
    case kPowerDownCurve:
        downCurve_.store(7.0f * value, std::memory_order_relaxed);
        break;
    case kRange:
        range_.store(value, std::memory_order_relaxed);
        break;
    case kVolumeModifier:
        volumeModifier_.store(value, std::memory_order_relaxed);
        break;
    case kPowerUpLength:
        // The extra 15 ms keep the start ramp from vanishing at a setting of 0 and make it longer
        // than the 10 ms fade-in. The default of 1 ms gives 16 ms.
        upLengthMs_ = value + 15.0f;
        recomputeRampValues();
        break;
    case kPowerUpCurve:
        // The sign is reversed because the start ramp runs stopAmount_ downwards. A positive
        // setting thus begins gently on both ramps: at full setting and half way, the stop ramp
        // has h = 0.111 and the start ramp still has h = 0.889.
        upCurve_.store(-7.0f * value, std::memory_order_relaxed);
        break;
    case kFilterAmount:
        filterAmount_.store(value, std::memory_order_relaxed);
        break;
    case kStepSize:
        recomputeQuantiser();
        break;
    default:
        break;
    }
}

void CFXTapeStop::recomputeRampValues()
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const double rate = double(sampleRate_);
    // At 44,100 Hz the default 150 ms is 6,615 samples, so stopAmount_ rises by 1/6,615 per frame.
    // The 10 ms fade takes 441 samples and starts at 6,174, which brings the gain to zero just as
    // the tape stops.
    const double down = std::max(1.0, double(downLengthMs_) * rate * 0.001);
    downStep_.store(1.0 / down, relaxed);
    const int32_t fade = std::max(1, int32_t(rate * kFadeOutMs * 0.001));
    const int32_t fadeStart = int32_t(down - fade);
    if (fadeStart >= 0) {
        fadeOutStart_.store(fadeStart, relaxed);
        fadeOutStep_.store(1.0 / fade, relaxed);
    } else {
        // A ramp under 10 ms fades from its start and ends before the fade does.
        fadeOutStart_.store(0, relaxed);
        fadeOutStep_.store(1.0 / (fade - fadeStart), relaxed);
    }
    // A start length of 16 ms is 705 samples at 44,100 Hz. With a factor of 1 the crossfade to the
    // live input is as long as the ramp, up to a limit of 50 ms: 1,015 ms of ramp still get 50 ms,
    // or 2,205 samples.
    const int32_t up = int32_t(double(upLengthMs_) * rate * 0.001);
    upLength_.store(up, relaxed);
    upStep_.store(1.0 / std::max(1, up), relaxed);
    fadeInStep_.store(1.0 / std::max(1, int32_t(double(fadeInTimeMs_) * rate * 0.001)), relaxed);
    const int32_t crossfadeMs = std::min(50, std::max(0, int32_t(double(upLengthMs_) * double(crossfadeFactor_))));
    crossfadeLength_.store(int32_t(crossfadeMs * rate * 0.001), relaxed);
}

CFXTapeStop::RampParameters CFXTapeStop::snapshot() const
{
    constexpr auto relaxed = std::memory_order_relaxed;
    // process takes this copy once, so a block runs on constant steps even if a control moves
    // meanwhile. The initialisers are positional and must keep the member order of RampParameters.
    return {downStep_.load(relaxed),       fadeOutStart_.load(relaxed), fadeOutStep_.load(relaxed),
            upLength_.load(relaxed),       upStep_.load(relaxed),       fadeInStep_.load(relaxed),
            crossfadeLength_.load(relaxed), range_.load(relaxed),       volumeModifier_.load(relaxed),
            downCurve_.load(relaxed),      upCurve_.load(relaxed),      filterAmount_.load(relaxed),
            quantiser_.load(relaxed)};
}

void CFXTapeStop::recomputeQuantiser()
{
    if (!stepSizeProperty_)
        return;
    // n is the normalized power-down length, and v raises the floor of the result as that length
    // gets shorter. With Step Size 0.5 the longest length gives 0.94 and the shortest 0.9792,
    // which rampShape turns into about 15 and 5 levels. A Step Size up to 0.01 stores 0, which
    // switches stepping off.
    const float n = downNormalized_;
    const float v = std::max(0.0f, 0.98f - 0.98f * n);
    const float s = stepSizeProperty_->getValue();
    // Short power-down lengths step coarsely whatever the Step Size.
    quantiser_.store(s > 0.01f ? ((1.0f - v) * s + v) * 0.1f * 0.8f + 0.9f : 0.0f, std::memory_order_relaxed);
}

// Bends progress p into a slow-down amount, with 0 and 1 mapped to themselves before stepping. A
// curve of 0 is a straight line; at p = 0.5 a curve of 7 gives 0.111 and -7 gives 0.889. The two
// formulas mirror each other, so neither denominator reaches zero for p within 0..1.
float CFXTapeStop::rampShape(double p, float curve, float quantiser)
{
    const float x = float(p);
    float y;
    if (curve >= 0.0f)
        y = 1.0f - (1.0f - x) * (curve + 1.0f) / ((1.0f - x) * curve + 1.0f);
    else
        y = (1.0f - curve) * x / (x * -curve + 1.0f);
    if (quantiser == 0.0f)
        return y;
    // A quantiser of 0.98 gives 5.1 levels, so y = 0.5 becomes floor(2.55) / 5.1 = 0.392. Values
    // nearer 1 mean fewer and coarser steps.
    const float levels = (1.0f - quantiser) * 255.0f;
    float h = std::floor(y * levels) / levels;
    // The tape never stands still before the ramp ends.
    if (h == 0.0f && y > 0.0f)
        h = 1.0f / 255.0f;
    return h;
}

// ---------------------------------------------------------------------------------------------
// Processing

void CFXTapeStop::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (frames <= 0)
        return;
    // The audio thread doesn't wait for the lock: while setChunk holds it, the block passes
    // through dry and a pending Stop stays pending.
    if (lock_ && !Core::Threads::try_lock(*lock_)) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    if (transport && transport->tempo != tempo_)
        setTempo(transport->tempo);
    // Nothing is recorded and no ramp advances here, so a pending Stop waits until bypass ends.
    if (bypass_ || !ring_[0]) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        if (lock_)
            Core::Threads::unlock(*lock_);
        return;
    }
    const RampParameters values = snapshot();
    // Must precede writeTape. writeIndex_ still marks where this block's first sample will go, and
    // the new ramp starts reading exactly there; the recording that follows then puts the samples
    // in place before runRamp reads them.
    if (pendingChange_.exchange(false, std::memory_order_acquire))
        applyPendingChange(values);
    writeTape(inputs[0], inputs[1], frames);

    int mode = kIdle;
    if (stopFlag_ && stopAmount_ < 1.0)
        mode = kStopping;
    else if (!stopFlag_ && (stopAmount_ > 0.0 || fadeIn_))
        mode = kStarting;
    // At rest the gain is pinned to its end value, so the next start fades in from silence and the
    // next stop begins at full level.
    if (mode == kIdle) {
        if (!stopFlag_) {
            gain_ = 1.0;
            Core::vec_copy(inputs[0], outputs[0], frames);
            Core::vec_copy(inputs[1], outputs[1], frames);
        } else {
            gain_ = 0.0;
            Core::vec_zero(outputs[0], frames);
            Core::vec_zero(outputs[1], frames);
        }
    } else {
        runRamp(mode == kStopping ? Ramp::kStop : Ramp::kStart, values, inputs, outputs, frames);
        if (editor_)
            editor_->setStopPosition(stopAmount_);
    }
    runOutputFilter(values, outputs, frames, mode);
    publishDisplayPosition();
    if (lock_)
        Core::Threads::unlock(*lock_);
}

void CFXTapeStop::applyPendingChange(const RampParameters& values)
{
    const bool old = stopFlag_;
    stopFlag_ = requestedStop_.load(std::memory_order_relaxed);
    if (old == stopFlag_)
        return;
    const double p = stopAmount_;
    // True when the change interrupts a ramp still under way, which is the case where the tape is
    // audible away from the writer.
    const bool moving = (old && p < 1.0) || (!old && p > 0.0);
    if (!old) {
        fadeIn_ = false;
        // Puts the frame counter where the stop ramp would be at this amount, so the fade-out
        // still ends with the ramp. At p = 0.5 and 6,615 samples it resumes from about 3,307.
        counter_ = int32_t(p / values.downStep);
    }
    if (!stopFlag_) {
        const int32_t up = values.upLength;
        // k0 is the part of the start ramp already covered, as a stop cut short begins its restart
        // midway. The crossfade has to end with the ramp, so it shrinks to what remains: with 705
        // samples for both and p = 0.5, k0 is 352 and the span 353.
        const int32_t k0 = int32_t((1.0 - p) * up);
        if (up - k0 < values.crossfadeLength) {
            crossfadeStart_ = k0;
            crossfadeSpan_ = up - k0;
        } else {
            crossfadeStart_ = up - values.crossfadeLength;
            crossfadeSpan_ = values.crossfadeLength;
        }
    }
    // The tape between the old reading position and the writer fades out from the capture.
    const int32_t n = ringLength_;
    // runRamp lets readPosition_ grow past the ring's end, so it is folded back before the
    // distance to the writer is taken. In a ring of 1,000 with the writer at 100 and the reader at
    // 900, behind is -800 + 1,000 = 200.
    const int32_t i = int32_t(std::fmod(std::max(readPosition_, 0.0), double(n)));
    int32_t behind = writeIndex_ - i;
    if (i > writeIndex_)
        behind += n;
    readPosition_ = writeIndex_;
    if (behind >= 1 && moving) {
        // The samples are copied out because the writer goes on recording over the ring while the
        // capture plays.
        const int32_t count = std::min(behind, kMaxCapture);
        // One sample more than the capture plays, for the interpolation of its last frame.
        for (int32_t k = 0; k <= count; ++k) {
            const int32_t at = wrapIndex(i + k, n);
            capture_[0][k] = ring_[0][at];
            capture_[1][k] = ring_[1][at];
        }
        captureLength_ = count;
        captureRemaining_ = count;
        capturePosition_ = 0.0;
    }
}

void CFXTapeStop::writeTape(const float* left, const float* right, int32_t frames)
{
    // Needs a non-empty ring, which process has checked. The oldest samples are overwritten, and
    // recording goes on while the tape is stopped.
    const int32_t n = ringLength_;
    int32_t at = writeIndex_;
    for (int32_t i = 0; i < frames; ++i) {
        ring_[0][at] = left[i];
        ring_[1][at] = right[i];
        // Index N mirrors index 0, so a read at N - 1 interpolates into the wrapped sample.
        if (at == 0) {
            ring_[0][n] = left[i];
            ring_[1][n] = right[i];
        }
        if (++at >= n)
            at = 0;
    }
    writeIndex_ = at;
}

void CFXTapeStop::mixCapture(float& left, float& right, double speed)
{
    if (captureRemaining_ <= 0)
        return;
    const int32_t j = int32_t(capturePosition_);
    const float frac = float(capturePosition_ - j);
    const float tl = capture_[0][j] + (capture_[0][j + 1] - capture_[0][j]) * frac;
    const float tr = capture_[1][j] + (capture_[1][j + 1] - capture_[1][j]) * frac;
    // The weight falls linearly from 1, for example 1, 0.75, 0.5, 0.25 over four frames. The first
    // frame is therefore pure capture and continues the old sound across the jump of
    // readPosition_.
    const float w = float(captureRemaining_) / float(captureLength_);
    left += (tl - left) * w;
    right += (tr - right) * w;
    --captureRemaining_;
    // A speed of at most 1 keeps j + 1 within the copied samples, since the capture plays for
    // captureLength_ frames.
    capturePosition_ += speed;
}

void CFXTapeStop::runRamp(Ramp ramp, const RampParameters& values, float** inputs, float** outputs, int32_t frames)
{
    const int32_t n = ringLength_;
    const bool stopping = ramp == Ramp::kStop;
    for (int32_t frame = 0; frame < frames; ++frame) {
        const float inL = inputs[0][frame];
        const float inR = inputs[1][frame];
        float h;
        if (stopping) {
            // A ramp may end inside a block; the remaining frames then hold h at 1 and come out
            // silent apart from a capture still fading.
            if (stopAmount_ >= 1.0) {
                stopAmount_ = 1.0;
                h = 1.0f;
            } else {
                h = rampShape(stopAmount_, values.downCurve, values.quantiser);
                stopAmount_ = std::min(1.0, stopAmount_ + values.downStep);
            }
        } else {
            // The start ramp can finish before the gain reaches 1. fadeIn_ then keeps process in
            // this mode, and the frames play the live input until the fade is complete.
            if (stopAmount_ <= 0.0) {
                stopAmount_ = 0.0;
                h = 0.0f;
            } else {
                h = rampShape(stopAmount_, values.upCurve, values.quantiser);
                stopAmount_ = std::max(0.0, stopAmount_ - values.upStep);
            }
        }
        // Range limits how far the tape slows: at 1 it comes to a halt, at 0.5 it goes no lower
        // than half speed.
        const double speed = 1.0 - double(h) * double(values.range);
        float outL;
        float outR;
        // At either end of the ramp the tape isn't read and readPosition_ stays put. A stop's
        // first frame, with h = 0, passes the live input, and h = 1 gives silence.
        if (h <= 0.0f || h >= 1.0f) {
            if (stopping) {
                const bool audible = h <= 0.9f;
                outL = audible ? inL : 0.0f;
                outR = audible ? inR : 0.0f;
            } else {
                gain_ += values.fadeInStep;
                // Tested before the clamp, so the flag clears on the frame in which the gain
                // reaches 1.
                fadeIn_ = gain_ < 1.0;
                gain_ = std::clamp(gain_, 0.0, 1.0);
                outL = float(inL * gain_);
                outR = float(inR * gain_);
            }
            // On both ramps, so that a capture's fade always runs to its end.
            mixCapture(outL, outR, speed);
        } else {
            const double r = readPosition_;
            int32_t i0 = int32_t(r);
            const float frac = float(r - i0);
            // An index equal to n may stay, because that slot mirrors index 0 and its neighbour
            // then wraps to 1.
            if (i0 > n)
                i0 %= n;
            int32_t i1 = i0 + 1;
            if (i1 >= n)
                i1 %= n;
            const float sampleL = ring_[0][i0] + (ring_[0][i1] - ring_[0][i0]) * frac;
            const float sampleR = ring_[1][i0] + (ring_[1][i1] - ring_[1][i0]) * frac;
            // Volume Modifier ties the level to the slow-down: at full setting, h = 0.75 leaves a
            // quarter of the level.
            const float volume = 1.0f - values.volumeModifier * h;
            if (stopping) {
                // counter_ advances on frames that read the tape, and the gain is held at 1 until
                // it reaches the fade's start.
                if (counter_ < values.fadeOutStart)
                    gain_ = 1.0;
                else
                    gain_ -= values.fadeOutStep;
            } else {
                gain_ += values.fadeInStep;
                fadeIn_ = gain_ < 1.0;
            }
            gain_ = std::clamp(gain_, 0.0, 1.0);
            outL = float(sampleL * volume * gain_);
            outR = float(sampleR * volume * gain_);
            if (!stopping && crossfadeSpan_ > 0) {
                // k counts the frames of the start ramp covered so far. x approaches 1 as the ramp
                // ends, so the slowed tape, which lags behind the writer, has given way to the
                // live input by the time the tape is no longer read.
                const int32_t k = int32_t((1.0 - stopAmount_) * values.upLength);
                if (k > crossfadeStart_) {
                    const float x = float(k - crossfadeStart_) / float(crossfadeSpan_);
                    outL = outL * (1.0f - x) + inL * x;
                    outR = outR * (1.0f - x) + inR * x;
                }
            }
            mixCapture(outL, outR, speed);
            ++counter_;
            readPosition_ += speed;
        }
        outputs[0][frame] = outL;
        outputs[1][frame] = outR;
    }
}

void CFXTapeStop::runOutputFilter(const RampParameters& values, float** outputs, int32_t frames, int mode)
{
    OutputFilter& filter = filter_;
    for (int32_t frame = 0; frame < frames; ++frame) {
        // The envelope is 1 when running and 0 when stopped. It moves linearly with the ramp's
        // step, without the curve or the quantiser, and snaps to its end value on idle blocks.
        if (mode == kIdle)
            filterEnvelope_ = stopFlag_ ? 0.0 : 1.0;
        else if (mode == kStopping)
            filterEnvelope_ -= values.downStep;
        else
            filterEnvelope_ += values.upStep;
        filterEnvelope_ = std::clamp(filterEnvelope_, 0.0, 1.0);

        // Filter Amount sets how much of the envelope gets through. At 0, w stays 1 and the cutoff
        // stays at 1. At 1 with the tape stopped, w is 0, which gives a cutoff of 0.05, a
        // resonance of 1 and a damping d of 1.05 - 0.81 = 0.24.
        const float w = (1.0f - values.filterAmount) + float(filterEnvelope_) * values.filterAmount;
        filter.cutoff = 0.95f * w + 0.05f;
        filter.resonance = 1.0f - w;
        const float v = filter.cutoff;
        const float f = std::min(1.0f, std::max(0.0f, v * v * filter.rateScale)) + 1e-12f;
        const float d = 1.05f - (0.2f * v + 0.8f) * filter.resonance;
        if (filter.firstRun) {
            filter.f = f;
            filter.d = d;
            filter.firstRun = false;
        }
        for (int channel = 0; channel < 2; ++channel) {
            float& band = filter.band[channel];
            float& low = filter.low[channel];
            float& high = filter.high[channel];
            // A state-variable filter whose order counts: band takes the previous frame's high,
            // low takes the new band, and high is formed last from both.
            band = band + filter.f * high;
            low = low + filter.f * band;
            high = outputs[channel][frame] - low - filter.d * band;
            outputs[channel][frame] = low * filter.gain;
        }
        // Each frame runs on the coefficients of the frame before.
        filter.f = f;
        filter.d = d;
    }
}

// ---------------------------------------------------------------------------------------------
// Chunk

int32_t CFXTapeStop::getChunk(void** data, int32_t* size)
{
    settings_.clear();
    settings_.addInt("SINC_NUM_TAPS", sincTaps_);
    void* chunk = nullptr;
    // The parameters travel as one binary entry inside the settings block, next to the tap count.
    const int32_t length = propertyManager_.getChunk(&chunk);
    if (length > 0)
        settings_.addData("PP_DATA", chunk, length);
    void* block = nullptr;
    int32_t blockSize = 0;
    settings_.serialize(&block, &blockSize);
    // Either pointer may be null; the size is returned in any case.
    if (data)
        *data = block;
    if (size)
        *size = blockSize;
    return blockSize;
}

void CFXTapeStop::setChunk(const void* data, int32_t size)
{
    // Held to the end of the function, so process passes audio through dry while the parameters
    // and the tape are replaced.
    Core::Threads::ScopedLock guard(lock_);
    settings_.deserialize(data, size);
    if (!busy_) {
        propertyManager_.muteNotifications();
        // Parameters absent from the stored data thus end at their defaults instead of keeping
        // their previous values.
        propertyManager_.resetAllToDefault();
        sincTaps_ = settings_.hasData("SINC_NUM_TAPS") ? settings_.getInt("SINC_NUM_TAPS") : kDefaultSincTaps;
    }
    // Stored data may hold any number; 4, 8 and 16 are accepted and anything else becomes the
    // default.
    if (sincTaps_ != 4 && sincTaps_ != 8 && sincTaps_ != 16)
        sincTaps_ = kDefaultSincTaps;
    void* chunk = nullptr;
    int32_t length = 0;
    settings_.findData("PP_DATA", &chunk, &length);
    if (chunk && length > 0)
        propertyManager_.setChunk(chunk, length, getIDConverter());

    // Back to running; the stored Stop is replayed through its notification below.
    for (float* channel : ring_)
        if (channel)
            Core::vec_zero(channel, ringLength_ + 1);
    // Must come before unmuteAndNotify: a stored Stop then finds stopFlag_ false and stopAmount_
    // 0, so the next processed block begins a full stop ramp.
    stopAmount_ = 0.0;
    filterEnvelope_ = 0.0;
    counter_ = 0;
    writeIndex_ = 0;
    readPosition_ = 0.0;
    stopFlag_ = false;
    fadeIn_ = false;
    gain_ = 1.0;
    publishDisplayPosition();

    propertyManager_.unmuteAndNotify();
    if (editor_)
        editor_->setDirty(true);
}
