#pragma once

#include <cstdint>

#include "libFX/CBiquadSection.h"
#include "libFX/libFXToolSampleRateConverter.h"

// What one voice of a waveshaper keeps between blocks: its two EQ bands, the glides of their
// frequencies and of the level, the values of the last settings update, and the converter of
// the oversampled curve (allocated here, so rendering allocates nothing).
struct ShaperVoiceState {
    static constexpr float kEngineRate = 44100.0f;
    static constexpr int32_t kConverterBlock = 128;

    ShaperVoiceState();

    libFX::CBiquadSection eq1;
    libFX::CBiquadSection eq2;
    double eq1Position = 0.0;  // smoothed frequency positions 0..1
    double eq2Position = 0.0;
    bool processing = false;
    float velocity = 0.0f;
    float smoothedLevel = 0.0f;
    float smoothing = 0.05f;
    uint16_t blockCounter = 0;
    float currentLevel = 0.0f;
    float updateLevel = 0.0f;  // the level of the last settings update
    float eq1QPosition = 0.0f;
    float eq2QPosition = 0.0f;
    float eq1Gain = 0.0f;  // dB
    float eq2Gain = 0.0f;
    float eq1Frequency = 0.0f;  // Hz
    float eq2Frequency = 0.0f;
    float eq1Q = 0.0f;
    float eq2Q = 0.0f;
    float velocityAmount = 0.0f;
    libFX::CSampleRateConverter converter{2, kConverterBlock, kEngineRate, 4.0f * kEngineRate};

    void clearEq();
};
