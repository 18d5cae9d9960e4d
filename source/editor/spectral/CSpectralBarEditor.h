#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"
#include "source/editor/spectral/CSpectrumUndo.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;

namespace Merra {

// What the harmonic and the bin editor share: the spectral filter shown as a row of bars, each
// standing for a range of harmonics, with the spectrum a voice plays behind it. A drag paints
// the bars (fast drags fill the bars between), a right-button drag changes only the bar where it
// started, Alt with the left button draws a straight line applied at the release. Every gesture
// that changes the filter is one undo step. GUI thread.
class CSpectralBarEditor : public CView, public CSpectrumUndo {
public:
    struct bar_t {
        int32_t first = 1;  // harmonics first..last
        int32_t last = 1;
        int32_t kind = 0;
        float height = 1.0f;  // fraction of the display
        float level = 1.0f;   // gain
        CColor foreground;
        CColor background;
    };

    CSpectralBarEditor(const CRect& size, CFrame* frame, CQuorvel* core, int32_t barCount, double labelStrip,
                       double barGap);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    // On the editor's idle pass the voice spectrum is read again; a change repaints.
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    // Takes that oscillator, re-reads the filter and the voice spectrum, redraws.
    void setOscillator(int32_t oscillator);
    // One random height per bar, written at once; no undo step. The tick count seeds it.
    void randomize();
    void randomize(uint32_t seed);
    // Re-reads the filter (unless a write is under way) and the voice spectrum into the bars.
    void refreshLevels();

    int32_t getOscillator() const { return oscillator_; }
    const CRect& getDisplayRect() const { return display_; }
    double getBarWidth() const { return barWidth_; }
    int32_t getBarCount() const { return int32_t(filter_.size()); }
    const bar_t& getFilterBar(int32_t i) const { return filter_[size_t(i)]; }
    const bar_t& getVoiceBar(int32_t i) const { return voice_[size_t(i)]; }
    int32_t getEditedBar() const { return edited_; }
    int32_t getHoveredBar() const { return hovered_; }
    bool isLineMode() const { return lineMode_; }
    // The bar under an x, clamped to the bars.
    int32_t barOf(double x) const;
    // Of a y: onto 0 dB within 2 px, clamped to 0..1.
    double heightOfY(double y) const;

protected:
    // The display rect and bar width from the view rect.
    void layoutDisplay();
    // The 2048 gains the bars' levels stand for.
    virtual void buildFilter(float* gains) const = 0;
    // The hint of a bar.
    virtual void formatHint(int32_t bar, char* text, size_t size) const = 0;
    virtual bool clearsHintOnExit() const { return false; }
    // The bin editor reads no voice spectrum while it writes.
    virtual bool readsVoiceWhileBusy() const { return true; }
    void setBarHeight(bar_t& bar, double height) const;
    void writeBars();
    void showHint(int32_t bar);
    // The level line across the edited bar and the line-mode line.
    void drawEditGuides(CDrawContext* context);

    CQuorvel* core_;
    // The newest voice of the oscillator shown.
    ReadoutReader voiceReader_;
    int32_t oscillator_ = 0;
    int32_t voiceRow_ = 0;
    double labelStrip_;
    double barGap_;
    CRect display_;
    double barWidth_ = 1.0;
    std::vector<bar_t> filter_;
    std::vector<bar_t> voice_;
    int32_t edited_ = -1;
    int32_t hovered_ = -1;
    bool lineMode_ = false;
    int32_t lineStart_ = -1;
    int32_t lineEnd_ = -1;
    CPoint lineStartPoint_;
    CPoint linePoint_;
    std::atomic<bool> busy_{false};

private:
    // Levels of the bars from 2048 values: the largest of each bar's harmonics.
    void fillBars(std::vector<bar_t>& bars, const float* values) const;
    bool readVoiceBars();
};

}  // namespace Merra
