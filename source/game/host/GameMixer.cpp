/*
 * Starts, stops and mixes the game's voices, which share one array under one lock. Starting a
 * sound only fills in a voice; the next mix reads it from there and moves its position on. A null
 * sound marks a voice as free, so stopping comes down to clearing that pointer. The frame counter
 * grows with each mixed block and stamps the effect starts for the restart guard.
 */
#include "source/game/host/GameMixer.h"

#include "source/game/host/GameSound.h"

using Core::Threads::ScopedLock;

GameMixer::GameMixer()
{
    Core::Threads::create_lock(lock);
}

GameMixer::~GameMixer() { Core::Threads::destroy_lock(lock); }

// The guard compares the low 32 bits of the counters, so it keeps working after the counter
// passes 2^32 frames (27 hours).
bool GameMixer::canRestart(const GameSound* sound) const
{
    if (!sound)
        return true;
    for (int32_t n = 0; n < kEffectVoices; ++n) {
        const GameVoice& voice = voices[size_t(n)];
        if (voice.sound != sound)
            continue;
        // A start at frame 44,100 is still refused at 44,982 (882 frames) and allowed at 44,983.
        // Across the wrap, a start at 4,294,967,000 and a counter whose low bits read 100 give
        // 396.
        const auto since = int32_t(uint32_t(frameCounter) - uint32_t(voice.startFrame));
        return since > kRestartGuardFrames;
    }
    return true;
}

int32_t GameMixer::playSound(const GameSound* sound, float gain)
{
    ScopedLock held(&lock);
    if (!canRestart(sound))
        return -1;
    const int32_t n = nextVoice;
    nextVoice = (n + 1) % kEffectVoices;
    GameVoice& voice = voices[size_t(n)];
    voice.looping = false;
    voice.position = 0.0;
    voice.sound = sound;
    voice.gain = gain;
    voice.voiceNumber = n;
    voice.startFrame = frameCounter;
    voice.step = sound ? float(sound->step) : 1.0f;
    return n;
}

void GameMixer::stopVoice(int32_t n)
{
    ScopedLock held(&lock);
    if (n < 0 || n >= kEffectVoices || voices[size_t(n)].voiceNumber != n)
        return;
    voices[size_t(n)].sound = nullptr;
}

void GameMixer::playMusic(const GameSound* sound, float gain)
{
    ScopedLock held(&lock);
    GameVoice& music = voices[kMusicVoice];
    music.looping = true;
    music.position = 0.0;
    music.sound = sound;
    music.gain = gain;
    music.step = sound ? float(sound->step) : 1.0f;
    music.loopEnd = sound ? sound->loopEnd : 0;
    music.loopStart = sound ? sound->loopStart : 0;
}

void GameMixer::silence(const GameSound* sound)
{
    if (!sound)
        return;
    // A mix holds this lock for its whole block, so once this returns no block is still reading
    // the sound and the caller may free it.
    ScopedLock held(&lock);
    for (GameVoice& voice : voices)
        if (voice.sound == sound)
            voice.sound = nullptr;
}

void GameMixer::mix(float* left, float* right, int32_t frames)
{
    ScopedLock held(&lock);
    const float mixGain = kMixGain * volume;
    for (GameVoice& voice : voices)
        if (voice.sound)
            mixVoice(voice, left, right, frames, mixGain);
    // Counts blocks without a playing voice too, so the restart guard measures output time.
    frameCounter += frames;
}

void GameMixer::mixVoice(GameVoice& voice, float* left, float* right, int32_t frames, float mixGain)
{
    const GameSound& sound = *voice.sound;
    // Interpolation reads frame i + 1, so an effect of 100 frames ends at 99: the last pair read
    // is 98 and 99.
    const double end = voice.looping ? voice.loopEnd : sound.frames - 1;
    const float* l = sound.left;
    const float* r = sound.right;
    for (int32_t k = 0; k < frames; ++k) {
        if (!(voice.position < end)) {
            // Music goes back to its loop start from the next block on; an effect is done.
            if (voice.looping)
                voice.position = sound.loopStart;
            else
                voice.sound = nullptr;
            return;
        }
        const auto i = size_t(voice.position);
        // Position 10.25 gives i = 10 and f = 0.25: three quarters of frame 10 plus a quarter of
        // frame 11.
        const float f = float(voice.position - double(i));
        left[k] += voice.gain * mixGain * (l[i] + (l[i + 1] - l[i]) * f);
        right[k] += voice.gain * mixGain * (r[i] + (r[i + 1] - r[i]) * f);
        voice.position += voice.step;
    }
}
