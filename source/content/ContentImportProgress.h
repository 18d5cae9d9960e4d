#pragma once

// The progress bar (a plain view whose right edge moves across the full progress rectangle)
// and the frame's hint line of one content import. The import runs on a worker; every change
// reaches the views as work posted to the GUI loop, which holds a reference on them, and does
// nothing once the window has closed.

#include <string>

#include "lib/Merra_CRect.h"

namespace Merra {
class CFrame;
class CView;
}  // namespace Merra

// One import's reporter; frame and bar may be null (nothing is shown there).
class ContentImportProgress {
public:
    ContentImportProgress(Merra::CFrame* frame, Merra::CView* bar, const Merra::CRect& fullRect);

    // Zero width at the left edge, shown: the start of a phase.
    void resetBar();
    // Right edge at left + fraction x width, the fraction clamped to 0..1.
    void moveBar(float fraction);
    // An empty text clears the hint line.
    void setHint(const std::string& text);

private:
    Merra::CFrame* frame;
    Merra::CView* bar;
    Merra::CRect fullRect;
};
