#pragma once

// The sound browser's own small views: its bitmap buttons, the preview volume wedge and the
// scroll-bar look of its lists, plus the font size all browsers share. GUI thread.

#include <cstdint>

#include "Controls/Merra_AnimKnob.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CTimerObject.h"
#include "source/content/soundbrowser/CLambdaButton.h"

class CQuorvel;

namespace Merra {

// The list text size of every sound browser; rows are two pixels taller.
extern int32_t browserFontSize;
constexpr int32_t kDefaultBrowserFontSize = 20;

// The font-size button's step: 18, 20, 22, 24 and round again; a smaller stored size climbs
// by 2 to 18 first.
int32_t nextBrowserFontSize(int32_t size);
// The size/position mode of a click at x on the button: its left, middle and right thirds.
int32_t expandModeAt(const CRect& button, double x);

// Glyph codes of the browser's buttons: these draw nothing but their bitmap.
constexpr int32_t kGlyphFontSizeButton = 642908642;
constexpr int32_t kGlyphExpandMode0 = 642908643;
constexpr int32_t kGlyphExpandMode1 = 642908644;
constexpr int32_t kGlyphExpandMode2 = 642908645;
constexpr int32_t kGlyphPlainButton = 642908646;

// A bitmap button of the sound browser. The font-size button picks its frame from the current
// font size; any glyph other than the browser's codes is drawn as an icon over the bitmap.
class CLambdaButton_Bitmap_SoundBrowser : public CLambdaButton_Bitmap, public CTimerObject {
public:
    // Frame count and image height come from the key's "num_bitmaps" and "height_of_one" when
    // the skin gives a height.
    CLambdaButton_Bitmap_SoundBrowser(const char* skinKey, int32_t glyphCode);
    ~CLambdaButton_Bitmap_SoundBrowser() override;

    void draw(CDrawContext* context) override;

    int32_t glyph = 0;
};

// The preview volume: a wedge rising to the right, filled up to the value.
class CPreviewVolumeDial : public Merra_AnimKnob, public CControlListener {
public:
    // Starts at the core's preview volume.
    CPreviewVolumeDial(const CRect& size, CFrame* frame, CQuorvel* core);
    CPreviewVolumeDial(const CPreviewVolumeDial&) = delete;
    CPreviewVolumeDial& operator=(const CPreviewVolumeDial&) = delete;

    void draw(CDrawContext* context) override;
    // Sets the preview player's volume.
    void valueChanged(CControl* control) override;

    CQuorvel* core = nullptr;
    CColor activeColor{255, 255, 255, 255};
    CColor inactiveColor{255, 255, 255, 255};
};

// The scroll-bar look of the sound browser's lists, in the skin's "kScrollBarColor": a hairline
// across a horizontal track; two fading pairs of edge lines on a vertical one.
class CSoundBrowserScrollBarDrawer : public IScrollViewScrollbarDrawer {
public:
    void drawBackground(CDrawContext* context, const CRect& track, int32_t direction,
                        CScrollViewScrollbar* bar) override;
    // Filled, radius 3, one pixel in from each side.
    void drawScroller(CDrawContext* context, const CRect& scroller, int32_t direction,
                      CScrollViewScrollbar* bar) override;

    // The one drawer of every sound-browser list; lives until the module unloads.
    static CSoundBrowserScrollBarDrawer& shared();
};

}  // namespace Merra
