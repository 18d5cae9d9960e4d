#pragma once

#include "Controls/Merra_CLookAndFeel.h"

namespace Merra {

// The product's dark look for in-editor windows, message boxes and dialog buttons: a graphite
// gradient body with a drop shadow, a grey title band, dark gradient buttons and white text.
// Stateless; the menus keep the framework's drawing. GUI thread only.
class CQuorvelLookAndFeel : public CLookAndFeel {
public:
    // The shadow reaches outside the window, so the clip is reset and left reset.
    void drawWindowBackground(CDrawContext* context, const CRect& rect) override;
    void drawWindowTitle(CDrawContext* context, const char* title, const CRect& windowRect) override;
    // Hover draws an outline 2 px outside the rectangle; pressed moves the caption a row lower.
    void drawButton(CDrawContext* context, const char* text, const CRect& rect, int32_t state) override;
    void drawMessageText(CDrawContext* context, const CRect& rect, const char* text, int32_t unused) override;
};

}  // namespace Merra

// The one instance, alive from module load to exit; users keep the pointer without a reference.
extern Merra::CQuorvelLookAndFeel* const gQuorvelLookAndFeel;
