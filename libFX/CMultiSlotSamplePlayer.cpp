#include "libFX/CMultiSlotSamplePlayer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

#include "CORE/VectorOps.h"

namespace libFX {

namespace {

// Gains of a balance pan position p (0.5 = centre): each side at full level up to the centre.
float leftPanFactor(float p) { return std::clamp(2.0f * (1.0f - p), 0.0f, 1.0f); }
float rightPanFactor(float p) { return std::clamp(2.0f * p, 0.0f, 1.0f); }

float smoothTowards(float value, float target)
{
    return static_cast<float>(value + 0.01 * (double(target) - value));
}

void zeroFrames(float* const buffers[2], int32_t frames)
{
    Core::vec_zero(buffers[0], frames);
    Core::vec_zero(buffers[1], frames);
}

// End point in frames, kept inside the sample so that interpolation stays in the buffer.
int32_t endFrameOf(const SampleSlot& slot, const SampleSlotVoice& voice)
{
    const float end = float(slot.length) * slot.end * voice.lengthScale;
    if (!(end > 0.0f))
        return 0;
    return std::min(static_cast<int32_t>(end), slot.length);
}

// What one block of a voice needs beyond the voice and the slot.
struct VoiceBlock {
    float* left;
    float* right;
    int32_t frames;
    float speed;
    int32_t endFrame;
    double startPosition;  // P0
};

void readCopy(const SampleSlot& slot, SampleSlotVoice& voice, const VoiceBlock& b)
{
    const double available = std::min(double(b.frames), double(b.endFrame) - voice.position);
    const int32_t n = std::max(0, static_cast<int32_t>(available));
    const int32_t from = static_cast<int32_t>(voice.position);
    Core::vec_copy(slot.samples[0] + from, b.left, n);
    Core::vec_copy(slot.samples[1] + from, b.right, n);
    Core::vec_zero(b.left + n, b.frames - n);
    Core::vec_zero(b.right + n, b.frames - n);
    voice.position += b.frames;
}

void readInterpolated(const SampleSlot& slot, SampleSlotVoice& voice, const VoiceBlock& b)
{
    const float* l = slot.samples[0];
    const float* r = slot.samples[1];
    for (int32_t i = 0; i < b.frames; ++i) {
        if (voice.position >= b.endFrame) {
            b.left[i] = 0.0f;
            b.right[i] = 0.0f;
            continue;
        }
        const double x = voice.reverse ? double(b.endFrame) - 1.0 - voice.position : voice.position;
        const int32_t k = static_cast<int32_t>(x);
        const float fraction = static_cast<float>(x - k);
        // Past the last frame the sample is silent: a buffer need not carry a zeroed tail.
        const bool last = k + 1 >= slot.length;
        const float nextLeft = last ? 0.0f : l[k + 1];
        const float nextRight = last ? 0.0f : r[k + 1];
        b.left[i] = l[k] + (nextLeft - l[k]) * fraction;
        b.right[i] = r[k] + (nextRight - r[k]) * fraction;
        voice.position += b.speed;
    }
}

void readSamples(const SampleSlot& slot, SampleSlotVoice& voice, const VoiceBlock& b)
{
    // Whole-frame forward playback at the original pitch is a plain copy.
    if (b.speed == 1.0f && voice.position == std::floor(voice.position) && !voice.reverse)
        readCopy(slot, voice, b);
    else
        readInterpolated(slot, voice, b);
    if (voice.position >= b.endFrame)
        voice.position = slot.length;
}

void applyChannelGain(float* out, int32_t frames, float previous, float target)
{
    if (previous == target)
        Core::vec_mul_const(out, target, out, frames);
    else
        Core::vec_ramp(out, previous, target, frames);
}

// The spike: target x (1 + spike x table[...]) over the table's remaining entries.
void applySpikeGain(const SampleSlot& slot, const SampleSlotVoice& voice, float* out, int32_t frames,
                    float target)
{
    const int32_t boosted = std::min(voice.spikeRemaining, frames);
    const float* table = slot.spikeTable + (slot.spikeTableLength - voice.spikeRemaining);
    Core::vec_set(target, slot.gainScratch, frames);
    Core::vec_add_product_const(table, slot.spike * target, slot.gainScratch, boosted);
    Core::vec_mul(out, slot.gainScratch, out, frames);
}

void applyGain(const SampleSlot& slot, SampleSlotVoice& voice, const VoiceBlock& b)
{
    const float p = voice.smoothedPan + voice.panOffset;
    const float level = voice.smoothedVolume * voice.smoothedGain * voice.velocity;
    const float targetL = leftPanFactor(p) * level;
    const float targetR = rightPanFactor(p) * level;
    if (voice.spikeRemaining > 0) {
        applySpikeGain(slot, voice, b.left, b.frames, targetL);
        applySpikeGain(slot, voice, b.right, b.frames, targetR);
        voice.spikeRemaining -= std::min(voice.spikeRemaining, b.frames);
        return;
    }
    applyChannelGain(b.left, b.frames, voice.leftGain, targetL);
    applyChannelGain(b.right, b.frames, voice.rightGain, targetR);
    voice.leftGain = targetL;
    voice.rightGain = targetR;
}

// One-pole low-pass into one-pole high-pass, y = lp - hp. Worked in double so that the drum
// kit's defaults (low-pass 1, high-pass 0) pass every sample bit for bit.
float filterSample(float x, float& lp, float& hp, double a, double c)
{
    lp = static_cast<float>(lp + (double(x) - lp) * a);
    hp = static_cast<float>(hp + (double(lp) - hp) * c);
    return lp - hp;
}

void applyFilters(const SampleSlot& slot, SampleSlotVoice& voice, const VoiceBlock& b)
{
    const double a = slot.lowPass / 22050.0;
    const double c = slot.highPass / 22050.0;
    float* state = voice.filterState;
    for (int32_t i = 0; i < b.frames; ++i) {
        b.left[i] = filterSample(b.left[i], state[0], state[2], a, c);
        b.right[i] = filterSample(b.right[i], state[1], state[3], a, c);
    }
}

// The envelope table spans the sample; it is walked at the tune ratio (the voice's key does not
// stretch it).
void applyEnvelope(const SampleSlot& slot, const SampleSlotVoice& voice, const VoiceBlock& b)
{
    const float* table = slot.envelope.table;
    const double scale = double(SampleSlotEnvelope::kTableSteps) / slot.envelope.tableSpan;
    for (int32_t i = 0; i < b.frames; ++i) {
        const double walk = b.startPosition + double(i) * slot.tuneRatio;
        const double u = voice.reverse ? std::clamp(double(b.endFrame) - walk, 0.0, double(slot.length)) : walk;
        const double t = std::clamp(u * scale, 0.0, double(SampleSlotEnvelope::kTableSteps - 1));
        const int32_t k = static_cast<int32_t>(t);
        const float g = table[k] + (table[k + 1] - table[k]) * static_cast<float>(t - k);
        b.left[i] *= g;
        b.right[i] *= g;
    }
}

// First frame of the fade in the block that decides it: the crossing of the fade start or the
// choke, whichever comes first; 0 when neither lies inside the block.
int32_t fadeStartFrame(const SampleSlotVoice& voice, const VoiceBlock& b, int32_t fadeStart)
{
    int32_t m = b.frames;
    const double p1 = voice.position;
    if (b.startPosition <= fadeStart && fadeStart <= p1)
        m = std::min(m, static_cast<int32_t>(double(b.frames) + fadeStart - p1));
    if (voice.chokeOffset >= 0 && voice.chokeOffset < b.frames)
        m = std::min(m, voice.chokeOffset);
    return m >= 1 && m <= b.frames - 1 ? m : 0;
}

void applyEndFade(const SampleSlot& slot, SampleSlotVoice& voice, const VoiceBlock& b)
{
    const int32_t fadeLength = std::max(1, std::min(slot.length, CMultiSlotSamplePlayer::kMaxFadeFrames));
    const int32_t fadeStart = static_cast<int32_t>(float(b.endFrame) - b.speed * float(fadeLength));
    int32_t from = 0;
    if (!voice.fadeStarted && (voice.position >= fadeStart || voice.chokeOffset != -1)) {
        from = fadeStartFrame(voice, b, fadeStart);
        voice.fadeStarted = true;
        voice.fadeActive = true;
        voice.fadeCounter = 0;
        voice.fadeLength = fadeLength;
    }
    if (!voice.fadeActive)
        return;
    // Frames after the fade has run out stay silent (the factor is clamped at 0).
    const float length = float(voice.fadeLength);
    for (int32_t i = from; i < b.frames; ++i) {
        const float g = std::clamp((length - float(voice.fadeCounter)) / length, 0.0f, 1.0f);
        b.left[i] *= g;
        b.right[i] *= g;
        if (voice.fadeCounter < voice.fadeLength)
            ++voice.fadeCounter;
    }
    if (voice.fadeCounter >= voice.fadeLength)
        voice.position = slot.length + 1.0;
}

}  // namespace

CMultiSlotSamplePlayer::CMultiSlotSamplePlayer(int32_t slotCount)
    : slotCount_(std::max(slotCount, 0))
    , voicesPerSlot_(kVoicesPerSlot)
    , slots_(new SampleSlot[static_cast<size_t>(slotCount_)])
{
    for (int32_t s = 0; s < slotCount_; ++s) {
        SampleSlot& slot = slots_[s];
        slot.spikeTableLength = kSpikeTableLength;
        slot.spikeTable = Core::vec_alloc(kSpikeTableLength);
        for (int32_t i = 0; i < kSpikeTableLength; ++i) {
            const float x = float(i) / float(kSpikeTableLength);
            slot.spikeTable[i] = 1.0f - 3.0f * x / (2.0f * x + 1.0f);
        }
        slot.voicesPerSlot = voicesPerSlot_;
        slot.voices = os::ZeroPageArray<SampleSlotVoice>(size_t(voicesPerSlot_));
        slot.envelope.reserveVoiceStates(voicesPerSlot_);
        resetSlotEnvelope(s);
    }
}

CMultiSlotSamplePlayer::~CMultiSlotSamplePlayer()
{
    for (int32_t s = 0; s < slotCount_; ++s) {
        Core::vec_free(slots_[s].gainScratch);
        Core::vec_free(slots_[s].spikeTable);
    }
}

float CMultiSlotSamplePlayer::pitch(float semitones)
{
    return std::pow(2.0f, (51.0f + semitones) / 12.0f) * 13.75f / 261.62555f;
}

void CMultiSlotSamplePlayer::setSampleRate(float rate)
{
    for (int32_t s = 0; s < slotCount_; ++s)
        slots_[s].sampleRate = rate;
}

void CMultiSlotSamplePlayer::setMaxBlockSize(int32_t frames)
{
    for (int32_t s = 0; s < slotCount_; ++s) {
        SampleSlot& slot = slots_[s];
        Core::vec_free(slot.gainScratch);
        slot.gainScratch = frames > 0 ? Core::vec_alloc(frames) : nullptr;
        slot.scratchLength = slot.gainScratch ? frames : 0;
    }
}

void CMultiSlotSamplePlayer::setVoicesPerSlot(int32_t count)
{
    if (count < 1 || count == voicesPerSlot_)
        return;
    // Everything is reserved before anything changes, so a failure leaves the old voices. Fresh
    // voices are zero bytes, which is stopped: nothing is written to them here.
    std::unique_ptr<os::ZeroPageArray<SampleSlotVoice>[]> fresh(
        new (std::nothrow) os::ZeroPageArray<SampleSlotVoice>[static_cast<size_t>(slotCount_)]);
    if (!fresh)
        return;
    try {
        for (int32_t s = 0; s < slotCount_; ++s)
            fresh[s] = os::ZeroPageArray<SampleSlotVoice>(size_t(count));
    } catch (const std::bad_alloc&) {
        return;
    }
    voicesPerSlot_ = count;
    for (int32_t s = 0; s < slotCount_; ++s) {
        SampleSlot& slot = slots_[s];
        slot.voices = std::move(fresh[s]);
        slot.writtenVoices = 0;
        slot.voicesPerSlot = count;
        slot.envelope.reserveVoiceStates(count);
        slot.nextVoice = count > 1 ? 1 : 0;
        slot.currentVoice = 0;
    }
}

void CMultiSlotSamplePlayer::setSlotParameter(int32_t slotIndex, int32_t kind, float value)
{
    if (!validSlot(slotIndex))
        return;
    SampleSlot& slot = slots_[slotIndex];
    switch (kind) {
    case kVolume: slot.volume = value; break;
    case kTranspose:
        slot.transpose = value;
        slot.tuneRatio = pitch(value);
        break;
    case kSpike: slot.spike = value; break;
    case kPan: slot.pan = 0.5f + 0.5f * value; break;
    case kDelay:
        slot.delay = value;
        slot.delayFrames = static_cast<int32_t>(double(value) * slot.sampleRate * 0.001);
        break;
    case kLowPass: slot.lowPass = value * value * 22050.0f; break;
    case kHighPass: slot.highPass = value * value * 22050.0f; break;
    case kStart: slot.start = value; break;
    case kEnd: slot.end = value; break;
    case kGain: slot.gain = value; break;
    default: break;
    }
}

void CMultiSlotSamplePlayer::setSlotVoiceMode(int32_t slot, int32_t mode)
{
    if (validSlot(slot))
        slots_[slot].voiceMode = mode;
}

int32_t CMultiSlotSamplePlayer::getSlotVoiceMode(int32_t slot) const
{
    return validSlot(slot) ? slots_[slot].voiceMode : 1;
}

void CMultiSlotSamplePlayer::setSlotReverse(int32_t slot, bool reverse)
{
    if (validSlot(slot))
        slots_[slot].reverse = reverse;
}

void CMultiSlotSamplePlayer::setSlotStartOffset(int32_t slot, float frames)
{
    if (validSlot(slot))
        slots_[slot].startOffset = frames;
}

void CMultiSlotSamplePlayer::releaseSampleData(SampleSlot& slot, float* const* keep)
{
    if (!slot.ownsData)
        return;
    // Never free a buffer that stays in use, nor one buffer twice when both channels share it.
    auto kept = [keep](float* buffer) { return keep && (buffer == keep[0] || buffer == keep[1]); };
    float* left = slot.samples[0];
    float* right = slot.samples[1];
    if (!kept(left))
        Core::vec_free(left);
    if (right != left && !kept(right))
        Core::vec_free(right);
}

void CMultiSlotSamplePlayer::setSlotSampleData(int32_t slotIndex, float* const* pair, int32_t length,
                                               int32_t dataSampleRate, bool ownsData)
{
    if (!validSlot(slotIndex))
        return;
    SampleSlot& slot = slots_[slotIndex];
    releaseSampleData(slot, pair);
    slot.samples[0] = pair ? pair[0] : nullptr;
    slot.samples[1] = pair ? pair[1] : nullptr;
    slot.length = std::max(length, 0);
    slot.ownsData = ownsData;
    slot.dataSampleRate = dataSampleRate;
    slot.envelope.tableSpan = double(slot.length);
    stopSlotVoices(slot);
}

void CMultiSlotSamplePlayer::getSlotSampleInfo(int32_t slot, float* const** pair, int32_t* length,
                                               int32_t* dataSampleRate) const
{
    if (!validSlot(slot))
        return;
    if (pair)
        *pair = slots_[slot].samples;
    if (length)
        *length = slots_[slot].length;
    if (dataSampleRate)
        *dataSampleRate = slots_[slot].dataSampleRate;
}

int32_t CMultiSlotSamplePlayer::getSlotSampleLength(int32_t slot) const
{
    return validSlot(slot) ? slots_[slot].length : 0;
}

bool CMultiSlotSamplePlayer::hasSample(int32_t slot) const
{
    return validSlot(slot) && slots_[slot].length > 0;
}

SampleSlotEnvelope* CMultiSlotSamplePlayer::getSlotEnvelope(int32_t slot)
{
    return validSlot(slot) ? &slots_[slot].envelope : nullptr;
}

void CMultiSlotSamplePlayer::resetSlotEnvelope(int32_t slot)
{
    if (validSlot(slot))
        slots_[slot].envelope.resetToFlat();
}

void CMultiSlotSamplePlayer::restartSlotEnvelopes(int32_t slotIndex)
{
    if (!validSlot(slotIndex))
        return;
    SampleSlot& slot = slots_[slotIndex];
    for (int32_t v = 0; v < voicesPerSlot_; ++v)
        slot.envelope.restartVoice(v);
}

int32_t CMultiSlotSamplePlayer::startVoice(int32_t slotIndex, float velocity, float panOffset, float key,
                                           float lengthScale, int32_t frameOffset)
{
    if (!validSlot(slotIndex))
        return -1;
    SampleSlot& slot = slots_[slotIndex];
    const int32_t index = slot.nextVoice;
    slot.nextVoice = (index + 1) % voicesPerSlot_;

    SampleSlotVoice& voice = writableVoice(slot, index);
    voice = SampleSlotVoice{};
    voice.started = true;
    voice.chokeOffset = -1;
    // Reading starts no earlier than the first frame of the buffer.
    voice.position = std::max(0.0, double(float(slot.length) * slot.start + slot.startOffset));
    voice.velocity = velocity;
    voice.panOffset = panOffset;
    voice.key = key;
    voice.lengthScale = lengthScale;
    voice.delay = slot.delayFrames + frameOffset;
    voice.smoothedVolume = slot.volume;
    voice.smoothedGain = slot.gain;
    voice.smoothedPan = slot.pan;
    voice.reverse = slot.reverse;
    voice.spikeRemaining = slot.spike > 0.0f ? slot.spikeTableLength : 0;
    slot.envelope.restartVoice(index);

    const float p = slot.pan + panOffset;
    const float level = slot.volume * slot.gain * velocity;
    voice.leftGain = leftPanFactor(p) * level;
    voice.rightGain = rightPanFactor(p) * level;

    if (slot.voiceMode == 0 && slot.currentVoice != index)
        writableVoice(slot, slot.currentVoice).chokeOffset = frameOffset;
    slot.currentVoice = index;
    return slotIndex * voicesPerSlot_ + index;
}

void CMultiSlotSamplePlayer::renderVoice(int32_t globalVoice, float* const buffers[2], int32_t frames)
{
    if (!validVoice(globalVoice) || !buffers || !buffers[0] || !buffers[1] || frames <= 0)
        return;
    SampleSlot& slot = slots_[globalVoice / voicesPerSlot_];
    if (!slot.samples[0] || !slot.samples[1] || slot.length <= 0)
        return;
    SampleSlotVoice& voice = writableVoice(slot, globalVoice % voicesPerSlot_);
    if (frames > slot.scratchLength) {
        assert(!"renderVoice beyond the maximum block size");
        zeroFrames(buffers, frames);
        return;
    }

    int32_t offset = 0;
    if (voice.delay > frames) {
        voice.delay -= frames;
        zeroFrames(buffers, frames);
        return;
    }
    if (voice.delay >= 1) {
        offset = voice.delay;
        zeroFrames(buffers, offset);
        voice.delay = -1;
    }
    if (offset >= frames)
        return;

    VoiceBlock b;
    b.left = buffers[0] + offset;
    b.right = buffers[1] + offset;
    b.frames = frames - offset;
    b.speed = pitch(voice.key) * slot.tuneRatio;
    b.endFrame = endFrameOf(slot, voice);
    b.startPosition = voice.position;

    readSamples(slot, voice, b);
    voice.smoothedVolume = smoothTowards(voice.smoothedVolume, slot.volume);
    voice.smoothedGain = smoothTowards(voice.smoothedGain, slot.gain);
    voice.smoothedPan = smoothTowards(voice.smoothedPan, slot.pan);
    applyGain(slot, voice, b);
    applyFilters(slot, voice, b);
    if (slot.envelopeOn)
        applyEnvelope(slot, voice, b);
    applyEndFade(slot, voice, b);
}

bool CMultiSlotSamplePlayer::isVoiceFinished(int32_t globalVoice) const
{
    if (!validVoice(globalVoice))
        return true;
    const SampleSlot& slot = slots_[globalVoice / voicesPerSlot_];
    const int32_t index = globalVoice % voicesPerSlot_;
    // Past the last voice written the page may never have been touched: not read either.
    if (index >= slot.writtenVoices || !slot.voices[index].started)
        return true;
    const SampleSlotVoice& voice = slot.voices[index];
    const int32_t limit = std::min(slot.length, static_cast<int32_t>(float(slot.length) * slot.end + kFinishMargin));
    return voice.position >= limit;
}

void CMultiSlotSamplePlayer::releaseVoiceAt(int32_t globalVoice, int32_t slot, int32_t frameOffset)
{
    if (!validVoice(globalVoice) || globalVoice / voicesPerSlot_ != slot) {
        assert(!"releaseVoiceAt: the voice does not belong to the slot");
        return;
    }
    writableVoice(slots_[slot], globalVoice % voicesPerSlot_).chokeOffset = frameOffset;
}

int32_t CMultiSlotSamplePlayer::getCurrentVoice(int32_t slot) const
{
    return validSlot(slot) ? slot * voicesPerSlot_ + slots_[slot].currentVoice : -1;
}

void CMultiSlotSamplePlayer::setVoiceState(int32_t slot, int32_t globalVoice, int32_t value)
{
    if (validSlot(slot) && globalVoice >= 0)
        writableVoice(slots_[slot], globalVoice % voicesPerSlot_).mark = value;
}

int32_t CMultiSlotSamplePlayer::getVoiceState(int32_t slot, int32_t globalVoice) const
{
    if (!validSlot(slot) || globalVoice < 0)
        return 0;
    const int32_t index = globalVoice % voicesPerSlot_;
    return index < slots_[slot].writtenVoices ? slots_[slot].voices[index].mark : 0;
}

int32_t CMultiSlotSamplePlayer::getSlotPlayPosition(int32_t slotIndex) const
{
    if (!validSlot(slotIndex))
        return -1;
    const SampleSlot& slot = slots_[slotIndex];
    if (slot.currentVoice >= slot.writtenVoices || !slot.voices[slot.currentVoice].started)
        return -1;
    const SampleSlotVoice& voice = slot.voices[slot.currentVoice];
    const int32_t playing = std::min(static_cast<int32_t>(kFinishMargin + float(slot.length) * slot.end), slot.length);
    if (!(voice.position < playing))
        return -1;
    if (!voice.reverse)
        return static_cast<int32_t>(voice.position);
    const int32_t d = std::min(slot.length, static_cast<int32_t>(float(slot.length) * slot.end * voice.lengthScale));
    const int32_t cursor = std::min(static_cast<int32_t>(d - voice.position), d);
    return cursor < 0 ? -1 : cursor;
}

const SampleSlotVoice& CMultiSlotSamplePlayer::voiceAt(int32_t globalVoice) const
{
    return slots_[globalVoice / voicesPerSlot_].voices[globalVoice % voicesPerSlot_];
}

void CMultiSlotSamplePlayer::stopVoice(SampleSlot& slot, SampleSlotVoice& voice)
{
    voice.chokeOffset = -1;
    voice.position = slot.length + 1.0;
    voice.fadeCounter = 0;
    voice.fadeActive = false;
    voice.spikeRemaining = -1;
}

SampleSlotVoice& CMultiSlotSamplePlayer::writableVoice(SampleSlot& slot, int32_t index)
{
    if (index >= slot.writtenVoices)
        slot.writtenVoices = index + 1;
    return slot.voices[index];
}

// The voices past the last one written are stopped already (zero bytes), and so are their
// envelope states: a stop writes nothing there.
void CMultiSlotSamplePlayer::stopSlotVoices(SampleSlot& slot)
{
    for (int32_t v = 0; v < slot.writtenVoices; ++v) {
        stopVoice(slot, slot.voices[v]);
        slot.envelope.stopVoice(v);
    }
}

void CMultiSlotSamplePlayer::resetSlotVoices(int32_t slot)
{
    if (validSlot(slot))
        stopSlotVoices(slots_[slot]);
}

void CMultiSlotSamplePlayer::stopAllVoices()
{
    for (int32_t s = 0; s < slotCount_; ++s)
        stopSlotVoices(slots_[s]);
}

}  // namespace libFX
