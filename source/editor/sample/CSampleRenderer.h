#pragma once

// The waveform drawer of the sample displays: a filled min/max envelope with one column per
// pixel and a centre line, over a time window in milliseconds. It draws one multisample (the
// zone that plays note 60), a stack of up to four multisamples summed, or a float buffer, and
// keeps the column envelope until the window, the width or the data change. Owned by a view and
// called from its draw; GUI thread.

#include <cstdint>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

class CMultiSample;

namespace Merra {

class CDrawContext;

class CSampleRenderer {
public:
    static constexpr int32_t kMaxLayers = 4;
    // -1 dB of the half height for the loudest sample.
    static constexpr float kNormalizedPeak = 0.8912509f;
    static constexpr float kEngineRate = 44100.0f;

    CSampleRenderer();
    CSampleRenderer(const CSampleRenderer& other) = default;
    CSampleRenderer& operator=(const CSampleRenderer& other) = default;
    virtual ~CSampleRenderer() = default;

    // Not owned: the owner keeps the multisample retained while it is set and sets null first.
    void setSamplePack(CMultiSample* sample);
    // Up to four layers in order until the first null; null clears.
    void setSamplePacks(CMultiSample* const* samples);
    // Not owned; the owner sets null (or new data) before the buffer goes.
    void setWaveData(const float* data, int32_t frames, int32_t unused = 0);

    // Start, span and lead-in in milliseconds; a negative span is the whole sample.
    void draw(CDrawContext* context, const CRect& rect, float startMs, float spanMs, float leadInMs = 0.0f);

    void setNormalize(bool on) { normalize_ = on; }
    // While held, draws keep the envelope last computed and read no sample data.
    void setHold(bool on) { hold_ = on; }
    bool getHold() const { return hold_; }
    void setVerticalScale(float scale) { verticalScale_ = scale; }
    float getVerticalScale() const { return verticalScale_; }
    void setFrameColor(const CColor& colour) { frameColour_ = colour; }
    void setFillColor(const CColor& colour) { fillColour_ = colour; }
    void setLineWidth(float width) { lineWidth_ = width; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    float getDisplayGain() const { return gain_; }
    float getSampleRate() const { return sampleRate_; }
    int32_t getFrameCount() const;
    int32_t getLayerCount() const;
    // Sample i of the current source; 0 outside the data or without one.
    float sampleAt(int64_t i) const;
    // The column envelope last computed (y offsets from the centre), one pair per pixel.
    const std::vector<float>& getLowerEdges() const { return lower_; }
    const std::vector<float>& getUpperEdges() const { return upper_; }
    int32_t getCachedWidth() const { return cachedWidth_; }
    // How often the envelope was computed: the cache's work, for its owners' checks.
    int32_t getRecomputeCount() const { return recomputeCount_; }

private:
    enum class Source : uint8_t { kNone, kWave, kSingle, kStack };
    struct Layer {
        CMultiSample* sample = nullptr;
        const float* data = nullptr;
        const int16_t* data16 = nullptr;
        int32_t frames = 0;
    };

    void clearLayers();
    // Takes the multisample's editable zone into the layer; false when it has none.
    bool takeLayer(Layer& layer, CMultiSample* sample);
    static float layerSample(const Layer& layer, int64_t i);
    static float layerPeak(const Layer& layer);
    void computeColumns(const CRect& rect, float startMs, float spanMs, float leadInMs);

    bool normalize_ = false;
    float gain_ = 1.0f;
    bool hold_ = false;
    std::vector<float> lower_;
    std::vector<float> upper_;
    CRect cachedRect_;
    float cachedStart_ = 0.0f;
    float cachedSpan_ = 1.0f;
    float cachedLeadIn_ = -1.0f;
    int32_t cachedWidth_ = 0;
    bool dataChanged_ = true;
    float verticalScale_ = 1.0f;
    bool enabled_ = true;
    Layer layers_[kMaxLayers];
    int32_t stackFrames_ = 0;
    float sampleRate_ = kEngineRate;
    const float* wave_ = nullptr;
    int32_t waveFrames_ = 0;
    CColor frameColour_;
    CColor fillColour_;
    float lineWidth_ = 2.0f;
    Source source_ = Source::kNone;
    int32_t recomputeCount_ = 0;
};

}  // namespace Merra
