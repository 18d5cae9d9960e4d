#pragma once

#include <cstdint>

#include "platform/os/OsVirtualMemory.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CBasicWaveForm.h"

// The basic-shape wave source each oscillator owns: saw, square, triangle, sine, noise or
// static noise. The regenerated noise lives in the inline storage and is re-drawn per render.
class CQuorvelPresetWaveform : public CBasicWaveForm {
public:
    CQuorvelPresetWaveform() { inlineStorage_ = storage.get(); }

    // Selects a basic shape (index 0..5) and renders it.
    void setPreset(int32_t index);
    // Only the regenerated noise draws a new window of the noise table.
    void render(int32_t voice) override;

    // Zero pages: only the regenerated noise writes them.
    os::ZeroPageArray<float> storage{BasicWaveTables::kShapeSize};
    int32_t shapeIndex = -1;
    const BasicShapeInfo* shapeInfo = nullptr;

private:
    float* copyOfTable(const BasicShapeInfo& row);
};
