/*
 * Plays short previews, one at a time, mixed into the engine's output: a sample file, a
 * sound-browser item, or a tone rendered here from a wavetable or a basic shape. The start methods
 * load or render their source without the engine's processing lock, then take it to set the
 * playback state that render reads frame by frame. Samples play straight from a pool entry held
 * until stopRunning gives it back, while tones are computed in renderBuffer and copied to
 * toneBuffer. Every stop passes through stopRunning, which can leave a short fading tail that
 * render mixes independently of the next preview.
 */
#include "source/engine/CAudioPreviews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/Lock.h"
#include "CORE/PathUtils.h"
#include "source/engine/IPreviewDisplay.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/files/IContentFile.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CBasicWaveForm.h"
#include "source/engine/wavetable/CQuorvelPresetWaveform.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/files/CMultiSample.h"
#include "source/files/WavetableFile.h"
#include "source/files/sample_tune_t.h"

namespace {

// The same owner name goes into each load and each release, so the pool sees both sides of a hold
// under one name.
constexpr const char* kPoolOwner = "CQuorvel";
constexpr const char* kPresetShapePrefix = "#WT_PRESET:";
// Samples per cycle of key 60 at 44,100 Hz, halved: a cycle of n samples read at step
// n / 337.12 sounds key 48.
constexpr double kKeyPeriod = 337.123046875;
constexpr int32_t kFreeformFolder = 9;
// Length of the interpolation kernel in loadPreviewSource, half of it on each side of the read
// point.
constexpr int32_t kTaps = 64;

// A path that leaves the folder it is joined to.
bool leavesFolder(const std::string& item)
{
    // An empty name or one that starts at a root is refused before the segments are looked at.
    if (item.empty() || item[0] == '/' || item[0] == '\\')
        return true;
    size_t start = 0;
    while (start <= item.size()) {
        const size_t end = item.find_first_of("/\\", start);
        const std::string segment = item.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only a whole segment counts: "a/../b" is refused, while "a..b" passes.
        if (segment == "..")
            return true;
        if (end == std::string::npos)
            break;
        // After a trailing separator start equals the size, which substr accepts; the empty last
        // segment then ends the loop.
        start = end + 1;
    }
    return false;
}

// The zone of key 60 at full velocity, when it holds audio: a file the readers could not read
// loads as a zone without data, which is nothing to play.
sample_zone_t* playableZone(CMultiSample* sample)
{
    sample_zone_t* zone = sample ? sample->getZone(60, 1.0f, 0.0f) : nullptr;
    // The left channel decides, as float or as 16-bit data; sampleAt falls back to it when there
    // is no right one.
    if (!zone || zone->numFrames == 0 || (!zone->left && !zone->left16))
        return nullptr;
    return zone;
}

// A read step that is not a usable number plays at the data's own rate.
double usableStep(double s) { return (s >= 0.0 && std::isfinite(s)) ? s : 1.0; }

// Scales the whole tone, then ramps both ends in place. The first and the last frame become 0, so
// the tone starts and ends without a step.
void applyToneGainAndFades(float* tone, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        tone[i] *= CAudioPreviews::kPreviewGain;
    // At most half the tone, so the two ramps cannot overlap; a tone shorter than two fades never
    // reaches full level.
    const int32_t fade = std::min(CAudioPreviews::kEndFadeFrames, frames / 2);
    for (int32_t i = 0; i < fade; ++i) {
        const float g = float(i) / float(CAudioPreviews::kEndFadeFrames);
        tone[i] *= g;
        tone[frames - 1 - i] *= g;
    }
}

}  // namespace

CAudioPreviews::CAudioPreviews(CQuorvel* core) : owner(core) {}

CAudioPreviews::~CAudioPreviews() = default;

// Allocates both buffers on first use and returns false when memory runs out, leaving the members
// as they were so that a later call can try again.
bool CAudioPreviews::makeToneBuffers()
{
    // renderBuffer doubles as the "both exist" flag, which is why it is assigned last.
    if (renderBuffer)
        return true;
    std::unique_ptr<float[]> rendered(new (std::nothrow) float[kToneFrames]());
    std::unique_ptr<float[]> tone(new (std::nothrow) float[kToneFrames]());
    if (!rendered || !tone)
        return false;
    // No lock: the audio thread reads a tone only through the data pointers installTone sets.
    toneBuffer = std::move(tone);
    renderBuffer = std::move(rendered);
    return true;
}

// ---- State -------------------------------------------------------------------------------------

bool CAudioPreviews::isPlaying() const
{
    Core::Threads::ScopedLock processing(owner->getProcessingLock());
    return playing && hasData();
}

// Unlike isPlaying, this counts a tail that is still fading and takes no lock itself.
bool CAudioPreviews::isPreviewSounding() const
{
    return (playing && hasData()) || (tailIndex >= 0 && tailIndex < tailLength);
}

float CAudioPreviews::getPosition() const
{
    Core::Threads::ScopedLock processing(owner->getProcessingLock());
    // The length test also keeps the division below from dividing by 0. Frame 22,050 of 44,100
    // gives 0.5; in a looped sample the value jumps back at each wrap.
    if (!(playing && hasData()) || length <= 0)
        return 0.0f;
    return float(position / double(length));
}

void CAudioPreviews::setVolume(float v)
{
    Core::Threads::ScopedLock processing(owner->getProcessingLock());
    // Kept from one preview to the next: starting a preview resets gain but not volume.
    volume = v;
}

void CAudioPreviews::requestStop()
{
    Core::Threads::ScopedLock processing(owner->getProcessingLock());
    // Does not stop at once. Clearing openEnd puts endFrame and its fade into force in render, and
    // stopAtEnd also ends the preview once the read position has passed endFrame. Each start sets
    // stopAtEnd back to 0.
    stopAtEnd = 1;
    openEnd = 0;
}

// ---- Sample reading ----------------------------------------------------------------------------

void CAudioPreviews::sampleAt(double at, float* left, float* right) const
{
    // Linear interpolation; at must lie in 0 to just below length, which the callers check. At
    // 2.25 the result is three quarters of frame 2 and one quarter of frame 3.
    const int32_t i = int32_t(at);
    const float t = float(at - double(i));
    // The frame after the last one reads as silence: tone buffers end with their data.
    const bool last = i + 1 >= length;
    // Float data wins when present; otherwise shortData[0] must be set. Mono data feeds both
    // outputs.
    if (floatData[0]) {
        const float* l = floatData[0];
        const float* r = floatData[1] ? floatData[1] : l;
        const float l1 = last ? 0.0f : l[i + 1];
        const float r1 = last ? 0.0f : r[i + 1];
        *left = l[i] + (l1 - l[i]) * t;
        *right = r[i] + (r1 - r[i]) * t;
        return;
    }
    constexpr float kScale = 1.0f / 32767.0f;
    const int16_t* l = shortData[0];
    const int16_t* r = shortData[1] ? shortData[1] : l;
    const float l0 = float(l[i]) * kScale;
    const float r0 = float(r[i]) * kScale;
    const float l1 = last ? 0.0f : float(l[i + 1]) * kScale;
    const float r1 = last ? 0.0f : float(r[i + 1]) * kScale;
    *left = l0 + (l1 - l0) * t;
    *right = r0 + (r1 - r0) * t;
}

// ---- Stopping ----------------------------------------------------------------------------------

void CAudioPreviews::stopPreview()
{
    Core::Threads::ScopedLock processing(owner->getProcessingLock());
    stopRunning(true);
}

// Ends the running preview, gives back its pool entry and detaches its view. It takes no lock, so
// the caller must hold the processing lock, as the callers outside render do here.
void CAudioPreviews::stopRunning(bool withTail)
{
    const float m = owner->getDispatcher()->getMasterMixer()->getModulatedVolume() * kPreviewGain;
    // With nothing playing this is skipped, so a tail left by an earlier stop plays out and no
    // entry is released twice.
    if (hasData() && playing) {
        tailLength = kTailFrames;
        // sampleAt may only read inside the data, so a preview that ran past its end gets no tail.
        if (withTail && position >= 0.0 && double(length) > position) {
            float left = 0.0f;
            float right = 0.0f;
            sampleAt(position, &left, &right);
            for (int32_t k = 0; k < kTailFrames; ++k) {
                // The tail holds the one value at the stop position and fades it along a squared
                // ramp: halfway through, shape is 0.5 and the level a quarter.
                const float shape = 1.0f - float(k) / float(kTailFrames);
                tailLeft[k] = left * m * shape * shape;
                tailRight[k] = right * m * shape * shape;
            }
            tailIndex = 0;
        } else {
            tailIndex = -1;
        }
        // The tail is already computed into its own arrays, so the sample data may go while it
        // still sounds.
        owner->getSamplePool()->releaseSampleEntry(sampleEntry, kPoolOwner);
    }
    if (fileView) {
        fileView->setPreviewState(0);
        fileView->requestPreviewRedraw();
    }
    // Dropped after the last notice, so later render calls no longer reach the view.
    fileView = nullptr;
    playing = 0;
    sampleEntry = nullptr;
}

// ---- File previews -----------------------------------------------------------------------------

void CAudioPreviews::previewFile(const char* path, Merra::IPreviewDisplay* view)
{
    CSamplePool* pool = owner->getSamplePool();
    // Loaded before the lock is taken, so reading the file does not hold up audio processing.
    SamplePoolEntry* entry = pool->loadSample(path, kPoolOwner, false, -1, -1);
    if (!entry)
        return;
    sample_zone_t* zone = playableZone(entry->sample);
    if (!zone) {
        pool->releaseSampleEntry(entry, kPoolOwner);
        return;
    }
    {
        Core::Threads::ScopedLock processing(owner->getProcessingLock());
        // The views stop the running preview first; an entry still held would never go back.
        if (sampleEntry)
            pool->releaseSampleEntry(sampleEntry, kPoolOwner);
        playing = 1;
        sampleEntry = entry;
        stopAtEnd = 0;
        // File previews carry on while notes sound; browser items and tones set this to 1 and give
        // way to them.
        stopOnNotes = 0;
        position = 0.0;
        // Data frames per output frame, relative to 44,100 Hz: a 48,000 Hz zone steps by about
        // 1.088.
        step = usableStep(double(zone->sampleRate) / 44100.0);
        openEnd = 0;
        floatData[0] = zone->left;
        // The right channel is taken only in the format of the left, so sampleAt never mixes float
        // and 16-bit data.
        floatData[1] = zone->left ? zone->right : nullptr;
        shortData[0] = zone->left16;
        shortData[1] = zone->left16 ? zone->right16 : nullptr;
        // Frame counts are unsigned in the zone; 3,000,000,000 would turn negative without the
        // limit and is cut to 2,147,483,647.
        length = int32_t(std::min<uint32_t>(zone->numFrames, INT32_MAX));
        fileView = view;
        gain = 1.0f;
        played = 0;
        if (zone->loopEnabled) {
            loop = 1;
            loopStart = int32_t(zone->loopStart);
            loopEnd = int32_t(zone->loopEnd);
            // A loop can repeat without reaching the end of its data, so a fixed number of played
            // frames ends it.
            endFrame = kFilePreviewLoopFrames;
        } else {
            loop = 0;
            endFrame = length;
        }
        // Told before the audio thread can end the preview and say so.
        if (view)
            view->setPreviewState(1);
    }
}

// ---- Sound-browser previews --------------------------------------------------------------------

bool CAudioPreviews::clearReleasedVoices()
{
    // Returns false while any counted voice is unreleased, that is, while a note is still held. If
    // only released voices remain, it stops their generators and returns true. The callers hold
    // the processing lock.
    CModuleDispatcher* dispatcher = owner->getDispatcher();
    CVoicePool* pool = dispatcher->getVoicePool();
    const int32_t counted = pool->getCountedVoices();
    if (counted <= 0)
        return true;
    int32_t released = 0;
    // Generators are marked first and stopped after the loop, so the active list is not changed
    // while it is walked, and nothing is stopped if the answer is false.
    bool marked[CModuleDispatcher::kNumOscillators] = {};
    for (int32_t i = 0; i < pool->getActiveCount(); ++i) {
        const voice_t* voice = pool->getActiveVoice(i);
        if (!voice || !voice->released)
            continue;
        ++released;
        // A released drum voice counts as released but marks no generator.
        if (!voice->drumVoice && voice->generator >= 0 && voice->generator < CModuleDispatcher::kNumOscillators)
            marked[voice->generator] = true;
    }
    // With 3 counted voices of which 2 are released, one is held: nothing is stopped and the
    // preview is refused.
    if (counted > released)
        return false;
    for (int32_t g = 0; g < CModuleDispatcher::kNumOscillators; ++g)
        if (marked[g])
            dispatcher->stopVoicesOfGenerator(g);
    return true;
}

// More than a query: when it returns true, the generators of voices in release have been told to
// stop.
bool CAudioPreviews::isEngineIdle()
{
    Core::Threads::ScopedLock processing(owner->getProcessingLock());
    return clearReleasedVoices();
}

void CAudioPreviews::previewSoundBrowserItem(const char* item)
{
    if (!item)
        return;
    {
        // Held only for the voice check; the lock is taken again once the source is ready.
        Core::Threads::ScopedLock processing(owner->getProcessingLock());
        if (!clearReleasedVoices())
            return;
    }
    if (Core::has_extension(item, "wt|qvf") || std::strstr(item, kPresetShapePrefix)) {
        loadPreviewSource(item);
        return;
    }
    if (Core::has_extension(item, "table")) {
        // The sweep: one second from the table's first position to its last, at key 36.
        std::unique_ptr<IContentFile> file(ContentResolver::get().resolveContentReference(item));
        if (!file)
            return;
        // A separate processor, so rendering the sweep does not touch the oscillators' own.
        auto processor = std::make_unique<CWaveTableProcessor>(owner, 0);
        processor->setTableKind(2);
        if (!processor->loadWavetableFile(file.get()))
            return;
        processor->setVoicePosition(0, 0.0f);
        processor->render(0);
        const int32_t n = std::min(processor->length, CWaveTableProcessor::kWave);
        if (n <= 0 || !makeToneBuffers())
            return;
        const float* wave = processor->getWave(0);
        // Twice the period of key 48 gives key 36: a 2,048-sample cycle steps by about 3.04 and
        // lasts about 674 frames, or 65.4 Hz.
        const double s = usableStep(double(n) / (2.0 * kKeyPeriod));
        double phase = 0.0;
        for (int32_t i = 0; i < kToneFrames; ++i) {
            const int32_t j = std::clamp(int32_t(phase), 0, n - 1);
            const float t = float(phase - double(j));
            const float a = wave[j];
            // The last sample blends into the first, which closes the cycle.
            const float b = wave[j + 1 < n ? j + 1 : 0];
            renderBuffer[i] = a + (b - a) * t;
            phase += s;
            if (phase >= double(n)) {
                // The table position moves only at the end of a cycle, so the wave does not change
                // midway; fmod keeps the fractional overshoot and with it the pitch.
                phase = std::fmod(phase, double(n));
                processor->setVoicePosition(0, float(i) / float(kToneFrames));
                processor->render(0);
            }
        }
        Core::Threads::ScopedLock processing(owner->getProcessingLock());
        installTone(kToneFrames);
        return;
    }
    CSamplePool* pool = owner->getSamplePool();
    SamplePoolEntry* entry = pool->loadSample(item, kPoolOwner, true, -1, -1);
    if (!entry)
        return;
    CMultiSample* sample = entry->sample;
    sample_zone_t* zone = playableZone(sample);
    if (!zone) {
        pool->releaseSampleEntry(entry, kPoolOwner);
        return;
    }
    // Semitones to a rate factor: a transpose of 12 doubles the step, -12 halves it. Chord packs
    // ignore their transpose.
    const double ratio = sample->isChordPack() ? 1.0 : std::pow(2.0, double(sample->transpose) / 12.0);
    Core::Threads::ScopedLock processing(owner->getProcessingLock());
    // Must come before the fields below change: it reads the old data for the tail and releases
    // the old entry.
    stopRunning(true);
    playing = 1;
    sampleEntry = entry;
    stopOnNotes = 1;
    position = 0.0;
    played = 0;
    stopAtEnd = 0;
    step = usableStep(double(zone->sampleRate) * ratio / 44100.0);
    floatData[0] = zone->left;
    floatData[1] = zone->left ? zone->right : nullptr;
    shortData[0] = zone->left16;
    shortData[1] = zone->left16 ? zone->right16 : nullptr;
    gain = sample->gain;
    length = int32_t(std::min<uint32_t>(zone->numFrames, INT32_MAX));
    fileView = nullptr;
    if (zone->loopEnabled) {
        loop = 1;
        loopStart = int32_t(zone->loopStart);
        loopEnd = int32_t(zone->loopEnd);
        endFrame = kBrowserPreviewFrames;
    } else {
        loop = 0;
        // With openEnd set below, this limit applies only after requestStop.
        endFrame = Core::has_extension(item, "grnlr") ? length : std::min(length, kBrowserPreviewFrames);
    }
    openEnd = 1;
}

void CAudioPreviews::loadPreviewSource(const char* item)
{
    if (!item)
        return;
    // The wave, owned by one of these for the length of the render.
    std::unique_ptr<CQuorvelPresetWaveform> shape;
    std::unique_ptr<CBasicWaveForm> fileWave;
    std::unique_ptr<CWaveTableProcessor> freeform;
    // Points into whichever of the three owners was filled, and stays null for an item of no known
    // kind.
    CBasicWaveForm* source = nullptr;
    double transpose = 0.0;
    if (const char* named = std::strstr(item, kPresetShapePrefix)) {
        shape = std::make_unique<CQuorvelPresetWaveform>();
        shape->setPreset(findBasicShapeIndex(named + std::strlen(kPresetShapePrefix)));
        transpose = shape->transpose;
        source = shape.get();
    } else if (Core::has_extension(item, "wt")) {
        std::unique_ptr<IContentFile> file(ContentResolver::get().resolveContentReference(item));
        if (!file)
            return;
        sample_tune_t tune;
        readWavetableFile(tune, file.get());
        // A file that is missing or no wavetable file loads nothing; one without samples is a
        // silent wave.
        if (std::memcmp(tune.magic, "qvwt", 4) != 0)
            return;
        fileWave = std::make_unique<CBasicWaveForm>();
        fileWave->copyWaveData(&tune);
        transpose = fileWave->transpose;
        source = fileWave.get();
    } else if (Core::has_extension(item, "qvf")) {
        // Names a file of the freeform folder; a name that climbs out of it plays nothing.
        if (leavesFolder(item))
            return;
        const std::string path = CQuorvel::getContentPath(kFreeformFolder) + "/" + item;
        Core::CDataStore store;
        store.set_compress(true);
        store.set_scramble(true);
        store.load_from_file(path.c_str());
        freeform = std::make_unique<CWaveTableProcessor>(owner, 0);
        freeform->setTableKind(0);
        freeform->readFreeformChunk(store, nullptr, 0);
        freeform->render(0);
        transpose = 0.0;
        source = freeform.get();
    }

    if (!makeToneBuffers())
        return;
    // A missing wave, or one of no samples, gives a silent tone.
    std::fill(renderBuffer.get(), renderBuffer.get() + kToneFrames, 0.0f);
    const float* wave = source ? source->getWave(0) : nullptr;
    const int32_t n = source && wave ? source->length : 0;
    if (n > 0) {
        // The added 12 semitones raise key 48 to key 60: 2,048 samples without transpose step by
        // about 12.15, a cycle of about 168.6 frames.
        const double s = usableStep(double(n) * std::pow(2.0, (12.0 + transpose) / 12.0) / kKeyPeriod);
        const double f = s > 0.0 ? s : 1e-25;
        // Above a step of 1 the cutoff drops by the same factor, so harmonics that would fold back
        // at the higher pitch are filtered out.
        const double c = std::min(1.0, 1.0 / f) * std::numbers::pi;
        double phase = 0.0;
        for (int32_t frame = 0; frame < kSingleCycleFrames; ++frame) {
            const int32_t j = int32_t(phase);
            double t = phase - double(j);
            // At k = 0 a zero t would make the kernel 0 / 0; this tiny offset yields its limit c /
            // pi instead.
            if (t == 0.0)
                t = 1e-25;
            double sum = 0.0;
            for (int32_t k = -kTaps / 2; k < kTaps / 2; ++k) {
                const double x = double(k) - t;
                const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / double(kTaps / 2));
                // The remainder of a negative number is negative in C++: j = 3, k = -32 and n =
                // 2,048 give -29, moved to 2,019. Cycles shorter than the kernel simply repeat.
                int32_t index = (j + k) % n;
                if (index < 0)
                    index += n;
                // Windowed sinc: the cosine window brings the kernel to 0 at 32 samples from the
                // read point.
                sum += window * std::sin(c * x) / (std::numbers::pi * x) * double(wave[index]);
            }
            renderBuffer[frame] = float(sum);
            phase += s;
            if (phase >= double(n)) {
                phase = std::fmod(phase, double(n));
                if (shape)
                    shape->render(0);
            }
        }
    }
    Core::Threads::ScopedLock processing(owner->getProcessingLock());
    installTone(kSingleCycleFrames);
}

// Makes the first frames of renderBuffer the running preview. The caller must hold the processing
// lock and have had success from makeToneBuffers.
void CAudioPreviews::installTone(int32_t frames)
{
    // Has to precede the copy below, because a running tone's tail is read from the toneBuffer
    // that the copy overwrites.
    stopRunning(true);
    playing = 1;
    stopOnNotes = 1;
    floatData[0] = toneBuffer.get();
    floatData[1] = toneBuffer.get();
    shortData[0] = shortData[1] = nullptr;
    sampleEntry = nullptr;
    position = 0.0;
    // The pitch is already in the rendered samples, so they are read one to one.
    step = 1.0;
    loop = 0;
    stopAtEnd = 0;
    length = endFrame = frames;
    played = 0;
    fileView = nullptr;
    gain = 1.0f;
    std::copy(renderBuffer.get(), renderBuffer.get() + frames, toneBuffer.get());
    applyToneGainAndFades(toneBuffer.get(), frames);
    openEnd = 1;
}

// ---- Rendering ---------------------------------------------------------------------------------

void CAudioPreviews::render(float** channels, int32_t frames)
{
    // Output is added to what the channels already hold.
    float* left = channels[0];
    float* right = channels[1];
    bool done = false;
    // The end fade brought the level to 0: nothing is left for a tail to fade out.
    bool fadedOut = false;
    for (int32_t f = 0; f < frames; ++f) {
        if (playing && hasData() && !done) {
            // Written as a negation so that a position that is not a number also ends the preview.
            if (!(position >= 0.0 && position < double(length))) {
                done = true;
            } else {
                const double at = position;
                position += step;
                float l = 0.0f;
                float r = 0.0f;
                sampleAt(at, &l, &r);
                float g = volume * kPreviewGain * gain;
                // Counts played output frames, not data frames: with half of kEndFadeFrames left,
                // the level is 0.5.
                if (!openEnd && endFrame - played < kEndFadeFrames)
                    g *= std::clamp(float(endFrame - played) / float(kEndFadeFrames), 0.0f, 1.0f);
                left[f] += l * g;
                right[f] += r * g;
                // Subtracting the loop length keeps the fraction: with a loop from 100 to 200,
                // position 200.5 becomes 100.5.
                if (loop && position >= double(loopEnd))
                    position -= double(loopEnd - loopStart);
                ++played;
                if (!openEnd && played >= endFrame) {
                    done = true;
                    fadedOut = true;
                }
            }
        }
        // Runs whether or not a preview plays, so the old sound fades out under the start of the
        // next one.
        if (tailIndex >= 0 && tailIndex < tailLength) {
            left[f] += tailLeft[tailIndex];
            right[f] += tailRight[tailIndex];
            ++tailIndex;
        }
        if (stopAtEnd && position >= double(endFrame))
            done = true;
    }
    if (tailIndex >= tailLength)
        tailIndex = -1;
    if (!playing)
        return;
    CVoicePool* pool = owner->getDispatcher()->getVoicePool();
    // Checked once per block, after mixing; a tail written here therefore begins with the next
    // block.
    if ((pool->getCountedVoices() > 0 && stopOnNotes == 1) || done) {
        stopRunning(!fadedOut);
        return;
    }
    if (fileView) {
        fileView->setPreviewPosition(length > 0 ? float(position / double(length)) : float(position));
        fileView->requestPreviewRedraw();
    }
}
