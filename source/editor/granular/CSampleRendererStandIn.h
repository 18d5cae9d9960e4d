#pragma once

// Stands in for the waveform drawer of the sample editors until they are built: a float buffer
// drawn as a filled min/max envelope with one column per pixel over a time window in
// milliseconds, normalised to 0.8912509 of the half height by the buffer's peak. GUI thread.

#include <cstdint>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

class CMultiSample;

namespace Merra {

class CDrawContext;

class CSampleRenderer {
public:
    static constexpr float kNormalizedPeak = 0.8912509f;
    static constexpr float kEngineRate = 44100.0f;

    CSampleRenderer() = default;
    virtual ~CSampleRenderer() = default;

    void setNormalize(bool on) { normalize_ = on; }
    // Not owned; the owner sets null (or new data) before the buffer goes.
    void setWaveData(const float* data, int32_t frames, int32_t unused = 0);
    // Only null is used here: drops every sample the renderer reads.
    void setSamplePack(CMultiSample* sample);
    // While held, draws keep the envelope last computed and read no sample data.
    void setHold(bool on) { hold_ = on; }
    bool getHold() const { return hold_; }
    void setFrameColor(const CColor& colour) { frameColour_ = colour; }
    void setFillColor(const CColor& colour) { fillColour_ = colour; }
    void setLineWidth(float width) { lineWidth_ = width; }
    void setVerticalScale(float scale) { verticalScale_ = scale; }
    float getVerticalScale() const { return verticalScale_; }
    float getDisplayGain() const { return gain_; }

    // Start and span in milliseconds; a negative span is the whole buffer.
    void draw(CDrawContext* context, const CRect& rect, float startMs, float spanMs, float leadInMs = 0.0f);

private:
    void computeColumns(const CRect& rect, float startMs, float spanMs);

    const float* data_ = nullptr;
    int32_t frames_ = 0;
    bool normalize_ = false;
    bool hold_ = false;
    float gain_ = 1.0f;
    float verticalScale_ = 1.0f;
    float lineWidth_ = 2.0f;
    CColor frameColour_{255, 255, 255, 255};
    CColor fillColour_{255, 255, 255, 255};
    std::vector<float> lower_;
    std::vector<float> upper_;
};

}  // namespace Merra
