#pragma once

#include <memory>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CFrameWin32.h"
#include "platform/gui/gl/GlSurface.h"

namespace nvg {
struct NVGcontext;
}

namespace Merra {

class CDrawContext_GL;

// The frame's window painted with OpenGL: the frame window on a surface with an OpenGL
// context, a nanovg context on it and the one OpenGL draw context through which the whole view
// tree paints. A paint redraws what the frame collected as dirty (the whole frame after a size
// change) and any damage beyond it, on the canvas that keeps the last picture, uploads only
// those areas and shows only them where the surface keeps its picture (else it swaps); the
// context is current only while GL starts and while a paint runs. Start-up failures are shown in message
// boxes titled "Error", and the window then stays open and draws nothing. GUI thread.
class CFrameWin32_OpenGL : public CFrameWin32 {
public:
    CFrameWin32_OpenGL(CFrame* frame, const CRect& rect, void* parentWindow);
    ~CFrameWin32_OpenGL() override;

    // Creates the window and starts GL; 1 once the window exists (the first paint follows).
    int32_t open() override;
    // Deletes the draw context and the nanovg context while the GL context is current, then
    // the GL context and the window.
    void close() override;
    void releaseResources() override;
    void drawSoftware() override {}
    void* getNVGContext() override;
    void* getDrawContext() override;
    void paintDefault() override;
    // The whole frame through the draw context at the editor's zoom, then a buffer swap.
    void paint(os::WindowHandle window) override;
    void onRepaintTimer() override;

    bool hasGlContext() const;
    bool isGlStarted() const { return glStarted_; }
    // Buffer swaps since the window opened: one per paint that drew or showed the picture.
    int64_t getSwapCount() const { return swapCount_; }

private:
    // At most once per window: GLEW, the nanovg context and the draw context.
    void startGL();
    // Before a paint's draw: what must be drawn besides the collected rectangles.
    void markDamage(CFrame* frame, int width, int height, double scale);
    // Draws the frame's paint areas and hands their canvas pixels to the present; returns them.
    std::vector<gl::GlSurface::Area> drawChangedAreas(CFrame* frame, int width, int height, double scale);
    // Lets other applications' drags reach the frame until close.
    void registerDropTarget();

    Core::Threads::Lock glLock_;
    std::unique_ptr<gl::GlSurface> surface_;  // the device and GL contexts
    nvg::NVGcontext* nvg_ = nullptr;
    CDrawContext_GL* drawContext_ = nullptr;
    bool glStarted_ = false;
    int64_t swapCount_ = 0;
    // The canvas size of the last paint: another size starts from an empty canvas.
    int paintedWidth_ = 0, paintedHeight_ = 0;
};

}  // namespace Merra
