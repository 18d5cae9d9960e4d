#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;

// A pixel-wide min/max overview of one channel of audio (float or 16-bit samples, not owned),
// drawn as a filled outline or as centred bars, with a play-position marker. Building writes the
// back list and swaps it in under the lock, so one owner thread may build while the GUI thread
// draws; drawing never touches the samples.
class CWaveRenderer {
public:
    struct peak_t {
        float min = 0.0f;
        float max = 0.0f;
    };
    static constexpr int32_t kOutline = 0;
    static constexpr int32_t kBars = 1;
    // Offsets are given in ms at this rate.
    static constexpr double kSamplesPerMs = 44.1;
    static constexpr float kShortScale = 3.0518509475997192e-05f;  // 1 / 32767
    static const CColor kAccentColour;

    // Both lists get width records, zeroed; -1 leaves them empty.
    CWaveRenderer(int32_t width, int32_t drawMode);
    virtual ~CWaveRenderer();
    CWaveRenderer(const CWaveRenderer&) = delete;
    CWaveRenderer& operator=(const CWaveRenderer&) = delete;

    // Keep the pointer and count, drop the other kind; a null pointer zeroes the front list. No
    // rebuild.
    void setSampleData(const float* samples, int32_t frames);
    void setShortData(const int16_t* samples, int32_t frames);
    void clear();
    void setInverted(bool inverted) { inverted_ = inverted; }
    // A new width resizes both lists and rebuilds even when the data did not change.
    void setWidth(int32_t width);
    // Rebuilds only when the data, offset, length or mode changed since the last build.
    void buildPeaks();
    // The samples behind the same pointer changed: the next buildPeaks rebuilds.
    void markContentChanged() { builtKey_.reset(); }
    // Keeps the integer part of a changed offset; rebuilds at once with the flag.
    void setOffsetMs(float milliseconds, bool rebuild);
    // Scales the front list to full height when its peak is above 0.01.
    void normalizePeaks();
    // The pixel offset of a sample position; 0 without records.
    float sampleToPixel(float samplePosition);
    void draw(CDrawContext* context, const CRect& rect);
    // Style 0 a line with a fading trail at the position 0..1; style 1 (bar renderers) the bar
    // there in the accent colour; other styles nothing.
    void drawPosition(CDrawContext* context, const CRect& rect, float position, int32_t style);

    // Set directly by the owners.
    CColor colour = kAccentColour;
    int32_t thickBars = 0;
    float outlineWidth = 1.0f;

    // The front list as drawn, copied under the lock.
    std::vector<peak_t> getPeaks();
    int32_t getDrawMode() const { return drawMode_; }
    int32_t getOffsetMs() const { return offsetMs_; }
    // How often the overview was computed (tests count skipped rebuilds).
    int32_t getBuildCount() const { return builds_; }

private:
    struct PeakArray {
        int32_t count = 0;
        std::vector<peak_t> data;
    };
    bool hasData() const { return floats_ || shorts_; }
    float sample(int32_t index) const;
    int64_t changeKey() const;
    void rebuild();
    void zeroFront();
    void drawBar(CDrawContext* context, const CRect& rect, int32_t record);

    PeakArray arrays_[2];
    PeakArray* front_ = &arrays_[0];
    PeakArray* back_ = &arrays_[1];
    Core::Threads::Lock lock_;
    const int16_t* shorts_ = nullptr;
    const float* floats_ = nullptr;
    int32_t frames_ = 0;
    int32_t drawMode_;
    int32_t offsetMs_ = 0;
    bool inverted_ = false;
    std::optional<int64_t> builtKey_;
    int32_t builds_ = 0;
};

}  // namespace Merra
