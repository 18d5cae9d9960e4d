/*
 * Plays a stack of sample layers into a stereo block. render() mixes the active layers with their
 * own volume, pan and delay when layer 1 holds data, and otherwise plays layer 0 alone. Both paths
 * fix a base step and a loop watch per layer for the block, then read, advance, crush and scale
 * frame by frame. The setters write the state block that the render reads, and pass some values on
 * to an optional grain engine, which renderGranular() drives. For a new note, set the zone before
 * setSampleTune(), call start() before setFrequency() and setLayerValue(), and
 * applyRandomOffsets() between start() and the first render.
 */
#include "source/engine/wavetable/CStackLayerPlayer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <type_traits>

#include "CORE/VectorOps.h"
#include "platform/os/OsProcessClock.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "source/engine/wavetable/CWavePlayer.h"
#include "source/engine/wavetable/PlayerModulation.h"
#include "source/engine/wavetable/SpectralShaping.h"
#include "source/files/CMultiSample.h"

namespace {

constexpr float kEngineRate = 44100.0f;
// Mode 0, the plain forward loop, has no constant; setSlotSample() clamps a zone's mode to 0..3,
// so these three and 0 are the values the loop code meets.
constexpr int32_t kReverseMode = 1;
constexpr int32_t kPingPongMode = 2;
constexpr int32_t kCrossfadeMode = 3;
// A forward loop end closer than this (in frames of look-ahead) takes the careful read.
constexpr int32_t kLoopLookAhead = 64;

// Look-ahead of a block: what the reads and advances must watch for.
enum LoopWatch : int32_t { kWatchNothing = 0, kWatchLoopEnd = 1, kWatchCrossfade = 2 };

// One process-wide start-offset generator. Players on any thread draw from it; its words are
// relaxed atomics, so a draw racing another may repeat a value but never tears one.
class OffsetRandom {
public:
    // The clock picks a multiplier from the table, and the product then picks the one that draw()
    // goes on with, so two nearby clock values lead to different sequences as well as different
    // states.
    void seed(uint32_t clockMs)
    {
        const uint32_t x = clockMs * Spectral::kVariationMultipliers[clockMs % 64u];
        state_.store(x, std::memory_order_relaxed);
        multiplier_.store(Spectral::kVariationMultipliers[x % 64u], std::memory_order_relaxed);
        seeded_.store(true, std::memory_order_relaxed);
    }

    // 0..1.
    float draw()
    {
        // A draw made before anyone has called seedRandomOffsets() seeds the generator from the
        // process clock.
        if (!seeded_.load(std::memory_order_relaxed))
            seed(os::processClockMs());
        const uint32_t m = multiplier_.load(std::memory_order_relaxed);
        // One draw advances the state by two multiply-and-add steps and returns the value between
        // them. Unsigned arithmetic wraps by definition, so overflow is part of the sequence.
        const uint32_t s = state_.load(std::memory_order_relaxed) * m + 1u;
        state_.store(m * s + 1u, std::memory_order_relaxed);
        // Takes the upper 16 bits. Dividing by 65535 rather than 65536 makes 1.0 reachable: 0xFFFF
        // gives exactly 1, 0x8000 gives about 0.50001.
        return static_cast<float>(s >> 16) / 65535.0f;
    }

private:
    std::atomic<uint32_t> state_{0};
    std::atomic<uint32_t> multiplier_{0};
    std::atomic<bool> seeded_{false};
};

// With two generators, notes of one render path do not move the sequence of the other. Both belong
// to the whole process, not to a player.
OffsetRandom multiLayerRandom;
OffsetRandom singleLayerRandom;

// NaN fails both comparisons and comes back as NaN.
float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// Truncated frames; NaN and values beyond the int range saturate instead of overflowing.
int32_t toFrames(double x)
{
    // Written as a negated comparison so that NaN lands here too: it is not below zero and gives
    // 0, while a value at or under the int range gives INT32_MIN.
    if (!(x > INT32_MIN))
        return x < 0.0 ? INT32_MIN : 0;
    return x < INT32_MAX ? static_cast<int32_t>(x) : INT32_MAX;
}

// The step that plays a sample recorded at this key at the given frequency. Key 69 gives 13.75 *
// 2^5 = 440 Hz, so 440 Hz steps by 1.0 and 880 Hz by 2.0. A frequency of 0 gives step 0, which
// holds the position still.
double rootStepOf(float frequency, int32_t key)
{
    return frequency / (13.75 * std::pow(2.0, (key - 9) / 12.0));
}

float semitoneFactor(float semitones) { return std::pow(2.0f, semitones / 12.0f); }

// The cross-fade gains at u (1 where the fade zone starts, towards 0 at the loop end): a for the
// current position, b for the material before the loop start.
void crossfadeGains(float u, float c, float& a, float& b)
{
    // Both branches run from a = 1, b = 0 at u = 1 to a = 0, b = 1 at u = 0. A positive c lifts
    // the middle: c = 1, u = 0.5 gives 0.667 for both gains. A negative c lowers it: c = -1 gives
    // 0.333. At c = 0 the second branch is the straight line a = u, b = 1 - u.
    if (c > 0.0f) {
        a = (1.0f + c) * u / (1.0f + c * u);
        b = (1.0f + c) * (1.0f - u) / (1.0f + c * (1.0f - u));
    } else {
        a = 1.0f - (1.0f - c) * (1.0f - u) / (1.0f - c * (1.0f - u));
        b = 1.0f - (1.0f - c) * u / (1.0f - c * u);
    }
}

// Decided once per layer and block, so that blocks far from a loop edge can read and advance
// without edge handling. A layer in mode 1 or 2 that has not wrapped yet is judged like a forward
// loop.
LoopWatch lookAhead(const StackLayer& layer, double frameStep, int32_t frames)
{
    if (!layer.looping)
        return kWatchNothing;
    // Inside a backward or alternating loop either loop edge can come next.
    if (layer.wrapped && (layer.loopMode == kReverseMode || layer.loopMode == kPingPongMode))
        return kWatchLoopEnd;
    // Projected from the base step; the factors of vibrato and FM are not known yet at this point.
    const double reach = layer.position + frames * frameStep;
    // The watch must begin with the fade zone, not with the loop end. With loopEnd 1000 and a fade
    // of 200 frames it begins once the block can reach frame 800.
    if (layer.loopMode == kCrossfadeMode)
        return reach >= layer.loopEnd - layer.crossfadeLength ? kWatchCrossfade : kWatchNothing;
    // With loopEnd 1000 the threshold is 936: from position 800, 64 frames at step 1 reach 864 and
    // need no watch, at step 2.5 they reach 960 and do. A loop ending inside the first 64 frames
    // is watched from the start.
    const int32_t threshold = layer.loopEnd - kLoopLookAhead;
    return threshold < 0 || reach >= threshold ? kWatchLoopEnd : kWatchNothing;
}

// The layer's stereo value at its position.
void readLayer(StackLayer& layer, LoopWatch watch, float& l, float& r)
{
    const double p = layer.position;
    // Fades from the current position into the material one loop length earlier. That material
    // arrives at loopStart just as p arrives at loopEnd, so the wrap goes on from what is already
    // sounding.
    if (watch == kWatchCrossfade && p >= layer.loopEnd - layer.crossfadeLength && p < layer.loopEnd) {
        const int32_t i = static_cast<int32_t>(p);
        const float f = static_cast<float>(p - i);
        // loopLength is whole, so both reads share the fraction f. With a loop of 500..1000, a 100
        // frame fade and p = 950.5, this reads frames 950 and 450 at f = 0.5 with u = 0.495.
        int32_t q = static_cast<int32_t>(p - layer.loopLength);
        int32_t q1 = q + 1;
        // Happens when the fade is longer than the material before loopStart. Both points of the
        // interpolation become index -1, so the data must be readable one frame before its start.
        if (q < 0)
            q = q1 = -1;  // the padding before the first frame
        const float u = static_cast<float>((layer.loopEnd - p) / layer.crossfadeLength);
        float ga = 0.0f;
        float gb = 0.0f;
        crossfadeGains(u, layer.crossfadeCurve, ga, gb);
        const float* d = layer.left;
        l = ga * (d[i] + (d[i + 1] - d[i]) * f) + gb * (d[q] + (d[q1] - d[q]) * f);
        d = layer.right;
        r = ga * (d[i] + (d[i + 1] - d[i]) * f) + gb * (d[q] + (d[q1] - d[q]) * f);
        return;
    }
    // Also true for a NaN position. A layer without a loop has ended and switches itself off here;
    // it stays in the activeLayers list until the next rebuild, so renderMulti() tests the flag
    // again per frame. A looping layer is silent but stays active.
    if (!(p < layer.length)) {
        l = r = 0.0f;
        if (!layer.looping)
            layer.active = 0;
        return;
    }
    const int32_t i = static_cast<int32_t>(p);
    const float f = static_cast<float>(p - i);
    // On the last frame this is index length, so the data must also be readable one frame past its
    // end.
    int32_t next = i + 1;
    // A forward loop's last frame leads to its first; the other modes turn or jump at the edge.
    const bool forwardLoop = layer.loopMode != kReverseMode && layer.loopMode != kPingPongMode;
    // With a loop of 100..200 and p = 199.25 the value is 0.75 * frame 199 + 0.25 * frame 100.
    // Interpolating towards frame 200 instead would put a step into the signal at the wrap.
    if (watch == kWatchLoopEnd && next == layer.loopEnd && forwardLoop)
        next = std::clamp(layer.loopStart, 0, layer.length - 1);
    l = layer.left[i] + (layer.left[next] - layer.left[i]) * f;
    r = layer.right[i] + (layer.right[next] - layer.right[i]) * f;
}

// Modes 1 and 2: past the loop end the layer turns back at the loop's last frame; backward past
// the loop start, mode 1 jumps to the loop end and mode 2 turns forward again.
double advanceTurning(StackLayer& layer, double step)
{
    // With a loop of 100..200, stepping forward to 200.5 folds around frame 199 to 197.5 and turns
    // backward. Stepping backward to 99.25 then gives 199.25, still backward, in mode 1 and
    // 100.75, forward again, in mode 2.
    const double start = layer.loopStart;
    const double end = layer.loopEnd;
    const double last = end - 1.0;
    const double length = layer.loopLength;
    double p = layer.backward ? layer.position - step : layer.position + step;
    if (p >= end) {
        // fmod keeps a step longer than the loop within range. The result can still fall just
        // under start: 298.5 folds to 99.5. The backward test below must therefore run after this
        // one, in the same call.
        p = last - std::fmod(p - last, length);
        layer.backward = 1;
        layer.wrapped = 1;
    }
    if (layer.backward && p < start) {
        if (layer.loopMode == kReverseMode) {
            p = end - std::fmod(start - p, length);
        } else {
            p = start + std::fmod(start - p, length);
            layer.backward = 0;
        }
    }
    return p;
}

void advanceLayer(StackLayer& layer, LoopWatch watch, double step)
{
    // Without a watch a turning loop has not wrapped yet and moves forward like any other layer,
    // so the plain addition below serves it.
    if (layer.looping && watch != kWatchNothing && (layer.loopMode == kReverseMode || layer.loopMode == kPingPongMode)) {
        const double p = advanceTurning(layer, step);
        layer.position = p > 0.0 ? p : 0.0;
        return;
    }
    double p = layer.position + step;
    if (layer.looping && watch != kWatchNothing) {
        const double start = layer.loopStart;
        const double end = layer.loopEnd;
        const double length = layer.loopLength;
        // Once wrapped, the layer stays inside the loop in both directions. In a loop of 100..200
        // a negative step to 95 re-enters at 195.
        if (layer.wrapped) {
            if (p < start)
                p = end - std::fmod(start - p, length);
            // Not an else branch: when start - p is a whole multiple of the length, the line above
            // yields exactly end, and this turns it into start.
            if (p >= end)
                p = start + std::fmod(p - end, length);
        }
        // The first arrival at the loop end. Up to here the layer may play the material before
        // loopStart; in a loop of 100..200 it goes from 200.75 to 100.75 and counts as wrapped
        // from then on.
        if (p >= end) {
            p = start + std::fmod(p - end, length);
            layer.wrapped = 1;
        }
    }
    // Also catches a NaN step, which would otherwise poison the position for good.
    layer.position = p > 0.0 ? p : 0.0;
}

}  // namespace

CStackLayerPlayer::CStackLayerPlayer() : playerState{}, state(&playerState)
{
    // The factors multiply into the playback step, so a zero in one of them would hold the layer
    // at its position. 1.0 is neutral until the setters are called.
    for (StackLayer& layer : playerState.layers) {
        layer.rootKey = 60;
        layer.tuneFactor = 1.0f;
        layer.fineFactor = 1.0f;
        layer.transposeFactor = 1.0f;
        layer.level = 1.0f;
    }
}

// An attached grain engine belongs to the player; one taken back by detachGrainEngine() no longer
// does.
CStackLayerPlayer::~CStackLayerPlayer() { delete grainEngine; }

// Reseeds the generators for all players of the process. Both get the same clock value and so
// start on the same sequence.
void CStackLayerPlayer::seedRandomOffsets(uint32_t clockMs)
{
    multiLayerRandom.seed(clockMs);
    singleLayerRandom.seed(clockMs);
}

// Keeps the pointers, not the table contents, so the tables must outlive their use here. A null
// argument clears all three.
void CStackLayerPlayer::setCustomShapes(const float* const* tables)
{
    for (int32_t i = 0; i < 3; ++i)
        customShapes[i] = tables ? tables[i] : nullptr;
}

// Repeating the current setting changes nothing: an engine already attached is kept with its
// grains, and detaching none deletes a null pointer.
void CStackLayerPlayer::setGrainEngineEnabled(bool granular)
{
    if (!granular) {
        delete detachGrainEngine();
        return;
    }
    if (!grainEngine)
        delete attachGrainEngine(new CGrainEngine());
}

// Returns the engine the caller still has to dispose of: the one passed in when the player already
// has an engine, null when it was taken over.
CGrainEngine* CStackLayerPlayer::attachGrainEngine(CGrainEngine* engine)
{
    if (!engine || grainEngine)
        return engine;
    // What the player already holds would otherwise reach the engine only when it next changes.
    engine->setParameter(CGrainEngine::kCrusher, state->crushAmount);
    engine->setCrusherMode(state->crushModeSetting);
    engine->setParameter(CGrainEngine::kPositionOffset, envelopeLevel);
    // Layer 0 speaks for the player towards the engine. Its pitch factor, frequency and zone are
    // the same values that setLayerValue(), setFrequency() and setSlotSample() pass on later.
    engine->setRate(state->layers[0].pitchFactor);
    engine->setFrequency(state->layers[0].frequency);
    engine->setSample(state->layers[0].zone);
    grainEngine = engine;
    return nullptr;
}

// Ownership goes to the caller. From here on renderGranular() returns without touching its output
// buffers.
CGrainEngine* CStackLayerPlayer::detachGrainEngine()
{
    CGrainEngine* engine = grainEngine;
    grainEngine = nullptr;
    return engine;
}

// Takes over the playing state as well as the settings: positions, phases and active layers come
// along with the copied block. The grain engine and the decimators are not copied.
void CStackLayerPlayer::copySettingsFrom(const CStackLayerPlayer& other, CStackLayerPlayer& leader)
{
    static_assert(std::is_trivially_copyable_v<StackPlayerState>, "the state is copied as a whole");
    const StackPlayerState& from = *other.state;
    playerState = from;
    state = &playerState;
    // The copied pointers still lead into the other player's layers, so each is moved to the layer
    // of the same index here. The loop includes slot kNumLayers because the list ends with a null
    // entry.
    for (int32_t n = 0; n <= kNumLayers; ++n)
        playerState.activeLayers[n] =
            from.activeLayers[n] ? &playerState.layers[from.activeLayers[n] - from.layers] : nullptr;
    // A source inside the other player's own state must not be kept, as it would tie this player
    // to that one. It is replaced by the leader's; a source pointing anywhere else is left as
    // copied.
    if (from.vibratoSource == &from.vibratoValue)
        playerState.vibratoSource = leader.getSharedState();
    crushMode = other.crushMode;
    for (int32_t i = 0; i < 3; ++i)
        customShapes[i] = other.customShapes[i];
    waveBandIndex = other.waveBandIndex;
    oversampling = other.oversampling;
    envelopeLevel = other.envelopeLevel;
}

// ---- Zones and layer settings ---------------------------------------------------------------

bool CStackLayerPlayer::layerOneHoldsData() const
{
    // This test chooses between the stack and the single path. setSlotSample() sets both channels
    // or neither, so applyRandomOffsets() can get by with checking the left one.
    return state->layers[1].left != nullptr && state->layers[1].right != nullptr;
}

// Drops the zone, position, loop and active flag, so callers must run rebuildActiveLayers()
// afterwards. Frequency, root step and pitch factor are dropped too and have to be set again for
// the next note.
void CStackLayerPlayer::clearLayer(StackLayer& layer)
{
    // What parameter application set stays: it is sent again only when a parameter moves, and
    // a layer filled later must not play at zero level or a frozen pitch.
    StackLayer cleared{};
    cleared.muted = layer.muted;
    cleared.rootKey = 60;
    cleared.tuneFactor = 1.0f;
    cleared.gain = layer.gain;
    cleared.fine = layer.fine;
    cleared.fineFactor = layer.fineFactor;
    cleared.transpose = layer.transpose;
    cleared.transposeFactor = layer.transposeFactor;
    cleared.level = layer.level;
    cleared.levelTarget = layer.levelTarget;
    cleared.pan = layer.pan;
    cleared.keyTrackOn = layer.keyTrackOn;
    cleared.delayOn = layer.delayOn;
    cleared.startOn = layer.startOn;
    cleared.randomOn = layer.randomOn;
    layer = cleared;
}

// The zone is kept by pointer and must stay alive as long as a layer holds it. The tune factor is
// not updated here although it depends on the sample rate, so setSampleTune() has to follow.
void CStackLayerPlayer::setSlotSample(int32_t k, const sample_zone_t* zone)
{
    if (!validLayer(k))
        return;
    StackLayer& layer = state->layers[k];
    if (!zone) {
        // A null zone empties the whole stack, whichever slot was named.
        for (StackLayer& each : state->layers)
            clearLayer(each);
    } else if (!zone->left || !zone->right) {
        // A zone with 16-bit data only (a chord pack's) has nothing this player can read.
        clearLayer(layer);
    } else {
        layer.zone = zone;
        layer.left = zone->left;
        layer.right = zone->right;
        layer.length = zone->numFrames > uint32_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(zone->numFrames);
        layer.sampleRate = zone->sampleRate;
        // Comes to 1 / 44100 for any non-zero rate, for example 48000 / 44100 * 1 / 48000. A rate
        // of 0 makes it NaN, which setVibrato() avoids by testing the rate first.
        layer.rateReciprocal = (zone->sampleRate / kEngineRate) * (1.0f / zone->sampleRate);
        layer.endFrame = layer.length;
        // Loop points beyond the data would make the loop and cross-fade reads leave the
        // padding; an empty or reversed loop plays as no loop.
        const int32_t loopEnd = static_cast<int32_t>(std::min<uint32_t>(zone->loopEnd, uint32_t(layer.length)));
        const int32_t loopStart = static_cast<int32_t>(std::min<uint32_t>(zone->loopStart, uint32_t(layer.length)));
        layer.loopStart = loopStart;
        layer.loopEnd = loopEnd;
        layer.loopLength = loopEnd - loopStart;
        // With 1000 frames of data, loop points 1200..5000 both become 1000, the length is 0 and
        // the layer plays without a loop. A reversed pair gives a negative length and ends the
        // same way.
        layer.looping = zone->loopEnabled != 0 && layer.loopLength > 0 ? 1 : 0;
        layer.loopMode = std::clamp(zone->loopMode, 0, 3);
        float fraction = zone->loopCrossfade;
        fraction = fraction >= 0.0f ? std::min(fraction, 1.0f) : 0.0f;  // NaN gives 0
        // A loop of 500 frames with a fraction of 0.2 fades over 100 frames. The fraction stops at
        // 1, so the fade is not meant to exceed the loop itself.
        layer.crossfadeLength =
            layer.loopLength > 0 ? static_cast<int32_t>(static_cast<float>(layer.loopLength) * fraction) : 0;
        layer.crossfadeCurve = zone->loopCrossfadeCurve;
    }
    // Needed after all three branches: filling or emptying layer 1 switches between single and
    // stacked playback, which changes the start frame of the other layers, and a cleared layer
    // must leave the active list.
    refreshStartFrames();
    rebuildActiveLayers();
    if (k == 0 && grainEngine)
        grainEngine->setSample(state->layers[0].zone);
}

void CStackLayerPlayer::refreshStartFrames()
{
    // Alone, layer 0 follows the sample start whatever its switch says; in a stack the layer's own
    // switch decides. With 44100 frames and a start of 0.25 the start frame is 11025.
    const bool single = !layerOneHoldsData();
    for (StackLayer& layer : state->layers)
        layer.startFrame = layer.startOn || single ? toFrames(layer.length * state->sampleStart) : 0;
}

void CStackLayerPlayer::rebuildActiveLayers()
{
    // Packs the active layers to the front in slot order and fills the rest with null.
    // renderMulti() walks the list up to the first null, so this has to run after a layer is
    // started or cleared.
    int32_t n = 0;
    for (StackLayer& layer : state->layers)
        if (layer.active)
            state->activeLayers[n++] = &layer;
    for (; n <= kNumLayers; ++n)
        state->activeLayers[n] = nullptr;
}

void CStackLayerPlayer::setLayerRootKey(int32_t k, int32_t key)
{
    if (!validLayer(k))
        return;
    StackLayer& layer = state->layers[k];
    // Stored in 8 bits, so a key outside 0..255 wraps. The step is derived again from the stored
    // frequency, which lets key and frequency be set in either order.
    layer.rootKey = static_cast<uint8_t>(key);
    layer.rootStep = rootStepOf(layer.frequency, layer.rootKey);
}

int32_t CStackLayerPlayer::getLayerPosition(int32_t k) const
{
    return validLayer(k) ? toFrames(state->layers[k].position) : 0;
}

void CStackLayerPlayer::setFrequency(float hz)
{
    // Idle layers are skipped and keep their old frequency, so a new note has to call start()
    // before this.
    for (StackLayer& layer : state->layers)
        if (layer.active && layer.zone) {
            layer.frequency = hz;
            layer.rootStep = rootStepOf(hz, layer.rootKey);
        }
    if (grainEngine)
        grainEngine->setFrequency(hz);
}

// Applies to all layers alike. start() puts the factor back to 1, so a value meant for the new
// note has to come after it.
void CStackLayerPlayer::setLayerValue(float factor)
{
    for (StackLayer& layer : state->layers)
        layer.pitchFactor = factor;
    if (grainEngine)
        grainEngine->setRate(factor);
}

void CStackLayerPlayer::setSampleTune(int32_t k, float semitones)
{
    if (!validLayer(k))
        return;
    StackLayer& layer = state->layers[k];
    layer.tune = semitones;
    layer.tuneFactor = semitoneFactor(semitones);
    // Folds the sample rate into the tune: a 48000 Hz zone advances 1.088 of its frames per engine
    // frame. The rate is read now, so this has to be called again after a zone change.
    if (layer.zone)
        layer.tuneFactor *= layer.sampleRate / kEngineRate;
}

void CStackLayerPlayer::setSlotFineTune(int32_t k, float semitones)
{
    if (!validLayer(k))
        return;
    state->layers[k].fine = semitones;
    state->layers[k].fineFactor = semitoneFactor(semitones);
}

void CStackLayerPlayer::setSlotTranspose(int32_t k, float semitones)
{
    if (!validLayer(k))
        return;
    state->layers[k].transpose = semitones;
    state->layers[k].transposeFactor = semitoneFactor(semitones);
}

// Sets the target only. renderMulti() glides towards it block by block, and start() jumps to it.
void CStackLayerPlayer::setLayerVolume(int32_t k, float volume)
{
    if (validLayer(k))
        state->layers[k].levelTarget = volume;
}

void CStackLayerPlayer::setLayerGain(int32_t k, float gain)
{
    if (validLayer(k))
        state->layers[k].gain = gain;
}

void CStackLayerPlayer::setLayerPan(int32_t k, float pan)
{
    if (validLayer(k))
        state->layers[k].pan = pan;
}

void CStackLayerPlayer::setLayerSwitchA(int32_t k, bool keyTrack)
{
    if (validLayer(k))
        state->layers[k].keyTrackOn = keyTrack ? 1 : 0;
}

void CStackLayerPlayer::setLayerSwitchB(int32_t k, bool delay)
{
    if (validLayer(k))
        state->layers[k].delayOn = delay ? 1 : 0;
}

void CStackLayerPlayer::setLayerSwitchC(int32_t k, bool start)
{
    if (!validLayer(k))
        return;
    state->layers[k].startOn = start ? 1 : 0;
    // The start frame follows the switch at once, not only at the next zone change.
    refreshStartFrames();
}

void CStackLayerPlayer::setLayerSwitchD(int32_t k, bool random)
{
    if (validLayer(k))
        state->layers[k].randomOn = random ? 1 : 0;
}

// Bit k belongs to layer k, and a clear bit switches off: mask 2 leaves the delay on for layer 1
// alone. start() reads the switches, so a sounding note keeps its delay.
void CStackLayerPlayer::setDelaySwitches(uint32_t mask)
{
    for (int32_t k = 0; k < kNumLayers; ++k)
        state->layers[k].delayOn = (mask >> k) & 1u ? 1 : 0;
}

void CStackLayerPlayer::setStartSwitches(uint32_t mask)
{
    for (int32_t k = 0; k < kNumLayers; ++k)
        state->layers[k].startOn = (mask >> k) & 1u ? 1 : 0;
    refreshStartFrames();
}

// A muted layer is still read and advanced, so it returns in time with the others when the mute is
// lifted.
void CStackLayerPlayer::setSoloMutes(const uint8_t mutes[kNumLayers])
{
    if (!mutes)
        return;
    for (int32_t k = 0; k < kNumLayers; ++k)
        state->layers[k].muted = mutes[k];
}

// Turns false by itself once the layers without a loop have run off their end, as the read clears
// their flag.
bool CStackLayerPlayer::hasActiveLayer() const
{
    for (const StackLayer& layer : state->layers)
        if (layer.active)
            return true;
    return false;
}

// ---- Start, delay and offsets -----------------------------------------------------------------

bool CStackLayerPlayer::oversampledRender() const
{
    // The setting alone is not enough: both decimators have to be present, or the plain path is
    // rendered.
    return oversampling != 0 && decimatorLeft != nullptr && decimatorRight != nullptr;
}

// Prepares a note but does not fix its start positions: the cleared positionsSet makes the render
// call setPositions() first, which overwrites the position set here. The random offset is zeroed
// too, so applyRandomOffsets() has to come after this.
void CStackLayerPlayer::start(int32_t /*mode*/)
{
    StackPlayerState& st = *state;
    for (StackLayer& layer : st.layers) {
        if (!layer.zone)
            continue;
        if (layer.startOn)
            layer.position = layer.startFrame;
        // Cleared so that the note first runs forward through the material before the loop, even
        // if the last one ended inside it or going backward.
        layer.wrapped = 0;
        layer.backward = 0;
        layer.pitchFactor = 1.0f;
        layer.active = 1;
        layer.delayCount = layer.delayOn ? st.sampleDelay : 0;
        layer.randomOffset = 0;
    }
    rebuildActiveLayers();
    st.positionsSet = 0;
    // renderSingle() counts down this delay for the whole player, while the stack uses the count
    // in each layer.
    st.delayCount = st.sampleDelay;
    // The vibrato phase stays: the oscillator staggers it per unison slot.
    st.modulator.phase = 0.0;
    st.holdPhase = 0.0f;
    st.heldLeft = 0.0f;
    st.heldRight = 0.0f;
    st.vibratoValue = 0.0f;
    st.vibratoFadeLevel = 0.0f;
    for (StackLayer& layer : st.layers)
        layer.level = layer.levelTarget;  // no glide into the note
    // Old filter history would let the end of the last note ring into this one. The condition also
    // guards against null decimators.
    if (oversampledRender()) {
        decimatorLeft->clearHistories();
        decimatorRight->clearHistories();
    }
    if (grainEngine) {
        grainEngine->clearGrains();
        grainEngine->restart(0);
    }
}

void CStackLayerPlayer::setSampleStart(double fraction)
{
    // Reaches a note only until its positions are set; after that it counts for the next one.
    state->sampleStart = fraction;
    refreshStartFrames();
}

void CStackLayerPlayer::applyRandomOffsets()
{
    StackPlayerState& st = *state;
    // Scatters within the stretch from start to end frame. With start 2000, end 10000, an amount
    // of 0.5 and u = 0.5 the offset is 2000, so the layer begins at frame 4000.
    auto offset = [&](const StackLayer& layer, float u) {
        return toFrames(st.randomAmount * static_cast<float>(layer.endFrame - layer.startFrame) * u);
    };
    if (st.layers[1].left) {
        for (StackLayer& layer : st.layers) {
            if (!layer.active)
                continue;
            // With no amount or a cleared switch nothing is drawn, so the generator does not move.
            layer.randomOffset = st.randomAmount > 0.0f && layer.randomOn ? offset(layer, multiLayerRandom.draw()) : 0;
        }
        return;
    }
    StackLayer& first = st.layers[0];
    first.position = first.startFrame;
    // The single layer ignores its random switch; the amount alone decides.
    first.randomOffset = st.randomAmount > 0.0f ? offset(first, singleLayerRandom.draw()) : 0;
}

void CStackLayerPlayer::setPositions()
{
    // Runs once per note, from the first block that gets past the single path's delay, so changes
    // to the start frame made before then still count.
    for (StackLayer& layer : state->layers) {
        const double p = static_cast<double>(layer.startFrame) + layer.randomOffset;
        layer.position = p > 0.0 ? p : 0.0;
    }
    state->positionsSet = 1;
}

// ---- Modulators ------------------------------------------------------------------------------

void CStackLayerPlayer::setVibrato(float rate, float depth)
{
    StackPlayerState& st = *state;
    // The rate of layer 0 is read at the time of the call. With a zone the increment is rate /
    // 44100 per frame; a later zone change does not compute it again.
    st.vibratoDepth = depth;
    // Without a zone the increment is rate / 44, as it always has been.
    const float k = st.layers[0].sampleRate < 1.0f ? 1.0f / 44.0f : st.layers[0].rateReciprocal;
    st.vibrato.step = rate * k;
    st.vibratoOn = depth > 0.0f;
}

void CStackLayerPlayer::setVibratoFade(float ms)
{
    int32_t count = 0;
    // 44.1 frames per millisecond: a fade of 10 ms takes 441 frames and rises by 1 / 441 in each.
    if (ms > 0.0f)
        count = toFrames(ms * 44.1f);
    // A fade shorter than one frame is no fade: full depth at once.
    state->vibratoFadeStep = count > 0 ? 1.0f / static_cast<float>(count) : 1.0f;
}

void CStackLayerPlayer::setVibratoShape(int32_t index) { assignVibratoShape(*state, customShapes, index); }

void CStackLayerPlayer::setFMShape(int32_t index) { assignFMShape(*state, customShapes, index); }

void CStackLayerPlayer::setAMShape(int32_t index) { assignAMShape(*state, customShapes, index); }

void CStackLayerPlayer::setModRatio(float value, int32_t mode) { state->modRate = computeModRatio(value, mode); }

// The on flag is refreshed with the amount because the render loops skip the modulator entirely
// while it is clear.
void CStackLayerPlayer::setFMAmount(float x)
{
    state->fmAmount = fmAmountCurve(x);
    refreshFmAmOn(*state);
}

void CStackLayerPlayer::setAMAmount(float x)
{
    state->amAmount = x;
    refreshFmAmOn(*state);
}

void CStackLayerPlayer::setFMSourceBuffer(const float* block)
{
    // Each sub-block hands a fresh block, read from its start: an index kept from the last
    // block would run past the end of this one.
    state->fmSource = block;
    state->fmSourceIndex = 0;
}

// ---- Crusher ---------------------------------------------------------------------------------

void CStackLayerPlayer::setCrusherAmount(float amount, bool apply)
{
    // Without apply the value is only stored, and the render keeps the old mode and coefficients.
    // Amount and mode can thus be set together, with apply given on the last call.
    state->crushAmount = amount;
    if (apply)
        recomputeCrusher();
    if (grainEngine)
        grainEngine->setParameter(CGrainEngine::kCrusher, amount);
}

void CStackLayerPlayer::setCrusherMode(int32_t mode, bool apply)
{
    state->crushModeSetting = mode;
    if (apply)
        recomputeCrusher();
    if (grainEngine)
        grainEngine->setCrusherMode(mode);
}

// The player keeps no copy of these values: without an engine the call has no effect, and an
// engine attached later does not receive them.
void CStackLayerPlayer::setGrainParameter(int32_t kind, float value)
{
    if (grainEngine)
        grainEngine->setParameter(kind, value);
}

void CStackLayerPlayer::setEnvelopeLevel(float level)
{
    envelopeLevel = level;
    if (grainEngine)
        grainEngine->setParameter(CGrainEngine::kPositionOffset, level);
}

void CStackLayerPlayer::recomputeCrusher()
{
    StackPlayerState& st = *state;
    crushMode = kCrushOff;
    // Negated so that NaN switches the crusher off just like an amount of 1 or more. The old
    // coefficients stay behind, but crush() does not read them in that mode.
    if (!(st.crushAmount < 1.0f))
        return;
    crushMode = st.crushModeSetting;
    const float w = st.crushAmount;
    const float a = 1.0f - w * w;
    const float b = 1.0f - w;
    // Falls steeply from about 16000 levels near amount 1 to 2 at amount 0; 0.5 already gives
    // about 12.6. The added 2 keeps the divisor of quantStep away from zero.
    st.quantScale = 16000.0f * (1.0f - 501.0f * a / (1.0f + 500.0f * a)) + 2.0f;
    st.quantStep = 1.0f / st.quantScale;
    // The part of a hold period that passes per frame: close to 1 near amount 1, about 0.072 at
    // 0.5 (a new value about every 14 frames) and 0.01 at 0 (every 100 frames).
    st.holdStep = 0.01f + 0.99f * (1.0f - 15.0f * b / (1.0f + 14.0f * b));
}

void CStackLayerPlayer::crush(float& l, float& r)
{
    StackPlayerState& st = *state;
    switch (crushMode) {
    case kCrushBits:
        // Truncates towards zero, so both signs behave alike: at scale 2, 0.7 becomes 0.5 and -0.7
        // becomes -0.5, while anything smaller than 0.5 becomes silence.
        l = std::trunc(l * st.quantScale) * st.quantStep;
        r = std::trunc(r * st.quantScale) * st.quantStep;
        break;
    case kCrushRate:
    case kCrushBoth:
        st.holdPhase += st.holdStep;
        if (st.holdPhase >= 1.0f) {
            // Keeping the fraction makes the hold lengths alternate so that they average to the
            // exact rate.
            st.holdPhase -= std::trunc(st.holdPhase);
            if (crushMode == kCrushBoth) {
                l = std::trunc(l * st.quantScale) * st.quantStep;
                r = std::trunc(r * st.quantScale) * st.quantStep;
            }
            st.heldLeft = l;
            st.heldRight = r;
        } else {
            // start() zeroes the held pair, so a note gives silence here until the phase first
            // reaches 1.
            l = st.heldLeft;
            r = st.heldRight;
        }
        break;
    default:
        break;
    }
}

// ---- Render ----------------------------------------------------------------------------------

double CStackLayerPlayer::multiLayerStep(const StackLayer& layer) const
{
    // The tune factor already carries the sample-rate ratio, so both branches play at the right
    // speed for the zone's rate once setSampleTune() has been called for it.
    if (layer.keyTrackOn)
        return static_cast<double>(layer.pitchFactor) * layer.transposeFactor * layer.tuneFactor * layer.fineFactor *
               layer.rootStep;
    // Without key tracking the layer keeps its recorded pitch, scaled only by the factors.
    return static_cast<double>(layer.pitchFactor * layer.transposeFactor * layer.tuneFactor * layer.fineFactor);
}

// Unusable arguments leave the buffers as they are. Otherwise the whole block is overwritten, not
// added to. gains holds two values, left then right, and the path is chosen anew per block.
void CStackLayerPlayer::render(float* left, float* right, const float* gains, int32_t frames)
{
    if (!left || !right || !gains || frames <= 0)
        return;
    const bool oversampled = oversampledRender();
    if (layerOneHoldsData()) {
        if (oversampled)
            renderMulti<true>(left, right, gains, frames);
        else
            renderMulti<false>(left, right, gains, frames);
    } else {
        if (oversampled)
            renderSingle<true>(left, right, gains, frames);
        else
            renderSingle<false>(left, right, gains, frames);
    }
}

// Steps the filters of both channels, which must be present; the oversampled paths are entered
// only when oversampledRender() has confirmed that.
void CStackLayerPlayer::decimateFrame(const float* subL, const float* subR, float& l, float& r)
{
    // Sub-sample k goes through path k; the frame is the mean of the six path outputs.
    double sumL = 0.0;
    double sumR = 0.0;
    for (int32_t k = 0; k < kOversampling; ++k) {
        sumL += decimatorLeft->stepPath(k, subL[k]);
        sumR += decimatorRight->stepPath(k, subR[k]);
    }
    l = static_cast<float>(sumL / kOversampling);
    r = static_cast<float>(sumR / kOversampling);
}

template <bool Oversampled>
void CStackLayerPlayer::renderSingle(float* left, float* right, const float* gains, int32_t frames)
{
    StackPlayerState& st = *state;
    // The delay may span blocks: with 100 frames left and blocks of 64, the first block is silent,
    // and the second has 36 silent frames and then renders 28.
    if (st.delayCount > 0) {
        const int32_t silent = std::min(st.delayCount, frames);
        Core::vec_zero(left, silent);
        Core::vec_zero(right, silent);
        st.delayCount -= silent;
        left += silent;
        right += silent;
        frames -= silent;
        if (frames == 0)
            return;
    }
    if (!st.positionsSet)
        setPositions();
    StackLayer& layer = st.layers[0];
    if (!layer.zone) {
        Core::vec_zero(left, frames);
        Core::vec_zero(right, frames);
        return;
    }
    // Key tracking always; the slot's fine tune, transpose, volume, pan and mute do not apply.
    const double s0 = static_cast<double>(layer.pitchFactor) * layer.rootStep * layer.tuneFactor;
    const LoopWatch watch = lookAhead(layer, s0, frames);
    const float gainL = gains[0] * layer.gain;
    const float gainR = gains[1] * layer.gain;
    const double modRate = 0.01 * st.modRate;
    for (int32_t n = 0; n < frames; ++n) {
        const double v = st.vibratoOn ? advanceVibratoFactor(st) : 1.0;
        double f = 1.0;
        float g = 1.0f;
        // The modulator speed follows the note's own step including vibrato, so it tracks the
        // pitch. The FM factor comes back through f, the AM gain through the return value.
        if (st.fmAmOn)
            g = amGainOf(st, advanceFmAm(st, modRate * (s0 * v), f));
        const double step = s0 * v * f;
        float l = 0.0f;
        float r = 0.0f;
        if constexpr (Oversampled) {
            // Six reads at a sixth of the step cover the same distance as one plain read: a step
            // of 1.5 becomes six of 0.25.
            const double subStep = step / kOversampling;
            float subL[kOversampling];
            float subR[kOversampling];
            for (int32_t k = 0; k < kOversampling; ++k) {
                readLayer(layer, watch, subL[k], subR[k]);
                advanceLayer(layer, watch, subStep);
            }
            decimateFrame(subL, subR, l, r);
        } else {
            readLayer(layer, watch, l, r);
            advanceLayer(layer, watch, step);
        }
        // Crushed before any gain, so the quantiser's coarseness relative to the sample does not
        // change with volume or AM.
        crush(l, r);
        left[n] = l * g * gainL;
        right[n] = r * g * gainR;
    }
}

template <bool Oversampled>
void CStackLayerPlayer::renderMulti(float* left, float* right, const float* gains, int32_t frames)
{
    StackPlayerState& st = *state;
    if (!st.positionsSet)
        setPositions();
    // What stays fixed for a layer during the block, worked out once so that the frame loop does
    // not repeat it.
    struct BlockLayer {
        StackLayer* layer;
        double step;
        LoopWatch watch;
        float gainL;
        float gainR;
    };
    BlockLayer block[kNumLayers];
    int32_t count = 0;
    for (StackLayer* const* it = st.activeLayers; *it && count < kNumLayers; ++it) {
        StackLayer& layer = **it;
        BlockLayer& b = block[count++];
        b.layer = &layer;
        b.step = multiLayerStep(layer);
        b.watch = lookAhead(layer, b.step, frames);
        // Closes 5 percent of the gap per block, not per frame: from 0 towards 1 it gives 0.05,
        // then 0.0975. The speed of the glide thus depends on the block size.
        layer.level += 0.05f * (layer.levelTarget - layer.level);
        // The centre keeps both sides at full level, and panning only lowers the opposite side:
        // pan 0.5 gives 0.5 left and 1.0 right, pan 1 silences the left.
        const float p = (1.0f + layer.pan) * 0.5f;
        const float level = layer.muted ? 0.0f : layer.gain * layer.level;
        b.gainL = clamp01(2.0f * (1.0f - p)) * level;
        b.gainR = clamp01(2.0f * p) * level;
    }
    const double modRate = 0.01 * st.modRate;
    for (int32_t n = 0; n < frames; ++n) {
        const double v = st.vibratoOn ? advanceVibratoFactor(st) : 1.0;
        double f = 1.0;
        float g = 1.0f;
        // Unlike in the single path, the layers' steps do not enter the modulator speed: the
        // layers can differ in step but share this one modulator, so only vibrato scales it.
        if (st.fmAmOn)
            g = amGainOf(st, advanceFmAm(st, modRate * v, f));
        const double frameFactor = v * f;
        float sumL = 0.0f;
        float sumR = 0.0f;
        // Must start at zero in every frame, since the layers add into them. The sum is decimated
        // once, so one pair of filters serves the whole stack.
        float subL[kOversampling] = {};
        float subR[kOversampling] = {};
        for (int32_t j = 0; j < count; ++j) {
            BlockLayer& b = block[j];
            StackLayer& layer = *b.layer;
            // The list was fixed for the block, but a layer can end within it, so the flag is
            // tested again here. A delayed layer holds its position while it counts down.
            if (!layer.active || layer.delayCount > 0) {
                if (layer.delayCount > 0)
                    --layer.delayCount;
                continue;
            }
            float l = 0.0f;
            float r = 0.0f;
            if constexpr (Oversampled) {
                const double subStep = b.step * frameFactor / kOversampling;
                for (int32_t k = 0; k < kOversampling; ++k) {
                    readLayer(layer, b.watch, l, r);
                    advanceLayer(layer, b.watch, subStep);
                    subL[k] += l * b.gainL;
                    subR[k] += r * b.gainR;
                }
            } else {
                readLayer(layer, b.watch, l, r);
                advanceLayer(layer, b.watch, b.step * frameFactor);
                sumL += l * b.gainL;
                sumR += r * b.gainR;
            }
        }
        if constexpr (Oversampled)
            decimateFrame(subL, subR, sumL, sumR);
        // Works on the finished mix, after the layers' volume and pan but before AM and the output
        // gains.
        crush(sumL, sumR);
        left[n] = sumL * g * gains[0];
        right[n] = sumR * g * gains[1];
    }
}

void CStackLayerPlayer::renderGranular(float* left, float* right, int32_t frames)
{
    CGrainEngine* engine = grainEngine;
    if (!engine || !left || !right || frames <= 0)
        return;
    // The local arrays set the limit. Frames beyond it are not written, so a caller with longer
    // blocks has to split them.
    frames = std::min(frames, CGrainEngine::kMaxFrames);
    StackPlayerState& st = *state;
    double pitch[CGrainEngine::kMaxFrames];
    float amplitude[CGrainEngine::kMaxFrames];
    const double root = st.layers[0].rootStep;
    const double modRate = 0.01 * st.modRate;
    for (int32_t i = 0; i < frames; ++i) {
        double f = root;
        float a = 1.0f;
        if (st.vibratoOn)
            f *= advanceVibratoFactor(st);
        // f already holds root step and vibrato, so the modulator follows the sounding pitch. The
        // FM factor goes through its own variable because f is also the input.
        if (st.fmAmOn) {
            double fm = 1.0;
            a = amGainOf(st, advanceFmAm(st, modRate * f, fm));
            f *= fm;
        }
        pitch[i] = f;
        amplitude[i] = a;
    }
    // Clears what the caller left in the buffers, so old contents cannot mix into the engine's
    // output.
    Core::vec_zero(left, frames);
    Core::vec_zero(right, frames);
    engine->process(left, right, pitch, amplitude, frames);
}

// ---- Sample-editor mappings ------------------------------------------------------------------

float mapUnitToPlusMinus10(float x) { return 20.0f * x - 10.0f; }

// Inverse of the mapping above: -10 gives 0, 0 gives 0.5 and 10 gives 1. Neither direction clamps,
// so 20 gives 1.5.
float mapPlusMinus10ToUnit(float y) { return (y + 10.0f) / 20.0f; }
