#pragma once

#include <vector>

#include "lib/Merra_IFrame.h"

namespace Merra {

// The platform window of a frame where there is no window system: it keeps the frame's size
// and records what the frame asks of a window (invalidations, sizes, cursors), so that tests can
// read it back. It cannot tell the pointer's state. Its software paint draws only when the
// frame has a software renderer and back buffer.
class CHeadlessFrame : public IFrame {
public:
    CHeadlessFrame(CFrame* frame, const CRect& rect, void* parentWindow);

    int32_t open() override;
    void close() override;
    bool updateSizeFromEditor() override;
    bool getPosition(CPoint& point) override;
    bool setSize(const CRect& rect) override;
    bool getSize(CRect& rect) override;
    bool getCurrentMousePosition(CPoint& point) override;
    bool getCurrentMouseButtons(CButtonState& buttons) override;
    bool setCursor(int32_t kind) override;
    bool setCustomCursor(CBitmap* bitmap, uint8_t hotSpotX, uint8_t hotSpotY) override;
    bool invalidRect(const CRect& rect) override;
    IOSTextEdit* createTextEdit(CFrame* frame, ITextEditCallback* callback) override;
    IOSOptionMenu* createOptionMenu(CFrame* frame) override;
    void* getWindowHandle() override { return nullptr; }
    void drawSoftware() override;
    void setFrameRate(int32_t framesPerSecond) override { frameRate_ = framesPerSecond; }

    bool isOpen() const { return open_; }
    void* getParentWindow() const { return parentWindow_; }
    // In GUI units, as the frame gave them.
    const std::vector<CRect>& getInvalidatedRects() const { return invalidated_; }
    void clearInvalidatedRects() { invalidated_.clear(); }
    // Every setSize, in window pixels.
    const std::vector<CRect>& getSizes() const { return sizes_; }
    // Cursor kinds as shown: unknown kinds are stored as the arrow (0).
    const std::vector<int32_t>& getCursors() const { return cursors_; }
    CBitmap* getCustomCursor() const { return customCursor_; }
    int32_t getFrameRate() const { return frameRate_; }
    // Software paints that drew.
    int32_t getSoftwarePaints() const { return softwarePaints_; }

private:
    CFrame* frame_;  // the owner; not counted
    void* parentWindow_;
    CRect size_;
    bool open_ = false;
    int32_t frameRate_ = 25;
    int32_t softwarePaints_ = 0;
    CBitmap* customCursor_ = nullptr;
    std::vector<CRect> invalidated_;
    std::vector<CRect> sizes_;
    std::vector<int32_t> cursors_;
};

// A platform-frame factory for installPlatformFrameFactory: frames made after it get this window.
IFrame* createHeadlessFrame(CFrame* frame, const CRect& rect, void* parentWindow);

}  // namespace Merra
