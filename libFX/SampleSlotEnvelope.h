#pragma once

#include <cstdint>

#include "libFX/CNPointEnvelope.h"

namespace libFX {

// Amplitude envelope of a sample slot, drawn over the sample's length: times are fractions of
// the sample (0..1), and every edit renders the shape into a 4097-entry table that playback reads.
class SampleSlotEnvelope : public CNPointEnvelope {
public:
    static constexpr int32_t kTableSteps = 4096;

    SampleSlotEnvelope();

    // The base update, then time, level and curve kept in their ranges and the rate set so that
    // a segment of time t covers t x 4096 table entries.
    void updatePoint(NPointNode* node) override;
    // The base update, then the table rendered from the built-in play state.
    void updateAllPoints() override;
    // "%.2fms": the fraction of a 4096-step table at the envelope's sample rate.
    void formatTime(const NPoint* point, float baseMs, char* text) override;

    // Start level 0, then points (0, 1) and (1, 1): full level over the whole sample.
    void resetToFlat();
    // The play state kept with a voice; playback reads the table instead.
    void restartVoice(int32_t voice);
    // Writes nothing to a state never handed out.
    void stopVoice(int32_t voice);

    float table[kTableSteps + 1] = {};
    double tableSpan = 1.0;  // sample frames the table covers
};

}  // namespace libFX
