/*
 * Opens a child window with an OpenGL surface, starts nanovg on it and repaints the frame's dirty
 * areas there. open() makes the window, starts GL and registers the drop target; after that the
 * repaint timer and paintDefault() both lead to paint(), which gathers damage, draws the view tree
 * and presents the changed areas. surface_, nvg_ and drawContext_ are the shared state: if either
 * of the last two is null, a paint swaps buffers without drawing. The context is made current
 * around each use and let go afterwards. close() takes everything down in a fixed order, and the
 * destructor calls it when something is left.
 */
#include "lib/Merra_CFrameWin32_OpenGL.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CDropTarget.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/dnd/DropRegistry.h"
#include "platform/gui/gl/GlSurface.h"
#include "platform/gui/vector/NanoVG.h"
#include "platform/gui/window/WindowSystem.h"
#include "platform/os/OsMessageBox.h"

namespace Merra {

namespace {

// Antialiased edges and an OpenGL error check after each renderer step; no stencil strokes.
constexpr int kNanovgFlags = nvg::NVG_ANTIALIAS | nvg::NVG_DEBUG;

// A blocking box without owner, titled "Error", with one OK button.
void showError(const std::string& text)
{
    // The text is copied char by char without decoding, so messages should stay plain ASCII.
    os::MessageBoxRequest request;
    request.owner = nullptr;
    request.text.assign(text.begin(), text.end());
    request.caption = u"Error";
    request.style = os::kMessageBoxOk;
    os::showMessageBox(request);
}

void reportError(const char* text, unsigned long code)
{
    showError(std::string(text) + std::to_string(code));
}

}  // namespace

CFrameWin32_OpenGL::CFrameWin32_OpenGL(CFrame* frame, const CRect& rect, void* parentWindow)
    : CFrameWin32(frame, rect, parentWindow)
{
    // The lock lives as long as the object, not the window, because close() and releaseResources()
    // both take it.
    Core::Threads::create_lock(glLock_);
}

CFrameWin32_OpenGL::~CFrameWin32_OpenGL()
{
    // After a close() all three are null, so an explicit close is not repeated here. The lock must
    // outlast this call, since close() holds it.
    if (surface_ || drawContext_ || nvg_)
        close();
    Core::Threads::destroy_lock(glLock_);
}

bool CFrameWin32_OpenGL::hasGlContext() const
{
    return surface_ && surface_->hasContext();
}

void* CFrameWin32_OpenGL::getNVGContext() { return nvg_; }

void* CFrameWin32_OpenGL::getDrawContext() { return drawContext_; }

int32_t CFrameWin32_OpenGL::open()
{
    registerWindowClass();
    takeEditorSize();
    // The callback can run again with another visual, which is why it first removes the window of
    // the attempt before. A null result tells the surface that no window could be made.
    surface_ = gl::GlSurface::openOn(gui::activeWindowSystem(), [this](uintptr_t visual) -> gui::NativeWindow* {
        // A window that did not take the visual makes way for one of the system's own.
        destroyChildWindow();
        if (!createChildWindow(visual))
            return nullptr;
        return nativeWindow();
    });
    if (!getWindowHandle())
        return 0;
    // The code is appended directly to the text: code 5 at the window step reads "Error
    // SetPixelFormat ErrorCode:5".
    for (const gl::GlFailure& failure : surface_->failures()) {
        switch (failure.step) {
        case gl::GlStep::kVisual:
            // No format found: the default one cannot be set either.
            reportError("Error ChoosePixelFormat ErrorCode:", failure.code);
            reportError("Error SetPixelFormat ErrorCode:", failure.code);
            break;
        case gl::GlStep::kWindow:
            reportError("Error SetPixelFormat ErrorCode:", failure.code);
            break;
        case gl::GlStep::kContext:
            reportError("Error: Cannot create GL context", failure.code);
            break;
        // Not shown here, because startGL() has its own message for a failed GLEW start.
        case gl::GlStep::kGlew:
            break;
        }
    }
    const bool current = surface_->makeCurrent();
    startGL();
    if (current)
        surface_->doneCurrent();
    registerDropTarget();
    // With a frame, the result is that of the repaint request. The whole frame is marked dirty
    // first, so that the first paint has everything to draw.
    if (CFrame* frame = getFrame()) {
        frame->setDirty(true);
        return invalidRect(frame->getViewSize()) ? 1 : 0;
    }
    return 1;
}

void CFrameWin32_OpenGL::startGL()
{
    // Set before anything can fail, so that paint() does not try again and show the same boxes on
    // each repaint.
    glStarted_ = true;
    if (!surface_->initGlew()) {
        const gl::GlFailure* failure = surface_->lastFailure();
        showError("Error during GL init. Errorcode: " + std::to_string(failure ? failure->code : 0) +
                  (failure ? failure->text : std::string()));
    } else {
        nvg_ = nvg::nvgCreateGL2(kNanovgFlags);
    }
    // A failed GLEW start leaves nvg_ null as well, so it falls through to the second message
    // below and the user sees two boxes.
    if (nvg_) {
        if (!drawContext_) {
            // This class keeps the new context's first reference; close() gives it back with
            // forget().
            drawContext_ = new CDrawContext_GL(getFrame(), nullptr, getWindowHandle());
            drawContext_->attachNVGContext(nvg_);
        }
        return;
    }
    int major = 0, minor = 0;
    gl::currentGlVersion(major, minor);
    showError("Error creating nvg context(GL3)found GL Version: " + std::to_string(major) + "." +
              std::to_string(minor));
}

void CFrameWin32_OpenGL::paintDefault()
{
    paint(getWindowHandle());
}

void CFrameWin32_OpenGL::paint(os::WindowHandle /*window*/)
{
    // Leaving here needs no doneCurrent(), as the context was not made current.
    if (!surface_ || !surface_->hasContext() || !surface_->makeCurrent())
        return;
    // Covers a paint that arrives before open() has reached its own startGL() call.
    if (!glStarted_)
        startGL();
    CFrame* frame = getFrame();
    {
        // The inner block releases the frame lock before the context is let go below.
        CFrameLock lock(frame);
        CRect size;
        getSize(size);
        // The 0.1 keeps a size just under a whole number from losing a pixel: 599.95 becomes
        // 600.05 and is cut to 600.
        const int width = int(size.right + 0.1 - size.left);
        const int height = int(0.1 + size.bottom - size.top);
        double scale = 1.0;
        // Pixels per GUI unit, taken from the width and used for both axes: 900 pixels that map to
        // 600 units give 1.5. Without an editor or a positive width the scale stays 1.
        if (CMerrabelEditor* editor = frame ? frame->getEditor() : nullptr) {
            CPoint pixels(width, height), gui;
            editor->toGuiPoint(gui, pixels);
            if (gui.x > 0.0)
                scale = double(width) / gui.x;
        }
        std::vector<gl::GlSurface::Area> changed;
        if (nvg_ && drawContext_ && frame) {
            // Must come before the draw, which works from the dirty areas that this call may add
            // to.
            markDamage(frame, width, height, scale);
            surface_->beginPaint(width, height);
            if (surface_->wantsWholePicture())
                frame->setDirty(true);
            // The nanovg frame is opened in pixels at ratio 1; the zoom comes from the scale call,
            // so views go on drawing in GUI units.
            nvg::nvgBeginFrame(nvg_, float(width), float(height), 1.0f);
            nvg::nvgScale(nvg_, float(scale), float(scale));
            drawContext_->beginFrame();
            changed = drawChangedAreas(frame, width, height, scale);
            nvg::nvgEndFrame(nvg_);
        }
        if (!nvg_ || !drawContext_) {
            // A failed start-up only ever swaps an undrawn buffer.
            surface_->endPaint();
            ++swapCount_;
        } else {
            // A paint that found nothing to draw shows nothing and is not counted.
            surface_->endPaint(changed);
            if (!changed.empty())
                ++swapCount_;
            // The second whole paint after a size change follows at once.
            if (surface_->wantsWholePicture() && frame)
                invalidRect(frame->getViewSize());
        }
    }
    surface_->doneCurrent();
}

std::vector<gl::GlSurface::Area> CFrameWin32_OpenGL::drawChangedAreas(CFrame* frame, int width, int height,
                                                                     double scale)
{
    // The draw comes first because the painted areas read below are its outcome.
    frame->draw(drawContext_);
    std::vector<gl::GlSurface::Area> changed;
    std::vector<nvg::NVGarea> canvasAreas;
    // GUI areas become pixel rectangles cut to the canvas. At scale 1.5 an edge pair of 10 and 20
    // becomes 15 and 30, and a right edge computed as 30.0000001 still gives 30, not 31. Areas
    // that end up empty are dropped; if none remain, paint() counts no swap.
    for (const CRect& area : frame->getPaintedAreas()) {
        // The areas are whole pixels already; the slack keeps rounding from adding a row.
        const int left = std::max(0, int(std::floor(area.left * scale + 1e-6)));
        const int top = std::max(0, int(std::floor(area.top * scale + 1e-6)));
        const int right = std::min(width, int(std::ceil(area.right * scale - 1e-6)));
        const int bottom = std::min(height, int(std::ceil(area.bottom * scale - 1e-6)));
        if (right > left && bottom > top) {
            changed.push_back({left, top, right - left, bottom - top});
            canvasAreas.push_back({left, top, right - left, bottom - top});
        }
    }
    // Has to happen inside the open nanovg frame, before paint() ends it.
    nvg::nvgPresentAreas(nvg_, canvasAreas.data(), int(canvasAreas.size()), surface_->keepsPicture());
    return changed;
}

void CFrameWin32_OpenGL::markDamage(CFrame* frame, int width, int height, double scale)
{
    CRect damage;
    const bool damaged = getPaintDamage(damage);
    // The idle pass asked for exactly the collected rectangles; any other damage (an exposed
    // part, a view invalidated without being marked dirty) is drawn whole as well.
    const bool asked = damaged && takeCollectedDamage(damage);
    if (!damaged)
        takeCollectedDamage(CRect());
    // The stored size starts at 0 by 0, so the first paint of a non-empty window also takes this
    // way. The whole frame is dirty then, and single rectangles need not be added.
    if (width != paintedWidth_ || height != paintedHeight_) {
        paintedWidth_ = width;
        paintedHeight_ = height;
        frame->setDirty(true);
        return;
    }
    // The scale test also guards the divisions below.
    if (!damaged || asked || scale <= 0.0)
        return;
    // Damage is in window pixels, dirty rectangles are in GUI units: at scale 1.5, pixels 150 to
    // 300 become 100 to 200.
    frame->addDirtyRect(CRect(damage.left / scale, damage.top / scale, damage.right / scale, damage.bottom / scale));
}

void CFrameWin32_OpenGL::onRepaintTimer()
{
    // Painting comes before idle(), so what the editor changes in this tick is shown by a later
    // paint.
    paint(getWindowHandle());
    CFrame* frame = getFrame();
    if (!frame)
        return;
    if (CMerrabelEditor* editor = frame->getEditor())
        editor->idle();
    frame->invalidRect(frame->getViewSize());
}

void CFrameWin32_OpenGL::releaseResources()
{
    releaseRepaintTimer();
    // Taking the lock and dropping it at once waits for a close() in progress on another thread to
    // finish.
    Core::Threads::lock(glLock_);
    Core::Threads::unlock(glLock_);
}

void CFrameWin32_OpenGL::close()
{
    Core::Threads::ScopedLock guard(&glLock_);
    // The timer goes first, so that no tick paints with half-released objects.
    releaseRepaintTimer();
    // The draw context's images and the nanovg context's texture go while their context is
    // current; without it they go with the context.
    const bool current = surface_ && surface_->makeCurrent();
    // The draw context was given nvg_, so it is released before nvg_ is deleted. Both pointers are
    // cleared to make a second close() harmless to them.
    if (drawContext_) {
        drawContext_->forget();
        drawContext_ = nullptr;
    }
    if (nvg_) {
        nvg::nvgDeleteGL2(nvg_);
        nvg_ = nullptr;
    }
    if (current)
        surface_->doneCurrent();
    surface_.reset();
    // The registry holds the target's one reference: revoking deletes it.
    gui::revokeDragDrop(getWindowHandle());
    // The window goes after the surface and the drop registration, which depend on it, and before
    // its class, which cannot be unregistered while a window uses it.
    destroyChildWindow();
    closeWindowClass();
}

void CFrameWin32_OpenGL::registerDropTarget()
{
    auto* target = new CDropTarget(this);
    // This reference keeps the target alive for the raw pointers in the callbacks. It is released
    // once: by the revoked callback, or below if registration fails.
    target->addRef();
    gui::DropTargetCallbacks callbacks;
    const CPoint unused;
    callbacks.enter = [target, unused](gui::DragData* data, uint32_t& effect) { target->dragEnter(data, 0, unused, effect); };
    callbacks.over = [target, unused](uint32_t& effect) { target->dragOver(0, unused, effect); };
    callbacks.leave = [target] { target->dragLeave(); };
    callbacks.drop = [target, unused](gui::DragData* data, uint32_t& effect) { target->drop(data, 0, unused, effect); };
    callbacks.revoked = [target] { target->release(); };
    if (!gui::registerDragDrop(getWindowHandle(), std::move(callbacks)))
        target->release();
}

}  // namespace Merra
