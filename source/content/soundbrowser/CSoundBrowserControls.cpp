/*
 * Draws and runs the browser's small controls: bitmap buttons with a glyph on top, a wedge-shaped
 * volume dial and the scroll bars. The font size is one variable shared by the whole program;
 * nextBrowserFontSize computes the size that follows, and the font size button derives its bitmap
 * frame from the current one. The dial reads the engine's volume once when it is built and writes
 * each change back. Colours come largely from the skin file and are looked up while drawing.
 */
#include "source/content/soundbrowser/CSoundBrowserControls.h"

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/IconGlyph.h"
#include "source/engine/CQuorvel.h"

namespace Merra {

int32_t browserFontSize = kDefaultBrowserFontSize;

// Steps through 18, 20, 22 and 24 and back to 18: for 20, (2 / 2 + 1) % 4 = 2 gives 22, and for
// 24, (6 / 2 + 1) % 4 = 0 gives 18. The size passed in should be at least 18.
int32_t nextBrowserFontSize(int32_t size)
{
    return 18 + 2 * (((size - 18) / 2 + 1) % 4);
}

// Tells which third of the button x lies in, 0 to 2. With left 10 and right 100 a third is 30, so
// x = 75 gives 65 / 30, cut to 2. The button must have a width, and x must lie left of its right
// edge.
int32_t expandModeAt(const CRect& button, double x)
{
    const float third = float(button.right - button.left) / 3.0f;
    return int32_t(float(x - button.left) / third);
}

// Buttons ---------------------------------------------------------------------------------------

CLambdaButton_Bitmap_SoundBrowser::CLambdaButton_Bitmap_SoundBrowser(const char* skinKey, int32_t glyphCode)
    : CLambdaButton_Bitmap(skinKey), glyph(glyphCode)
{
    if (!skinKey)
        return;
    const CSkinFile::bitmap_item_t item = getSkinFile()->getBitmapItem(skinKey);
    // A height of zero leaves the base class's image height and frame count in place.
    if (item.height_of_one != 0) {
        imageHeight = item.height_of_one;
        frameCount = item.num_bitmaps;
    }
}

// Unregisters first, so that no timer calls a button that is gone.
CLambdaButton_Bitmap_SoundBrowser::~CLambdaButton_Bitmap_SoundBrowser()
{
    CTimerObject::unregisterTimer(this);
}

void CLambdaButton_Bitmap_SoundBrowser::draw(CDrawContext* context)
{
    CLambdaButton_Bitmap::draw(context);
    if (!context)
        return;
    const CColor state = on ? getSkinFile()->kDisplayTextColor : CColor(255, 255, 255, 200);
    context->setFontColor(state);
    context->setFrameColor(state);
    context->setFillColor(state);
    context->setLineWidth(1.0);
    // These codes need no glyph, as the bitmap already shows everything. The test relies on them
    // being consecutive.
    if (glyph >= kGlyphExpandMode0 && glyph <= kGlyphPlainButton)
        return;
    if (glyph == kGlyphFontSizeButton) {
        // The next draw shows the frame of the current size: 18, 20, 22, 24 are frames 0 to 3.
        offset.y = double((browserFontSize - 18) / 2 % 4) * double(imageHeight);
        return;
    }
    CRect area = getViewSize();
    area.top -= 2.0;
    drawIconGlyph(context, area, 20.0f, uint32_t(glyph), true);
}

// Preview volume --------------------------------------------------------------------------------

CPreviewVolumeDial::CPreviewVolumeDial(const CRect& size, CFrame* frame, CQuorvel* core_)
    : Merra_AnimKnob(size, frame, nullptr, 0, 0, 0.0, nullptr, CPoint(), nullptr), core(core_)
{
    // The dial listens to itself, which is how its own changes reach valueChanged.
    setListener(this);
    if (core)
        setValue(core->getVolume());
}

void CPreviewVolumeDial::draw(CDrawContext* context)
{
    setDirty(false);
    if (!context)
        return;
    // Three points as x and y fractions, filling the lower half of the rectangle. Raising it by h
    // / 4 centres the wedge: with h = 40 it runs from 10 to 30.
    static constexpr double kWedge[] = {0.0, 1.0, 1.0, 1.0, 1.0, 0.5};
    const CRect& r = getViewSize();
    const double w = r.getWidth();
    const double h = r.getHeight();
    const double v = getValue();
    context->setFillColor(inactiveColor);
    context->drawPolygonInRect(kWedge, 3, true, CRect(r.left, r.top - h / 4.0, r.right, r.bottom - h / 4.0),
                               kDrawFilled, false);
    context->setFillColor(activeColor);
    // Width and height both shrink by v from the same lower left corner, so the slanted edge stays
    // on that of the full wedge.
    context->drawPolygonInRect(kWedge, 3, true,
                               CRect(r.left, r.bottom - h * v - h / 4.0, r.left + v * w, r.bottom - h / 4.0),
                               kDrawFilled, false);
}

void CPreviewVolumeDial::valueChanged(CControl* /*control*/)
{
    if (core)
        core->setVolume(getValue());
}

// Scroll bars -----------------------------------------------------------------------------------

CSoundBrowserScrollBarDrawer& CSoundBrowserScrollBarDrawer::shared()
{
    static CSoundBrowserScrollBarDrawer drawer;
    return drawer;
}

void CSoundBrowserScrollBarDrawer::drawBackground(CDrawContext* context, const CRect& track, int32_t direction,
                                                  CScrollViewScrollbar* /*bar*/)
{
    if (!context)
        return;
    const CColor colour = getSkinFile()->kScrollBarColor;
    context->setFrameColor(colour);
    context->setLineWidth(0.5);
    if (direction != CScrollViewScrollbar::kVertical) {
        const double y = double(int32_t((track.top + track.bottom) * 0.5));
        context->drawLine(track.left, y, track.right, y);
        return;
    }
    context->setLineWidth(1.0);
    // Whole coordinates plus 0.5 put a line of width 1 exactly over one pixel column.
    const double left = double(int32_t(track.left));
    const double right = double(int32_t(track.right));
    CColor edge = colour;
    edge.alpha = uint8_t(colour.alpha / 2);
    context->setFrameColor(edge);
    context->drawLine(left + 0.5, track.top, left + 0.5, track.bottom);
    context->drawLine(right - 0.5, track.top, right - 0.5, track.bottom);
    // The inner lines are fainter than the outer ones: an alpha of 200 gives 100 outside and 50
    // inside.
    edge.alpha = uint8_t(colour.alpha / 4);
    context->setFrameColor(edge);
    context->drawLine(left + 1.5, track.top, left + 1.5, track.bottom);
    context->drawLine(right - 1.5, track.top, right - 1.5, track.bottom);
}

void CSoundBrowserScrollBarDrawer::drawScroller(CDrawContext* context, const CRect& scroller, int32_t /*direction*/,
                                                CScrollViewScrollbar* /*bar*/)
{
    if (!context)
        return;
    context->setFillColor(getSkinFile()->kScrollBarColor);
    CRect narrowed = scroller;
    narrowed.left += 1.0;
    narrowed.right -= 1.0;
    context->drawRoundRect(narrowed, 3.0f, kDrawFilled);
}

}  // namespace Merra
