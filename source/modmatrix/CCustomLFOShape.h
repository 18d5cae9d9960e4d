#pragma once

#include <cstdint>

#include "libFX/CNPointEnvelope.h"

// The user-drawn LFO shapes: an n-point envelope over one LFO cycle, rendered into a lookup
// table that the matrix LFOs and the oscillators' custom modulator shapes read in place.
class CCustomLFOShape {
public:
    // Time is the fraction of the cycle a segment takes (0..1), level 0..1 stands for the
    // output -1..1. Only the built-in play state runs: it walks the shape once per render.
    //
    // Edits and renders run on the editor or preset thread; the audio thread reads the table
    // while it is rewritten. Every entry is written and read whole (relaxed atomic), so a reader
    // sees each entry old or new, at worst a mix of both shapes for one block.
    struct envelope_t : libFX::CNPointEnvelope {
        static constexpr int32_t kTableSize = 1024;
        // The LFOs read entries 0..1022 by truncated phase.
        static constexpr int32_t kLFOTableLength = 1023;
        static constexpr float kMinSegmentTime = 1e-10f;

        envelope_t();
        ~envelope_t() override;

        // A straight rise from -1 to +1 over the cycle; the table follows at the next render.
        void initDefaultShape();
        // Renders the shape: entry i is the level at (i + 1) / 1023 of the cycle, mapped to
        // -1..1; entry 1024 repeats entry 0 so that an interpolating reader wraps freely.
        void updateShapeTable();

        void updatePoint(libFX::NPointNode* node) override;
        void formatLevel(float level, char* text) override;
        void formatTime(const libFX::NPoint* point, float baseMs, char* text) override;

        const float* getShapeTable() const { return shapeTable_; }
        // One entry read whole, as the audio thread reads it.
        float getShapeValue(int32_t index) const;

        // The smoothing amount (0..1) a user of the shape hands it; kept with the shape.
        void setSmoothing(float amount) { smoothing_ = amount; }
        float getSmoothing() const { return smoothing_; }

    private:
        float shapeTable_[kTableSize + 1] = {};
        float smoothing_ = 0.0f;
    };
};
