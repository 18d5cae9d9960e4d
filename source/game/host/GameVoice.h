#pragma once

// One voice of the game's mixer: the sound it plays (null when free), where it reads, and the
// loop of the music voice.

#include <cstdint>

struct GameSound;

struct GameVoice {
    const GameSound* sound = nullptr;
    double position = 0.0;  // frames into the sound
    float step = 1.0f;
    float gain = 0.0f;
    bool looping = false;
    int32_t voiceNumber = 0;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    // The mixer's frame counter when the sound started, for the restart guard.
    int64_t startFrame = 0;
};
