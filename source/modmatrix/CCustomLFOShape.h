#pragma once

#include <cstdint>

#include "libFX/CNPointEnvelope.h"

// A user-drawn LFO shape: an n-point envelope rendered into the LFO's lookup table. The table
// and its renderer come with the LFOs; here the envelope is kept and each render counted.
class CCustomLFOShape {
public:
    struct envelope_t : libFX::CNPointEnvelope {
        // One point at level 0.5.
        void initDefaultShape();
        void updateShapeTable() { ++renders; }
        int32_t renders = 0;
    };

    envelope_t envelope;
};
