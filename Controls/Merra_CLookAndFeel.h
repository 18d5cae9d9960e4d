#pragma once

#include <cstdint>

#include "CORE/CBaseObject.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;
class CMenuItem;

// Draws what the framework shows without bitmaps: in-editor window backgrounds and title bars,
// message-box buttons and text, framed panels, and the entries and sizes of framework-drawn
// pop-up menus. Stateless: each operation sets the colours, line width and font it uses and
// leaves them set. A derived class replaces some operations to give the editor its own look.
// GUI thread only.
class CLookAndFeel : public CBaseObject {
public:
    // Menu item states.
    static constexpr int32_t kMenuHovered = 2;
    static constexpr int32_t kMenuOpensLeft = 16;
    // Button states.
    static constexpr int32_t kButtonHovered = 2;
    static constexpr int32_t kButtonPressed = 4;

    CLookAndFeel() = default;
    ~CLookAndFeel() override = default;

    // The process-wide instance: static storage, never deleted before exit; users keep the
    // pointer without a reference.
    static CLookAndFeel* getDefault();

    // A gradient with a drop shadow; the clip is restored.
    virtual void drawWindowBackground(CDrawContext* context, const CRect& rect);
    virtual void drawWindowTitle(CDrawContext* context, const char* title, const CRect& windowRect);
    // Through the nanovg context on an OpenGL context, through the shared operations elsewhere.
    virtual void drawButton(CDrawContext* context, const char* text, const CRect& rect, int32_t state);
    // Only inside the band 30 to 120 below the rectangle's top; the last argument is not read.
    virtual void drawMessageText(CDrawContext* context, const CRect& rect, const char* text, int32_t unused);
    // The clip is restored, so the outer half of the outline falls away.
    virtual void drawPanel(CDrawContext* context, const CRect& rect);
    virtual void drawMenuItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state);
    // Null results are left alone.
    virtual void getMenuItemSize(CMenuItem* item, int32_t* width, int32_t* height);

private:
    void drawButtonNVG(CDrawContext* context, const char* text, const CRect& rect, int32_t state);
};

}  // namespace Merra
