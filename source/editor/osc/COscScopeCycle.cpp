// The scope's FM and AM cycle renderer: what the voice's FM modes "FM" and "FM OVERSAMPLED" and
// its AM add to the table the manipulator rendered, imitated for one displayed cycle.
#include <algorithm>
#include <cmath>
#include <new>

#include "source/editor/osc/COscScopeDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/engine/wavetable/CWavePlayer.h"
#include "source/engine/wavetable/CrtRand.h"
#include "source/engine/wavetable/PlayerModulation.h"
#include "source/files/CMultiSample.h"
#include "source/modmatrix/CCustomLFOShape.h"

namespace _COscScopeDisplay {

namespace {

// Tag under which samples are retained and released in the pool; both calls must use the same one.
constexpr const char* kPoolOwner = "OSC_DISPLAY";
constexpr int32_t kSampleKey = 60;
constexpr int32_t kParamVolume = 0;
constexpr int32_t kParamGain = 1;
constexpr int32_t kParamGranularRangeStart = 158;
constexpr int32_t kParamGranularRangeEnd = 159;
constexpr double kEngineRate = 44100.0;
constexpr double kRandomScale = 8000.0;

// The random shapes' next segment: the held value moves on by its rise, then a new rise.
void nextNoiseSegment(ModWaveState& state)
{
    state.level += state.slope;
    state.slope = float((double(crtRand() % 16000) - kRandomScale) / kRandomScale) - state.level;
}

}  // namespace

// Brings a phase into the range from 0 up to but not including 1. For example, -0.25 becomes 0.75.
// A whole negative number such as -1.0 first becomes 1.0, which is why the second test follows as
// a separate step and brings it to 0.
double reader_helper::wrapPhase(double phase)
{
    if (phase < 0.0)
        phase += std::trunc(-phase) + 1.0;
    if (phase >= 1.0)
        phase -= std::trunc(phase);
    return phase;
}

shape_reader::shape_reader(const float* wave, int32_t points) : wave_(wave), points_(points)
{
    gain = kTableGain;
}

// Reads the table with linear interpolation and writes the wrapped phase back to the caller. The
// phase spans points - 1 intervals: with 5 points, 0.625 gives position 2.5, halfway between
// entries 2 and 3. A missing table reads as silence.
float shape_reader::read(double& phase)
{
    phase = wrapPhase(phase);
    if (!wave_ || points_ <= 0)
        return 0.0f;
    const double x = phase * double(points_ - 1);
    const auto k = std::clamp(int32_t(x), int32_t(0), points_ - 1);
    const float next = k + 1 < points_ ? wave_[k + 1] : wave_[0];
    return wave_[k] + float(x - double(k)) * (next - wave_[k]);
}

sample_reader::sample_reader(const float* frames, int32_t frameCount, float sampleRate, bool loop, int32_t loopStart,
                             int32_t loopEnd, int32_t startOffset, CMultiSample* retained, CSamplePool* pool)
    : frames_(frames), frameCount_(frameCount), loop_(loop), loopStart_(loopStart), loopEnd_(loopEnd),
      startOffset_(startOffset), retained_(retained), pool_(pool)
{
    // Scales the phase step by the sample's own rate: 1/1024 at 44100 Hz, twice that at 88200 Hz.
    rateFactor = float(double(sampleRate) / kEngineRate / 1024.0);
    gain = 1.0f;
}

sample_reader::~sample_reader()
{
    // Gives back a pool reference only if one was handed over with its pool. Readers built with
    // null for both leave the sample's lifetime to their creator.
    if (retained_ && pool_)
        pool_->releaseSample(retained_, kPoolOwner);
}

// Takes the frame at the truncated position, without interpolation. The phase is not wrapped here:
// past the end of an unlooped sample, the result is 0.
float sample_reader::read(double& phase)
{
    if (!frames_ || frameCount_ <= 0)
        return 0.0f;
    const double span = double(frameCount_ - 1);
    auto index = int64_t(double(startOffset_) + span * phase);
    if (loop_ && loopEnd_ > loopStart_ && index >= loopEnd_) {
        // One loop length is taken off and the phase rewritten to match. With 1001 frames, no
        // offset and a loop from 200 to 800, phase 0.875 hits frame 875, reads frame 275 and
        // leaves the phase at 0.275.
        index -= int64_t(loopEnd_ - loopStart_);
        // The next read goes on inside the loop.
        phase = span > 0.0 ? (double(index) - double(startOffset_)) / span : 0.0;
    }
    return index >= 0 && index < frameCount_ ? frames_[index] : 0.0f;
}

// Wraps like wrapPhase, but passing 1 also starts a new segment for the random shapes. A plain
// step below 0 does not.
double wrapCarrierPhase(double phase, ModWaveState& state)
{
    if (phase < 0.0)
        phase += std::trunc(-phase) + 1.0;
    if (phase >= 1.0) {
        phase -= std::trunc(phase);
        nextNoiseSegment(state);
    }
    return phase;
}

// Renders one cycle of in with a built-in or custom shape as modulator. The input is read at
// shifted positions while the output is being written, so the two buffers must not overlap.
void renderShapeCycle(const cycle_settings_t& settings, const float* in, float* out, int32_t n)
{
    if (!in || !out || n <= 0)
        return;
    const float depth = fmAmountCurve(settings.fmAmount);
    const float am = settings.amAmount;
    // With neither FM nor AM the cycle is copied unchanged, which also skips the start phase.
    if (depth == 0.0f && am == 0.0f) {
        std::copy(in, in + n, out);
        return;
    }
    const ModWaveFunc fm = getFMShapeFunction(settings.fmShape);
    const ModWaveFunc amFunction = getAMShapeFunction(settings.amShape);
    const double step = 1.0 / double(n);
    ModWaveState state{};
    state.bipolarTable = settings.fmTable;
    state.unipolarTable = settings.amTable;
    state.tableLength = kCustomShapeLength;
    state.step = float(double(settings.rate) * step);

    double start = 0.0, modulatorStart = 0.0;
    if (settings.startPhase != 0.0)
        fmStartPhase(settings.startPhase, step, settings.rate, depth, &modulatorStart, &start, fm, &state);
    // The carrier and the modulator both start where the pre-roll left the carrier.
    state.phase = start;
    double carrier = start;
    for (int32_t i = 0; i < n; ++i) {
        const float vFM = fm(&state);
        const float vAM = amFunction(&state);
        state.phase += double(settings.rate) * step;
        state.phase -= std::trunc(state.phase);
        // The previous step may have carried the position past either end, so it is wrapped before
        // it is used as an index. This wrap, not that of the modulator's phase, is what renews the
        // random segment here.
        carrier = wrapCarrierPhase(carrier, state);
        const double x = double(n) * carrier;
        // The cap guards against rounding up to n. Past the last entry the interpolation runs
        // towards in[0], which closes the cycle.
        const auto k = std::min(int32_t(x), n - 1);
        const float next = k + 1 < n ? in[k + 1] : in[0];
        const float w = in[k] + float(x - double(k)) * (next - in[k]);
        // AM blends between the plain value and 1.5 * vAM * w. For w = 0.8 and vAM = 0.5, an
        // amount of 0 gives 0.8, 0.5 gives 0.7 and 1 gives 0.6.
        out[i] = w + (1.5f * vAM * w - w) * am;
        // FM changes the reading speed: at depth 1, a modulator value of 1 advances by 1.5 steps
        // and -1 by half a step.
        carrier += (1.0 + double(vFM) * double(depth) * 0.5) * step;
    }
}

}  // namespace _COscScopeDisplay

using namespace _COscScopeDisplay;

// The buffer only grows and is shared by all callers, so a pointer from an earlier call may dangle
// after a larger request, and its contents may be overwritten by the next user.
float* COscScopeDisplay::scratch(int32_t n)
{
    if (n < 0)
        throw std::bad_alloc();
    if (scratch_.size() < size_t(n) + 1)
        scratch_.resize(size_t(n) + 1, 0.0f);
    return scratch_.data();
}

cycle_settings_t COscScopeDisplay::cycleSettings() const
{
    cycle_settings_t settings;
    settings.fmAmount = modulatedValue(kFMAmount);
    settings.fmShape = wholeNumber(modulatedValue(kFMShape));
    settings.amAmount = modulatedValue(kAMAmount);
    settings.amShape = wholeNumber(modulatedValue(kAMShape));
    settings.rate = computeModRatio(modulatedValue(kRate), wholeNumber(modulatedValue(kRateMode)));
    settings.startPhase = std::max(double(modulatedValue(kStartPhase)), 0.0);
    // The start phase counts only for player mode 0; otherwise the cycle begins at 0.
    if (osc_ && osc_->playerMode != 0)
        settings.startPhase = 0.0;
    // Null for a built-in shape, a missing core or an empty custom slot.
    auto customTable = [this](int32_t shape) -> const float* {
        if (!core_ || !isCustomModShape(shape))
            return nullptr;
        CCustomLFOShape::envelope_t* custom = core_->getCustomLFOShape(shape - kModShapeCustom1);
        return custom ? custom->getShapeTable() : nullptr;
    };
    settings.fmTable = customTable(settings.fmShape);
    settings.amTable = customTable(settings.amShape);
    return settings;
}

// Shape numbers from kFirstOscillatorShape upwards select another oscillator as the FM source.
// That path depends on snapshotSource having been called for the same oscillator beforehand.
void COscScopeDisplay::renderModulatedCycle(const float* in, float* out, int32_t n)
{
    const cycle_settings_t settings = cycleSettings();
    if (settings.fmShape >= kFirstOscillatorShape)
        renderOscillatorCycle(settings, in, out, n);
    else
        renderShapeCycle(settings, in, out, n);
}

// Collects what renderOscillatorCycle needs from the modulating oscillator, so that pitch, level
// and play position are taken together. Without a source or an own oscillator, only the source
// pointer is recorded.
void COscScopeDisplay::snapshotSource(COscillator* source)
{
    engine_snapshot_t& shot = snapshot_;
    shot.source = source;
    if (!source || !osc_)
        return;
    const int32_t newest = source->getNewestVoiceOrNone();
    shot.sourceSilent = newest < 0;
    // With no voice playing, newest is negative and the clamp selects voice 0, while sourceSilent
    // remembers the difference.
    shot.sourceVoice = std::clamp(newest, int32_t(0), int32_t(CTableManipulator::kRows - 1));
    shot.sourceMode = source->generatorMode;
    const int32_t voice = shot.sourceVoice;
    // Pitch difference in semitones turned into a frequency ratio: 12 semitones above this
    // oscillator gives 2.
    shot.ratio = std::pow(2.0, (oscillatorVoicePitch(*source, voice) - oscillatorVoicePitch(*osc_, voice)) / 12.0);
    // The gain is read as decibels: volume 0.5 with a gain of -20 gives 0.05.
    shot.level = double(source->modulatedParamValue(kParamVolume, voice)) *
                 std::pow(10.0, 0.05 * double(source->modulatedParamValue(kParamGain, voice)));
    if (shot.sourceMode == 0) {
        // A silent source's row is brought up to date here, while the engine leaves it alone.
        CTableManipulator& rows = source->manipulator;
        if (shot.sourceSilent && rows.isRowDirty(voice))
            rows.renderRow(voice);
        return;
    }
    if (shot.sourceMode != 1 && shot.sourceMode != 2)
        return;
    CMultiSample* sample =
        sampleLayer_ >= 0 && sampleLayer_ < COscillator::kStackSlots ? source->stackSlots[sampleLayer_] : nullptr;
    if (!sample)
        return;
    const sample_zone_t* zone = sample->getZone(kSampleKey, 1.0f, 0.0f);
    // Retained before the zone is checked, so a sample without usable data is held as well. The
    // reference belongs to the snapshot, not to the readers made from it.
    core_->getSamplePool()->retainSample(sample, kPoolOwner);
    shot.sample = sample;
    shot.zone = zone;
    shot.sampleOffset = 0;
    if (!zone || zone->numFrames == 0)
        return;
    if (shot.sourceMode == 1) {
        const int32_t position = source->getSampleLayerPosition(voice, 0);
        shot.sampleOffset = shot.sourceSilent || position < 0 ? 0 : position;
    } else {
        const double from = source->modulatedParamValue(kParamGranularRangeStart, voice);
        const double to = source->modulatedParamValue(kParamGranularRangeEnd, voice);
        const double shown = source->getVoiceDisplayLevel(voice);
        // Places the offset within the granular range by the voice's display level. With 1000
        // frames, a range from 0.25 to 0.75 and a level of 0.5, it is 500.
        shot.sampleOffset = int32_t(double(zone->numFrames) * (from + shown * (to - from)));
    }
}

void COscScopeDisplay::renderOscillatorCycle(const cycle_settings_t& settings, const float* in, float* out, int32_t n)
{
    const engine_snapshot_t& shot = snapshot_;
    COscillator* source = core_ ? core_->getOscillator(settings.fmShape - kFirstOscillatorShape) : nullptr;
    // If the snapshot belongs to a different oscillator, or something needed is null, the function
    // returns and out keeps its old contents.
    if (!source || source != shot.source || !osc_ || !in || !out || n <= 0)
        return;
    const float depth = fmAmountCurve(settings.fmAmount);

    std::unique_ptr<reader_helper> reader;
    if (shot.sourceMode == 0) {
        // The reader keeps a pointer into the scratch buffer, so scratch must not be called again
        // before the loop is done.
        float* buffer = scratch(n);
        source->manipulator.getBandLimitedWave(shot.sourceVoice, 1.0, buffer, shot.sourceSilent, false);
        reader = std::make_unique<shape_reader>(buffer, n);
    } else if (shot.sourceMode == 1 || shot.sourceMode == 2) {
        if (!shot.sample)
            return;
        const sample_zone_t* zone = shot.zone;
        if (!zone || !zone->left || zone->numFrames == 0) {
            // A sample without data is a silent source.
            reader = std::make_unique<sample_reader>(nullptr, 0, 44100.0f, false, 0, 0, 0, nullptr, nullptr);
        } else if (shot.sourceMode == 1) {
            // The last two arguments are null because the snapshot holds the pool reference; a
            // reader that released it would end that hold too early.
            reader = std::make_unique<sample_reader>(zone->left, int32_t(zone->numFrames), zone->sampleRate,
                                                     zone->loopEnabled != 0, int32_t(zone->loopStart),
                                                     int32_t(zone->loopEnd), shot.sampleOffset, nullptr, nullptr);
        } else {
            reader = std::make_unique<granular_reader>(zone->left, int32_t(zone->numFrames), zone->sampleRate,
                                                       zone->loopEnabled != 0, int32_t(zone->loopStart),
                                                       int32_t(zone->loopEnd), shot.sampleOffset, nullptr, nullptr);
        }
    } else {
        return;
    }

    const ModWaveFunc amFunction = getAMShapeFunction(settings.amShape);
    ModWaveState amState{};
    amState.unipolarTable = settings.amTable;
    amState.tableLength = kCustomShapeLength;
    amState.step = float(double(settings.rate) / double(kPoints));
    double amStart = 0.0, modulatorStart = 0.0;
    // The pre-roll runs with FM depth 0, as only the AM shape's starting position is wanted here.
    if (settings.startPhase != 0.0)
        fmStartPhase(settings.startPhase, 1.0 / double(kPoints), settings.rate, 0.0f, &modulatorStart, &amStart,
                     amFunction, &amState);
    amState.phase = amStart;

    // Reads kPoints values whatever n is, so in must hold at least that many.
    shape_reader own(in, kPoints);
    double sourcePhase = 0.0, ownPhase = 0.0;
    const double step = 1.0 / double(n);
    const double sourceStep = step * shot.ratio * double(reader->rateFactor);
    const double sourceScale = shot.level * double(reader->gain);
    for (int32_t i = 0; i < n; ++i) {
        // The source is read before its phase advances, and read may rewrite that phase when it
        // wraps or loops; the step is therefore added to the corrected value.
        const double m = double(reader->read(sourcePhase)) * sourceScale;
        sourcePhase += sourceStep;
        const float w = own.read(ownPhase);
        ownPhase += step * (1.0 + double(depth) * 0.5 * m);
        const float vAM = amFunction(&amState);
        // The random AM shape renews its segment when the AM phase itself wraps, unlike in
        // renderShapeCycle, where the carrier's wrap does it.
        amState.phase = wrapCarrierPhase(amState.phase + double(settings.rate) / double(kPoints), amState);
        out[i] = w + (vAM * w * 1.5f - w) * settings.amAmount;
    }
}
