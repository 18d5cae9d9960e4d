#pragma once

// A sound as the host lends it to the game: two channels of float samples at the file's rate,
// played by the mixer at the engine rate with the step below.

#include <cstdint>

struct GameSound {
    float* left = nullptr;   // owned
    float* right = nullptr;  // owned; a copy of left for a mono file
    int32_t frames = 0;
    // The file's sample rate / 44,100: frames read per engine frame.
    double step = 1.0;
    // Where looping music goes back to; 0 without a loop.
    int32_t loopStart = 0;
    // Never past frames - 1, so an interpolation pair stays inside the sound.
    int32_t loopEnd = 0;
};
