#pragma once

// An OpenGL surface on the window platform: a child window with a double-buffered visual (red,
// green, blue and alpha of 8 bits, 24 depth and 8 stencil bits) and a legacy (compatibility)
// GLX context on it. The context is current only while its owner starts GL and paints. Where
// GLX copies parts of the back buffer to the window (GLX_MESA_copy_sub_buffer), a paint shows
// only the areas it changed and the back buffer keeps the whole picture. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/window/NativeWindow.h"
#include "platform/gui/window/WindowSystem.h"

namespace gl {

// What could not be made, with the code to show for it.
enum class GlStep {
    kVisual,   // no GLX, or no visual with the wanted buffers
    kWindow,   // the window could not be made with the visual
    kContext,  // no context on the window
    kGlew,     // GLEW's initialisation failed
};

struct GlFailure {
    GlStep step;
    // kVisual: GLX's code (3 no extension, 4 no such visual). kContext: the X error seen, else
    // GLX's 5 (bad context). kGlew: GLEW's code.
    unsigned long code;
    std::string text;  // GLEW's text for kGlew; else what went wrong, in words
};

class GlSurface {
public:
    // A child of the parent of the given size. Without GLX or a fitting visual the window is
    // made with the system's own visual and gets no context; failures() then tells why. Only
    // when the window itself cannot be made is window() null.
    static std::unique_ptr<GlSurface> open(gui::WindowSystem& system, uintptr_t parent, int width, int height);
    // The same on a window that the caller makes and keeps: makeWindow is asked for a window of
    // the visual, and once more with 0 (the system's own) when that fails. The window must
    // outlive the surface.
    using WindowMaker = std::function<gui::NativeWindow*(uintptr_t visual)>;
    static std::unique_ptr<GlSurface> openOn(gui::WindowSystem& system, const WindowMaker& makeWindow);
    ~GlSurface();
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;

    gui::NativeWindow* window() const { return view_; }
    bool hasContext() const { return context_ != nullptr; }
    const std::vector<GlFailure>& failures() const { return failures_; }

    // False without a context, or when it cannot be made current on the window.
    bool makeCurrent();
    // Leaves no context current on this thread.
    void doneCurrent();
    // With this surface's context current (or with none, which fails): initialises GLEW.
    // True on success; else the failure is added to failures() and returned by lastFailure().
    bool initGlew();
    const GlFailure* lastFailure() const { return failures_.empty() ? nullptr : &failures_.back(); }

    // A paint: makes the context current and sets up the fixed-function matrices of the frame
    // (identity, then the projection: viewport (0, 0, width, height), orthographic 0..width,
    // 0..height, 0..100). False, with nothing done, when the context cannot be made current.
    bool beginPaint(int width, int height);
    // Ends a paint: swaps the buffers and leaves no context current.
    void endPaint();
    // A pixel area of the window, top row first.
    struct Area {
        int x, y, width, height;
    };
    // Ends a paint that changed only these areas: when the back buffer keeps its picture they
    // alone are copied to the window, else the buffers swap; with none nothing is shown. Leaves
    // no context current.
    void endPaint(const std::vector<Area>& changed);
    // True when the back buffer outlives a paint's end, so that a paint may redraw only what
    // changed in it.
    bool keepsPicture() const { return copySubBuffer_ != nullptr && wholePaintsLeft_ == 0; }
    // True while paints must draw and swap the whole picture: the two after a size change, as
    // the driver takes the window's new size only at a swap.
    bool wantsWholePicture() const { return wholePaintsLeft_ > 0; }

private:
    GlSurface() = default;
    void findCopySubBuffer();
    struct Glx;
    std::unique_ptr<Glx> glx_;
    std::unique_ptr<gui::NativeWindow> window_;  // when the surface made it
    gui::NativeWindow* view_ = nullptr;
    void* context_ = nullptr;
    std::vector<GlFailure> failures_;
    // glXCopySubBufferMESA when the display has it.
    void (*copySubBuffer_)() = nullptr;
    // The size of the paint running now.
    int paintWidth_ = 0, paintHeight_ = 0;
    int wholePaintsLeft_ = 0;
};

// The version of the OpenGL context current on this thread; 0 and 0 when none can be read.
void currentGlVersion(int& major, int& minor);

// What starts GLEW on the current context in place of GLEW's own start while it is set: a
// driver whose start fails is met through it. start returns GLEW's code, 0 for success.
class IGlewStarter {
public:
    virtual unsigned start() = 0;

protected:
    ~IGlewStarter() = default;
};

// Null gives GLEW's own start back. Not owned.
void setGlewStarter(IGlewStarter* starter);

}  // namespace gl
