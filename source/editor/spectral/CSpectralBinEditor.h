#pragma once

#include <cstdint>

#include "lib/Merra_CScrollViewScrollbar.h"
#include "source/editor/spectral/CSpectralBarEditor.h"
#include "source/editor/widgets/CZoomScrollView.h"

namespace Merra {

// The bin view of the spectral filter: harmonics 1..257 one bar each, the harmonics above 257
// following the last bar; the hint names each harmonic by octave and semitone. GUI thread.
class CSpectralBinEditor : public CSpectralBarEditor {
public:
    static constexpr int32_t kBins = 257;
    struct octave_label_t {
        int32_t harmonic;
        const char* label;
    };
    static constexpr int32_t kOctaveLabels = 74;
    static const octave_label_t kOctaveLabelTable[kOctaveLabels];

    CSpectralBinEditor(const CRect& size, CFrame* frame, CQuorvel* core);

    void draw(CDrawContext* context) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // Follows the zoomed content's width; keeps its height.
    void onSizeChanged() override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CSpectralBinEditor"; }

    // The labels of the table's rows for the harmonic, appended to text.
    static void appendOctaveLabels(int32_t harmonic, char* text, size_t size);
    double getScrollOffset() const { return scrollOffset_; }

protected:
    void buildFilter(float* gains) const override;
    void formatHint(int32_t bar, char* text, size_t size) const override;
    bool clearsHintOnExit() const override { return true; }
    bool readsVoiceWhileBusy() const override { return false; }

private:
    void readScrollOffset();

    double scrollOffset_ = 0.0;
};

// The bin view in a horizontally zoomed scroll view (zoom 7 at first) with a 12 px scroll bar,
// drawn by the browsers' shared scroll-bar drawer. GUI thread.
class CScrollSpectralBinEditor : public CZoomScrollView, public IScrollViewScrollbarDrawer {
public:
    static constexpr double kScrollbarHeight = 12.0;
    static constexpr float kInitialZoom = 7.0f;
    static constexpr int32_t kScrollOptions = 10;

    CScrollSpectralBinEditor(const CRect& size, const CRect& containerSize, CFrame* frame, CQuorvel* core);
    ~CScrollSpectralBinEditor() override;

    void setOscillator(int32_t oscillator);
    void randomize();
    CSpectralBinEditor* getBinEditor() const { return binEditor_; }

    void drawBackground(CDrawContext* context, const CRect& track, int32_t direction,
                        CScrollViewScrollbar* bar) override;
    void drawScroller(CDrawContext* context, const CRect& scroller, int32_t direction,
                      CScrollViewScrollbar* bar) override;

private:
    CSpectralBinEditor* binEditor_ = nullptr;  // owned by the content
};

}  // namespace Merra
