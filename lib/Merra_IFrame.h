#pragma once

#include <cstdint>

#include "CORE/CBaseObject.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"

namespace Merra {

class CBitmap;
class CFrame;
class IOSOptionMenu;
class IOSTextEdit;
class ITextEditCallback;

// The platform window of a frame: the frame never talks to the operating system itself. Sizes
// given to and read from it are in window pixels, except invalidRect, which takes GUI units and
// applies the zoom itself. Called on the GUI thread.
class IFrame : public CBaseObject {
public:
    // 0 when the window cannot be created.
    virtual int32_t open() = 0;
    virtual void close() = 0;
    virtual void releaseResources() {}
    // Takes the editor's zoomed size as the window's size.
    virtual bool updateSizeFromEditor() = 0;
    // Top-left corner in screen pixels.
    virtual bool getPosition(CPoint& point) = 0;
    virtual bool setSize(const CRect& rect) = 0;
    virtual bool getSize(CRect& rect) = 0;
    // In GUI units; false when the window cannot tell.
    virtual bool getCurrentMousePosition(CPoint& point) = 0;
    // The live button and modifier state; false when the window cannot tell, and the frame
    // then answers with the buttons of the last event.
    virtual bool getCurrentMouseButtons(CButtonState& buttons) = 0;
    // Kinds 1 to 6, 8 and 9 are system cursors; every other kind is the arrow.
    virtual bool setCursor(int32_t kind) = 0;
    virtual bool setCustomCursor(CBitmap* bitmap, uint8_t hotSpotX, uint8_t hotSpotY) = 0;
    virtual bool invalidRect(const CRect& rect) = 0;
    virtual IOSTextEdit* createTextEdit(CFrame* frame, ITextEditCallback* callback) = 0;
    virtual IOSOptionMenu* createOptionMenu(CFrame* frame) = 0;
    virtual void* getWindowHandle() = 0;
    // Paints the frame through the software context; windows that paint otherwise do nothing.
    virtual void drawSoftware() = 0;
    virtual void* getNVGContext() { return nullptr; }
    virtual void* getDrawContext() { return nullptr; }
    virtual void setFrameRate(int32_t framesPerSecond) = 0;
    virtual void paintDefault() {}
    // The idle pass's request for what the frame collected as dirty (GUI units): a paint it
    // leads to draws those rectangles only, where another invalidation draws its whole area.
    virtual bool invalidCollectedRect(const CRect& rect) { return invalidRect(rect); }
    // False while the window cannot be seen (hidden by the host without being closed).
    virtual bool isShown() { return true; }
};

// Makes the platform window of a frame (not opened yet): by default the window on the window
// platform painted with OpenGL (CFrameWin32_OpenGL). The factory is process-wide; install it
// before frames are made.
using PlatformFrameFactory = IFrame* (*)(CFrame* frame, const CRect& rect, void* parentWindow);
IFrame* createPlatformFrame(CFrame* frame, const CRect& rect, void* parentWindow);
// Null puts the default back.
void installPlatformFrameFactory(PlatformFrameFactory factory);

}  // namespace Merra
