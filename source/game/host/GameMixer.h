#pragma once

// The game's sounds mixed into the instrument's main output pair: 32 effect voices taken in
// turn and one looping music voice, read with linear interpolation at 44,100 Hz. The audio
// thread mixes a whole block under the mixer lock; the game starts and stops voices from its
// update, its MIDI handling or the GUI thread, so a start waits at most one block.

#include <array>
#include <cstdint>

#include "CORE/Lock.h"
#include "source/game/host/GameVoice.h"

struct GameSound;

class GameMixer {
public:
    static constexpr int32_t kEffectVoices = 32;
    static constexpr int32_t kMusicVoice = 32;
    // -9 dB under the game volume.
    static constexpr float kMixGain = 0.35481337f;
    // 20 ms at 44,100 Hz: a sound restarted sooner is refused.
    static constexpr int32_t kRestartGuardFrames = 882;

    GameMixer();
    ~GameMixer();
    GameMixer(const GameMixer&) = delete;
    GameMixer& operator=(const GameMixer&) = delete;

    // The effect voice that plays the sound once, or -1 when the same sound started 882 frames
    // ago or less on the first voice that holds it. The next voice in turn is taken even when it
    // still plays. A null sound plays silence.
    int32_t playSound(const GameSound* sound, float gain);
    // Effect voices only: any other number (the music voice's among them) is ignored.
    void stopVoice(int32_t voice);
    // Replaces the music at once, looping over the sound's loop; null silences it.
    void playMusic(const GameSound* sound, float gain);
    // Frees every voice that plays the sound, so that its buffers may go.
    void silence(const GameSound* sound);
    // A plain store from the audio thread; read once per block.
    void setGameVolume(float newVolume) { volume = newVolume; }
    // Audio thread: adds every voice into the two channels.
    void mix(float* left, float* right, int32_t frames);

    std::array<GameVoice, kEffectVoices + 1> voices{};
    Core::Threads::Lock lock;
    int32_t nextVoice = 0;
    float volume = 1.0f;
    int64_t frameCounter = 0;

private:
    // Under the lock.
    bool canRestart(const GameSound* sound) const;
    void mixVoice(GameVoice& voice, float* left, float* right, int32_t frames, float mixGain);
};
