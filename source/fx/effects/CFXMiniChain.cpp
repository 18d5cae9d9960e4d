/*
 * Shapes the level of stereo audio with an envelope that can repeat in time with the beat.
 * MiniChainEnvelope turns points timed in shares of a cycle into steps per sample,
 * MiniChainProcessor applies them and restarts the cycle, and CFXMiniChain decides from syncMode_
 * whether the host transport, a sequencer call, a trigger or a countdown starts it. Tempo and
 * scale changes both end in setTiming, which recomputes the points. The state holds the common
 * parameters as one record and the envelope point by point.
 */
#include "source/fx/effects/CFXMiniChain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/VectorOps.h"
#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"
#include "source/fx/CSinglePresetFile.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Every count of the chain is taken at this rate, whatever the host runs.
constexpr double kReferenceRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

const Ostra::EffectParameterRow kRows[CFXMiniChain::kNumParameters] = {
    {"MiniChainMix", "MiniChainMix", "MiniChain.Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 0},
    {"MiniChainScale", "MiniChainScale", "MiniChain.Scale", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 13, 1},
};

// Indexed by the scale parameter. A cycle lasts 1 / speed beats: half a beat, one beat or two
// beats.
constexpr float kScaleSpeeds[3] = {2.0f, 1.0f, 0.5f};

// At 120 BPM a beat is 22050 samples long, so the result is 1 / 22050.
double beatsPerSampleAt(double bpm) { return 1.0 / (60.0 / bpm * kReferenceRate); }

template <typename T>
T clampTo(T value, T low, T high)
{
    // The negated comparison sends NaN, which fails every ordering test, to low instead of letting
    // it through.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Envelope

MiniChainEnvelope::MiniChainEnvelope() : CNPointEnvelope(0.0f, 1.0f, 0.0f, 1.0f, -20.0f, 20.0f, 0, 0)
{
    // The initial shape rises from 0 to 1 over the first half of the cycle: timeMs is a segment's
    // length as a share of the cycle, not milliseconds.
    startLevel = 0.0f;
    libFX::NPoint rise;
    rise.timeMs = 0.5;
    rise.level = 1.0f;
    rise.curve = 10.0f;
    insertPoint(-1, rise);
    updateAllPoints();
}

void MiniChainEnvelope::updatePoint(libFX::NPointNode* node)
{
    // The base runs first, as the clamped values below replace its results. Each segment starts at
    // the previous point's level, so that point has to be clamped before this one is updated.
    CNPointEnvelope::updatePoint(node);
    libFX::NPoint& point = node->point;
    point.timeMs = clampTo(point.timeMs, double(minTime), double(maxTime));
    point.level = clampTo(point.level, minLevel, maxLevel);
    point.curve = clampTo(point.curve, minCurve, maxCurve);
    const double steps = point.timeMs * samplesPerCycle;
    // A length of 0.5 with 22050 samples per cycle gives a rate of 1 / 11025. A length of zero
    // gets a rate just above 1, which ends the segment in one step and avoids a division by zero.
    node->rate = steps > 0.0 ? 1.0 / steps : 1.0 + 1.0 / double(sampleRate);
    node->startLevel = node->prev ? node->prev->point.level : startLevel;
    node->levelChange = point.level - node->startLevel;
    node->curve = point.curve;
}

void MiniChainEnvelope::formatTime(const libFX::NPoint* point, float offset, char* text)
{
    // Both times are shares of a cycle: 0.25 at 120 BPM and speed 1 is 125.00 ms. A null point
    // leaves just the offset. text must hold kFormatTextCapacity characters.
    const double time = (point ? point->timeMs : 0.0) + double(offset);
    const double ms = double(float(time * samplesPerCycle)) / double(sampleRate) * 1000.0;
    std::snprintf(text, kFormatTextCapacity, "%.2fms", ms);
}

void MiniChainEnvelope::restartAt(double offset)
{
    // The offset counts samples from the start of the cycle; zero, negative and NaN offsets leave
    // the envelope at its start.
    trigger(0.0);
    if (!(offset > 0.0))
        return;
    // The base places a one-shot state only at its start; walk the segments to the offset.
    libFX::NPointVoiceState* state = getBuiltInState();
    double rest = offset;
    for (libFX::NPointNode* node = firstPoint; node; node = node->next) {
        // Whole segments are taken off until the rest falls inside one. With segments of 11025 and
        // 5512 steps, an offset of 12000 leaves 975, which is phase 0.177 of the second. The last
        // segment takes whatever is left, with its phase stopped at 1. The minimum of one step
        // keeps the division below defined.
        const double steps = std::max(1.0, std::trunc(1.0 / (double(speed) * node->rate)));
        if (rest <= steps || !node->next) {
            state->segment = node;
            state->phase = std::min(1.0, rest / steps);
            break;
        }
        rest -= steps;
    }
    state->samplePosition = int32_t(std::min(offset, double(INT32_MAX)));
}

void MiniChainEnvelope::setTiming(float bpm, float speed)
{
    // samplesPerCycle must be set before updateAllPoints, because updatePoint derives each rate
    // from it. 120 BPM at speed 2 gives, at 44.1 kHz, 11025 samples. Neither bpm nor speed may be
    // zero.
    cycleSpeed = speed;
    effectiveTempo = speed * bpm;
    samplesPerCycle = double(sampleRate) * 60.0 / double(effectiveTempo);
    updateAllPoints();
    tempo = bpm;
}

// ---------------------------------------------------------------------------------------------
// Processor

double MiniChainProcessor::cyclePhase(double x, double cycle)
{
    // Floored: a position before the song start still lands inside the cycle.
    const double r = std::fmod(x, cycle);
    const double phase = r < 0.0 ? r + cycle : r;
    // Adding cycle to a tiny negative remainder can round to cycle itself, which lies outside the
    // range and counts as 0. An x of -0.25 in a cycle of 1 gives 0.75.
    return phase < cycle ? phase : 0.0;
}

void MiniChainProcessor::restart(bool fade)
{
    envelope.trigger(0.0);
    phase = 0.0;
    if (fade) {
        envelope.fadeFromLevel = envelope.lastLevel;
        envelope.fadeCountdown = envelope.fadeLength;
    }
}

void MiniChainProcessor::processBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                      int32_t n)
{
    // Positions and phases are in beats. Mode 0 loops on the processor's own phase, mode 1 follows
    // position and loops while playing, and mode 2 runs past the end of the cycle without looping.
    const int32_t m = internalMode;
    const double inc = beatsPerSample;
    const double spb = 1.0 / inc;
    const double speed = envelope.cycleSpeed;
    const double cycle = 1.0 / speed;
    libFX::NPointVoiceState* state = envelope.getBuiltInState();

    bool running = true;
    double current = phase;
    // A start inside a song enters the envelope there: beat 5.25 in a two-beat cycle is phase
    // 1.25, which at 120 BPM is 27562.5 samples in.
    if (m == 1) {
        current = cyclePhase(position, cycle);
        if (restartPending)
            envelope.restartAt(current * spb);
        running = playing;
    }
    // Phase zero marks a fresh start, as after restart(). Processing raises it, so the next block
    // does not place the envelope again.
    if (current <= 0.0 && running) {
        if (m == 0)
            current = cyclePhase(current, cycle);
        else if (m == 1)
            current = cyclePhase(position, cycle);
        envelope.restartAt(current * spb);
    }
    restartPending = false;

    const float spbRounded = float(spb);
    const float fadeLength = float(envelope.fadeLength);
    for (int32_t i = 0; i < n; ++i) {
        float v = envelope.tickVoice(state);
        if (envelope.fadeCountdown > 0) {
            // The old level's weight follows half a cosine: 1 at the full countdown, 0.5 halfway
            // and close to 0 at the last sample.
            const int32_t c = envelope.fadeCountdown;
            const float w = float(std::cos((1.0 - double(float(c) / fadeLength)) * kPi));
            v = v + ((w + 1.0f) * 0.5f) * (envelope.fadeFromLevel - v);
            envelope.fadeCountdown = c - 1;
        }
        if (running) {
            // Glide to the start level before the cycle ends and back out of it after.
            const float start = envelope.startLevel;
            if (current < 1.0) {
                const float g = float(current / speed * spbRounded + double(kEdgeGlide) - spbRounded);
                if (g > 0.0f)
                    v = v + (start - v) * clampTo(g / float(kEdgeGlide), 0.0f, 1.0f);
            } else if (current < 2.0) {
                const float g = float((current - 1.0) / speed * spbRounded);
                if (g < float(kEdgeGlide))
                    v = v + (start - v) * (1.0f - clampTo(g / float(kEdgeGlide), 0.0f, 1.0f));
            }
        }
        // Reading the slot before refilling it delays the audio by kDelayLength samples, at mix 0
        // too. Both inputs are read before the outputs are written, so the block may run in place.
        const float dl = delayLeft[delayIndex];
        const float dr = delayRight[delayIndex];
        delayLeft[delayIndex] = inLeft[i];
        delayRight[delayIndex] = inRight[i];
        delayIndex = delayIndex + 1 < kDelayLength ? delayIndex + 1 : 0;
        // The gain works out as 1 + (v - 1) * mix: level 0.25 at half mix gives 0.625.
        outLeft[i] = dl + (v * dl - dl) * mix;
        outRight[i] = dr + (v * dr - dr) * mix;
        // Kept after the fades, so that the next fade starts from the level in use.
        envelope.lastLevel = v;

        position += inc;
        phase += inc;
        current += inc;
        // The overshoot is kept: phase 1.00002 in a cycle of 1 restarts 0.00002 beats in, so
        // cycles that are no whole number of samples do not drift. The fade hides the jump back to
        // the start of the envelope.
        if (current >= cycle && m != 2 && running) {
            current = cyclePhase(m == 0 ? phase : position, cycle);
            envelope.restartAt(current * spb);
            envelope.fadeFromLevel = envelope.lastLevel;
            envelope.fadeCountdown = envelope.fadeLength;
        }
    }
    phase = current;
}

// ---------------------------------------------------------------------------------------------
// Effect

CFXMiniChain::CFXMiniChain() : store_(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble)
{
    // parameterChanged reads these pairs, so they are cleared before this effect becomes a
    // listener.
    std::memset(modulation_, 0, sizeof modulation_);
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    setTempo(120.0f);
    core_.beatsPerSample = beatsPerSampleAt(120.0);
    core_.envelope.setTiming(120.0f, 1.0f);
    tailLength_ = kTailFrames;
}

CFXMiniChain::~CFXMiniChain()
{
    // The host detached the editor; its destructor leaves a container it still sits in.
    delete editor_;
}

void CFXMiniChain::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (frames <= 0)
        return;
    // The tempo is followed in bypass too, so the cycle length is right when the chain comes back.
    if (transport) {
        const float bpm = transport->tempo;
        if (bpm != tempo_ || std::isnan(bpm) || std::isnan(tempo_))
            setTempo(bpm);
    }
    if (bypass_) {
        // The embedding hosts run the chain in place.
        if (inputs[0] != outputs[0])
            Core::vec_copy(inputs[0], outputs[0], frames);
        if (inputs[1] != outputs[1])
            Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    // A restart needs a change from stopped to a playing value of 1, which must be tested before
    // core_.playing is overwritten. The host position is taken at that moment; afterwards the core
    // counts on by itself.
    if (syncMode_ == kHostSync && transport) {
        const bool running = transport->playing != 0;
        core_.restartPending = transport->playing == 1 && running != core_.playing;
        core_.playing = running;
        if (core_.restartPending)
            core_.position = transport->beatPosition;
    }

    // The block is cut where the countdown ends, so the restart falls on its exact sample. With
    // 200 left and 512 frames, 200 run first, then the restart and the other 312. A countdown of
    // 1000 leaves 488 for the next call; -1 means none is waiting.
    if (syncMode_ == kSeqBD && triggerCountdown_ >= 0) {
        int32_t done = 0;
        while (done < frames) {
            int32_t n = frames - done;
            if (triggerCountdown_ > 0) {
                n = std::min(triggerCountdown_, n);
                triggerCountdown_ -= n;
            } else if (triggerCountdown_ == 0) {
                restart();
                triggerCountdown_ = -1;
            }
            core_.processBlock(inputs[0] + done, inputs[1] + done, outputs[0] + done, outputs[1] + done, n);
            done += n;
        }
    } else {
        core_.processBlock(inputs[0], inputs[1], outputs[0], outputs[1], frames);
    }
    EffectSkeleton::countSilentFrames(tailCounter_, outputs, frames);
}

void CFXMiniChain::restart()
{
    // After a silent stretch nothing is heard that a fade could smooth.
    core_.restart(tailCounter_ < tailLength_);
}

void CFXMiniChain::setSampleRate(float /*rate*/) { tailLength_ = kTailFrames; }

IFXEditor* CFXMiniChain::getEditor() { return editor_; }

void CFXMiniChain::createEditor()
{
    if (editor_)
        return;
    editor_ = FXEditorRegistry::createEditor(*this);
    if (editor_)
        editor_->remember();
}

Ostra::ParameterProperty* CFXMiniChain::getProperty(int32_t id) { return propertyManager_.findPropertyById(id); }

void CFXMiniChain::setTempo(float bpm)
{
    // At tempo 0 a restart would ask for an offset of 0 x infinity; NaN would reach the output.
    if (!(bpm > 0.0f) || !std::isfinite(bpm))
        return;
    tempo_ = bpm;
    core_.beatsPerSample = beatsPerSampleAt(double(bpm));
    core_.envelope.setTiming(bpm, core_.envelope.cycleSpeed);
}

float* CFXMiniChain::getParameter(int32_t index)
{
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

void CFXMiniChain::sideChainTrigger()
{
    if (syncMode_ == kFirstNote)
        restart();
}

void CFXMiniChain::sideChainSetValue(int32_t frames)
{
    // Counts from the first frame of the next process call. A new value replaces one still
    // waiting.
    if (syncMode_ == kSeqBD)
        triggerCountdown_ = frames;
}

void CFXMiniChain::setPlayState(uint8_t running, double position)
{
    if (syncMode_ != kSeqStart)
        return;
    // The position is taken on each call, where the host path takes it at a restart.
    core_.position = position;
    core_.restartPending = running == 1 && (running != 0) != core_.playing;
    core_.playing = running != 0;
}

void CFXMiniChain::setSyncMode(int32_t mode)
{
    syncMode_ = mode;
    // The core treats both transports alike; syncMode_ keeps them apart, so process() and
    // setPlayState do not both drive it.
    core_.internalMode = mode == kSeqStart ? kHostSync : mode;
}

void CFXMiniChain::parameterChanged(Ostra::ParameterProperty* property)
{
    const RenderChange change(*this, property, this);
    if (change.deferred())
        return;
    const float value = modulatedValue(property, property->id >= 0 && property->id < kNumParameters
                                                     ? modulation_[property->id]
                                                     : nullptr);
    switch (property->id) {
    case kMix:
        core_.mix = value;
        break;
    case kScale: {
        // The small addition lifts values that rounding left just below a whole number: 0.99
        // becomes index 1, while 1.9 stays at 1.
        scaleIndex_ = clampTo(int32_t(value + 0.02f), 0, 2);
        MiniChainEnvelope& envelope = core_.envelope;
        core_.beatsPerSample = beatsPerSampleAt(double(envelope.tempo));
        envelope.setTiming(envelope.tempo, kScaleSpeeds[scaleIndex_]);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// State

namespace {

void putFloat(Core::CDataStore& store, const char* key, float value) { store.set_data(key, &value, sizeof value); }
void putInt(Core::CDataStore& store, const char* key, int32_t value) { store.set_data(key, &value, sizeof value); }

template <typename T>
T readRecord(Core::CDataStore& store, const char* key)
{
    void* data = nullptr;
    uint32_t size = 0;
    // A record that is absent or too short reads as zero, so a state lacking a key still loads.
    store.get_data(key, &data, &size);
    T value{};
    if (data && size >= sizeof(T))
        std::memcpy(&value, data, sizeof(T));
    return value;
}

}  // namespace

int32_t CFXMiniChain::getChunk(void** data, int32_t* size)
{
    store_.clear();
    store_.set_compress(true);
    store_.set_scramble(true);
    // The base state is nested as one record, so setChunk can leave it out and load just the
    // envelope.
    void* properties = nullptr;
    int32_t propertiesSize = 0;
    CInsertFX::getChunk(&properties, &propertiesSize);
    if (properties && propertiesSize > 0)
        store_.set_data("ppChunk", properties, uint32_t(propertiesSize));
    MiniChainEnvelope& envelope = core_.envelope;
    putInt(store_, "sync_mode", syncMode_);
    putInt(store_, "num_points", envelope.numPoints);
    putFloat(store_, "start_level", envelope.startLevel);
    char key[64];
    for (int32_t i = 0; i < envelope.numPoints; ++i) {
        const libFX::NPoint* point = envelope.getPoint(i);
        if (!point)
            break;
        std::snprintf(key, sizeof key, "point_%i_time", i);
        putFloat(store_, key, float(point->timeMs));
        std::snprintf(key, sizeof key, "point_%i_curve", i);
        putFloat(store_, key, point->curve);
        std::snprintf(key, sizeof key, "point_%i_level", i);
        putFloat(store_, key, point->level);
        std::snprintf(key, sizeof key, "point_%i_flag", i);
        putInt(store_, key, point->flag);
    }
    void* form = nullptr;
    uint32_t length = 0;
    store_.save_to_memory(&form, &length);
    // A failed or oversized save reports size 0 and a null pointer.
    const int32_t result = form && length <= uint32_t(INT32_MAX) ? int32_t(length) : 0;
    if (data)
        *data = result > 0 ? form : nullptr;
    if (size)
        *size = result;
    return result;
}

void CFXMiniChain::setChunk(const void* data, int32_t size)
{
    store_.clear();
    store_.set_compress(true);
    store_.set_scramble(true);
    store_.load_from_memory(data, data && size > 0 ? uint32_t(size) : 0u);

    // A preset file, and the built-in send shape, bring only the envelope.
    if (!keepSettings_ && !busy_) {
        void* properties = nullptr;
        uint32_t propertiesSize = 0;
        store_.get_data("ppChunk", &properties, &propertiesSize);
        if (properties && propertiesSize > 0 && propertiesSize <= uint32_t(INT32_MAX))
            CInsertFX::setChunk(properties, int32_t(propertiesSize));
        setSyncMode(readRecord<int32_t>(store_, "sync_mode"));
    }

    MiniChainEnvelope& envelope = core_.envelope;
    envelope.clearPoints();
    // Every stored point has records of its own: a damaged count cannot outgrow them.
    const int32_t count = std::min(readRecord<int32_t>(store_, "num_points"), store_.folder_entry_count());
    const float start = readRecord<float>(store_, "start_level");
    char key[64];
    for (int32_t i = 0; i < count; ++i) {
        libFX::NPoint point;
        point.index = i;
        std::snprintf(key, sizeof key, "point_%i_time", i);
        point.timeMs = readRecord<float>(store_, key);
        std::snprintf(key, sizeof key, "point_%i_curve", i);
        point.curve = readRecord<float>(store_, key);
        std::snprintf(key, sizeof key, "point_%i_level", i);
        point.level = readRecord<float>(store_, key);
        std::snprintf(key, sizeof key, "point_%i_flag", i);
        point.flag = readRecord<int32_t>(store_, key);
        envelope.insertPoint(-1, point);
    }
    // Has to be set before the update, since the first segment takes its start level from here.
    envelope.startLevel = start;
    envelope.updateAllPoints();
    envelope.updateAllPoints();
}

void CFXMiniChain::loadSendPreset(bool keep)
{
    namespace store = Ostra::ResourceStore;
    const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
    store::closeArchive();
    store::openArchive(archive.data, archive.size);
    int32_t size = 0;
    void* data = store::hasResource(kSendPresetName) ? store::getResource(kSendPresetName, &size) : nullptr;
    if (data && size >= CSinglePresetFile::kHeaderSize) {
        keepSettings_ = keep;
        // The chunk begins after the file header, and a resource shorter than that is skipped.
        // setChunk reads the resource's own memory, so the release comes after it.
        setChunk(static_cast<const uint8_t*>(data) + CSinglePresetFile::kHeaderSize,
                 size - CSinglePresetFile::kHeaderSize);
        // Only this load keeps the settings: a host's next state load restores them all.
        keepSettings_ = false;
        // Set after the chunk, because the chunk may bring a sync mode of its own.
        if (!keep)
            setSyncMode(kFirstNote);
    }
    store::releaseResource(data);
    store::closeArchive();
}
