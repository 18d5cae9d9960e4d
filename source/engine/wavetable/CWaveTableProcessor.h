#pragma once

#include <cstdint>

#include "source/engine/wavetable/CBasicWaveForm.h"

class CQuorvel;

// The oscillator's wavetable, freeform and resampler source. This build is an empty source of
// the instance's oscillator; loading and rendering tables are not built yet.
class CWaveTableProcessor : public CBasicWaveForm {
public:
    CWaveTableProcessor(CQuorvel* core, int32_t index) : core_(core), index_(index) {}

    CQuorvel* getCore() const { return core_; }
    int32_t getIndex() const { return index_; }

private:
    CQuorvel* core_;
    int32_t index_;
};
