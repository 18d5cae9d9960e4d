#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"

namespace Merra {

class CDrawContext;

// What the dynamics editors' meter views read from their skin key: box colours and width, the
// bar colour, and the colour and size of the decibel scale under the view.
struct FXMeterLook {
    CColor frameColour{255, 255, 255, 255};
    int32_t frameWidth = 0;
    CColor backgroundColour{255, 255, 255, 255};
    CColor barColour{255, 255, 255, 255};
    CColor labelColour{255, 255, 255, 255};
    float labelSize = 0.0f;

    // The key's ".frame_color", ".frame_width", ".bg_color" and ".bar_color"; the scale in the
    // skin's "fx_label_color", or in the default label font's colour when asked.
    static FXMeterLook read(const char* key, bool labelFontColour);
};

// The share 0..1 of a 48 dB scale a linear value lies at: 0 at 0 dB (and above), 1 at -48 dB
// and below (0 included).
float decibelShare(float value);

// The pixel-aligned box every meter view draws first.
void drawFXMeterBox(CDrawContext* context, const CRect& rect, const FXMeterLook& look);

// The ticks and labels of 0 to -48 dB in 6 dB steps under the rectangle, 0 dB at its right
// edge. Drawn with the editor's background (outside the view, so a partial paint of the view
// never draws them twice).
void drawFXDecibelScale(CDrawContext* context, const CRect& rect, const FXMeterLook& look);

// A gain-reduction bar that grows from the right inner edge to the left: -48 dB of reduction
// fills the inner width, no reduction (gain 1) draws none. The editor sets the gain it shows.
// GUI thread.
class CGainReductionView : public CView {
public:
    explicit CGainReductionView(const char* key);

    // Asks for a paint only when the value moved.
    void setShownGain(float gain);
    float getShownGain() const { return gain_; }
    // The bar's rectangle for the shown gain; empty when none is drawn.
    CRect getBarRect() const;
    const FXMeterLook& getLook() const { return look_; }

    void draw(CDrawContext* context) override;
    // The scale under the view, with the editor's background.
    void drawScale(CDrawContext* context) const;

protected:
    CGainReductionView(const char* key, bool labelFontColour);

private:
    FXMeterLook look_;
    float gain_ = 1.0f;
};

// The limiter's meter: the same bar, its scale in the default label font's colour.
class CGainReductionView_Limiter : public CGainReductionView {
public:
    explicit CGainReductionView_Limiter(const char* key) : CGainReductionView(key, true) {}
};

}  // namespace Merra
