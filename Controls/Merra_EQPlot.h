#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;

// Maps a horizontal plot position to a frequency.
class IPlotFunctionCallback {
public:
    virtual float frequencyAt(float x, float width) = 0;
    virtual float unusedValue() { return 0.0f; }

protected:
    ~IPlotFunctionCallback() = default;
};

// The summed magnitude response of up to 64 second-order bands, drawn as one path on a
// logarithmic axis. Not a view: owners embed it and call computeCurve from their draw. Each band's
// response is cached per column and recomputed only when that band changed.
class Merra_EQPlot : public IPlotFunctionCallback {
public:
    enum BandKind : int32_t { kPeaking = 0, kLowShelf = 1, kHighShelf = 2, kLowPass = 3, kHighPass = 4 };
    static constexpr int32_t kMaxBands = 64;
    // Responses are computed at this rate whatever the host runs at.
    static constexpr double kPlotSampleRate = 96000.0;

    struct Band {
        float frequency = 0.0f;
        float width = 0.0f;  // octaves for peaking bands, Q otherwise
        float gain = 0.0f;   // dB
        bool stale = false;
        std::vector<float> response;  // dB per computed column
    };

    Merra_EQPlot();

    // Position on the axis in steps of 2 %.
    static float axisPosition(float frequency);

    void setBandCount(int32_t count);
    void setBandType(int32_t band, int32_t kind);
    void setBandFrequency(int32_t band, float frequency);
    void setBandGain(int32_t band, float gain);
    void setBandQ(int32_t band, float width);
    void setBandEnabled(int32_t band, bool enabled);
    void setEnabled(bool enabled);
    void setRange(float range);
    void setDisplayMode(int32_t closed);
    // Bands computed earlier keep their axis until they change.
    void setMinFrequency(float frequency);
    void setMaxFrequency(float frequency);

    void computeCurve(CDrawContext* context, const CRect& rect);
    float frequencyAt(float x, float width) override;

    int32_t getBandCount() const { return bandCount; }
    const Band& getBand(int32_t band) const { return bands[size_t(band)]; }
    const std::vector<CPoint>& getPoints() const { return points; }
    // Band responses computed since construction.
    int32_t getBandComputations() const { return bandComputations; }

    bool gradientFill = false;

private:
    void computeBand(Band& band, int32_t kind, float width);

    int32_t bandCount = 0;
    std::vector<Band> bands;
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float maxPosition;
    std::vector<CPoint> points;
    std::vector<int32_t> bandKinds;
    bool bandEnabled[kMaxBands];
    bool sumStale = true;
    int32_t columnStep = 1;
    float range = 20.0f;
    int32_t closed = 1;
    float minFrequency = 22.0f;
    float maxFrequency = 18000.0f;
    int32_t bandComputations = 0;
};

}  // namespace Merra
