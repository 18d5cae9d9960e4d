/*
 * Holds the drawing steps that build on other context primitives: swapping the clip, splitting
 * text into lines and placing a scaled bitmap. Both clip methods install a new clip and return the
 * previous one, which the caller needs to restore it afterwards.
 */
#include "lib/Merra_CDrawContext.h"

#include <cstring>

namespace Merra {

CDrawContext::CDrawContext(CFrame* frame_, void* systemContext_, void* window_)
    : offset(0.0, 0.0), systemContext(systemContext_), window(window_), frame(frame_)
{
}

CRect CDrawContext::getClipRect(const CRect& newClip)
{
    const CRect previous = getClipRectLocal();
    setClipRect(newClip);
    return previous;
}

CRect CDrawContext::getClipRectRelative(const CRect& rect, const CPoint& inset)
{
    const CRect previous = getClipRectLocal();
    CRect clip(rect.left + inset.x, rect.top + inset.y, rect.right - inset.x, rect.bottom - inset.y);
    // Bounding by the previous clip keeps a nested area from drawing outside its parent's.
    clip.bound(previous);
    setClipRect(clip);
    return previous;
}

void CDrawContext::drawStringMultiLine(const char* text, const CRect& rect, bool useFontColour,
                                       CTextAlignment alignment)
{
    if (!text)
        return;
    const int32_t size = int32_t(getFontSize());
    // A font below one pixel has no line height to step by.
    if (size <= 0)
        return;
    int32_t lines = 1;
    for (const char* c = text; *c; ++c)
        lines += *c == '\n';
    // Whole lines that fit. At size 10, a height of 50 gives 5 rows, so three lines start 10 below
    // the top, centred. A height of 25 gives 2 rows, so drawing starts at the top and the third
    // line is dropped.
    const int32_t rows = int32_t(rect.getHeight() / size);
    CRect line(rect.left, rect.top, rect.right, rect.top + 1.4 * size);
    if (rows < lines) {
        lines = rows;
    } else {
        line.top = float(rect.top + (rect.getHeight() - double(lines) * size) * 0.5);
        line.bottom = line.top + 1.4 * size;
    }
    const char* start = text;
    for (int32_t k = 0; k < lines; ++k) {
        const char* end = std::strchr(start, '\n');
        const size_t length = end ? size_t(end - start) : std::strlen(start);
        // drawString takes a terminated string, so each line is copied out of the text without its
        // newline.
        lineText_.assign(start, length);
        CRect box = line;
        // The box is 1.4 sizes high but the step is one size, so the last box could reach past
        // rect.
        box.bound(rect);
        drawString(lineText_.c_str(), box, useFontColour, alignment);
        if (!end)
            break;
        start = end + 1;
        line.top += size;
        line.bottom += size;
    }
}

// Returns where the whole bitmap must go so that the part from sourceOffset onward fills rect.
// With rect spanning 100-200, a bitmap 60 wide and offset 10, the scale is 100/50 = 2 and the
// result spans 80-200. The skipped pixels land outside rect, so clipping them is left to the
// caller. An offset at or past the bitmap's size gives a default rectangle and avoids dividing by
// zero.
CRect bitmapPaintRect(const CRect& rect, double bitmapWidth, double bitmapHeight, const CPoint& sourceOffset)
{
    const double partWidth = bitmapWidth - sourceOffset.x, partHeight = bitmapHeight - sourceOffset.y;
    if (partWidth <= 0.0 || partHeight <= 0.0)
        return CRect();
    const double scaleX = rect.getWidth() / partWidth, scaleY = rect.getHeight() / partHeight;
    const double left = rect.left - sourceOffset.x * scaleX, top = rect.top - sourceOffset.y * scaleY;
    return CRect(left, top, left + bitmapWidth * scaleX, top + bitmapHeight * scaleY);
}

int32_t CDrawContext::setBlendMode(int32_t)
{
    return 0;
}

}  // namespace Merra
