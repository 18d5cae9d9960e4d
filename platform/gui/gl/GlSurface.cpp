/*
 * Opens a window with an OpenGL context on X11 and shows what is painted there. Opening goes
 * through visual, window and context; a step that fails is noted in failures_, and a window
 * without OpenGL is tried where possible. A paint runs from beginPaint, which makes the context
 * current, to one of the endPaint calls, which shows the picture and releases the context. The
 * endPaint calls choose between swapping buffers and copying areas by copySubBuffer_ and
 * wholePaintsLeft_.
 */
#include "platform/gui/gl/GlSurface.h"

#include <cstring>

#include "platform/gui/gl/GlLibrary.h"
#include "platform/gui/window/X11WindowSystem.h"

namespace gl {

namespace {

// Set and read on the thread that opens the editor's windows.
IGlewStarter* glewStarter = nullptr;

unsigned initialiseGlew(const GlLibrary& lib)
{
    return glewStarter ? glewStarter->start() : unsigned(lib.glewInit());
}

}  // namespace

// The starter is not owned and must outlive its use; null goes back to GLEW's own glewInit.
void setGlewStarter(IGlewStarter* starter) { glewStarter = starter; }

struct GlSurface::Glx {
    // Loaded for an X11 display only; null without one or when the libraries are missing.
    const GlLibrary* lib = nullptr;
    // Borrowed from the window system and not closed here. It is set only together with lib, so a
    // non-null display means lib can be used.
    Display* display = nullptr;
    XVisualInfo* visual = nullptr;

    ~Glx()
    {
        if (visual)
            XFree(visual);
    }
};

// The window maker may run twice, first with the chosen visual and then with 0; owned keeps the
// last window made. Moving it into window_ leaves the window where it is, so view_ stays valid.
std::unique_ptr<GlSurface> GlSurface::open(gui::WindowSystem& system, uintptr_t parent, int width, int height)
{
    std::unique_ptr<gui::NativeWindow> owned;
    std::unique_ptr<GlSurface> surface = openOn(system, [&](uintptr_t visual) {
        owned = system.createChild(parent, width, height, visual);
        return owned.get();
    });
    surface->window_ = std::move(owned);
    return surface;
}

// Returns a surface in every case. Callers have to look at what it holds: view_ may be null, or
// there may be a window but no context. The window belongs to the caller, as window_ is not set
// here.
std::unique_ptr<GlSurface> GlSurface::openOn(gui::WindowSystem& system, const WindowMaker& makeWindow)
{
    std::unique_ptr<GlSurface> surface(new GlSurface());
    surface->glx_ = std::make_unique<Glx>();
    Glx& glx = *surface->glx_;
    auto* x11 = dynamic_cast<gui::X11WindowSystem*>(&system);
    if (x11)
        glx.lib = glLibrary();
    if (glx.lib)
        glx.display = static_cast<Display*>(x11->display());

    int errorBase = 0, eventBase = 0;
    if (x11 && !glx.lib) {
        surface->failures_.push_back({GlStep::kVisual, GLX_NO_EXTENSION, "no GL library"});
    } else if (!glx.display || !glx.lib->glXQueryExtension(glx.display, &errorBase, &eventBase)) {
        surface->failures_.push_back({GlStep::kVisual, GLX_NO_EXTENSION, "no GLX on this display"});
    } else {
        // The sizes are minimums, and None ends the list.
        int attributes[] = {GLX_RGBA,         GLX_DOUBLEBUFFER, GLX_RED_SIZE,   8, GLX_GREEN_SIZE,   8,
                            GLX_BLUE_SIZE,    8,                GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE,   24,
                            GLX_STENCIL_SIZE, 8,                None};
        glx.visual = glx.lib->glXChooseVisual(glx.display, DefaultScreen(glx.display), attributes);
        if (!glx.visual)
            surface->failures_.push_back({GlStep::kVisual, GLX_BAD_VISUAL, "no visual with the wanted buffers"});
    }

    if (glx.visual) {
        system.lastError();
        surface->view_ = makeWindow(glx.visual->visualid);
        if (!surface->view_) {
            const unsigned long error = system.lastError();
            surface->failures_.push_back(
                {GlStep::kWindow, error ? error : GLX_BAD_VISUAL, "the visual does not fit the parent window"});
            // Cleared as well as freed: the destructor must not free it again, and the context
            // step below must not use a visual that the window does not have.
            XFree(glx.visual);
            glx.visual = nullptr;
        }
    }
    if (!surface->view_) {
        surface->view_ = makeWindow(0);
        if (!surface->view_)
            return surface;
    }

    if (glx.visual) {
        const GlLibrary& lib = *glx.lib;
        system.lastError();
        GLXContext context = lib.glXCreateContext(glx.display, glx.visual, nullptr, True);
        // Errors from the X server arrive later than the call that caused them. The sync waits for
        // them, so lastError can see a refused context.
        XSync(glx.display, False);
        const unsigned long error = system.lastError();
        // A non-null context is not enough, since the server may have refused it after the call
        // returned.
        if (context && error == 0) {
            surface->context_ = context;
            surface->findCopySubBuffer();
            return surface;
        }
        if (context)
            lib.glXDestroyContext(glx.display, context);
        surface->failures_.push_back({GlStep::kContext, error ? error : GLX_BAD_CONTEXT, "the context could not be made"});
    } else {
        surface->failures_.push_back({GlStep::kContext, GLX_BAD_CONTEXT, "no visual for a context"});
    }
    return surface;
}

GlSurface::~GlSurface()
{
    if (context_) {
        const GlLibrary& lib = *glx_->lib;
        GLXContext context = static_cast<GLXContext>(context_);
        // GLX puts off destroying a context that is still current, so it is released first. The
        // window goes last, after the context that drew on it.
        if (lib.glXGetCurrentContext() == context)
            lib.glXMakeCurrent(glx_->display, None, nullptr);
        lib.glXDestroyContext(glx_->display, context);
    }
    window_.reset();
}

bool GlSurface::makeCurrent()
{
    if (!context_ || !view_)
        return false;
    return glx_->lib->glXMakeCurrent(glx_->display, GLXDrawable(view_->handle()), static_cast<GLXContext>(context_)) == True;
}

// Releases whichever context is current on this thread, not just this surface's.
void GlSurface::doneCurrent()
{
    if (glx_->display)
        glx_->lib->glXMakeCurrent(glx_->display, None, nullptr);
}

// glewInit looks up its functions through the current context, so makeCurrent comes first.
bool GlSurface::initGlew()
{
    // Also without a display of its own: GLEW then reports what it misses.
    const GlLibrary* lib = glLibrary();
    if (!lib) {
        failures_.push_back({GlStep::kGlew, GLEW_ERROR_NO_GL_VERSION, "no GL library"});
        return false;
    }
    const unsigned code = initialiseGlew(*lib);
    if (code == GLEW_OK)
        return true;
    const GLubyte* text = lib->glewGetErrorString(GLenum(code));
    failures_.push_back({GlStep::kGlew, code, text ? reinterpret_cast<const char*>(text) : ""});
    return false;
}

bool GlSurface::beginPaint(int width, int height)
{
    if (!makeCurrent())
        return false;
    const GlLibrary& lib = *glx_->lib;
    // After a size change, the next two paints with content swap the whole buffer instead of
    // copying areas.
    if (width != paintWidth_ || height != paintHeight_)
        wholePaintsLeft_ = 2;
    paintWidth_ = width;
    paintHeight_ = height;
    // This resets whichever matrix is selected. After the first paint that is the projection
    // chosen on the next line, so glOrtho does not multiply onto the last one, provided that
    // drawing in between restores the matrix mode, as drawQuads does.
    lib.glLoadIdentity();
    lib.glMatrixMode(GL_PROJECTION);
    lib.glViewport(0, 0, width, height);
    lib.glOrtho(0.0, double(width), 0.0, double(height), 0.0, 100.0);
    return true;
}

void GlSurface::findCopySubBuffer()
{
    const GlLibrary& lib = *glx_->lib;
    const char* extensions = lib.glXQueryExtensionsString(glx_->display, DefaultScreen(glx_->display));
    // glXGetProcAddressARB may return an address even for a function that is not supported, so the
    // extension list decides.
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
        return;
    copySubBuffer_ = lib.glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA"));
}

void GlSurface::endPaint()
{
    if (!context_ || !view_)
        return;
    const GlLibrary& lib = *glx_->lib;
    if (lib.glXGetCurrentContext() != static_cast<GLXContext>(context_))
        return;
    // Copying leaves the back buffer intact, while its contents are undefined after a swap; paints
    // that redraw only areas rely on the rest still being there.
    if (copySubBuffer_ && wholePaintsLeft_ == 0) {
        endPaint({{0, 0, paintWidth_, paintHeight_}});
        return;
    }
    if (wholePaintsLeft_ > 0)
        --wholePaintsLeft_;
    lib.glXSwapBuffers(glx_->display, GLXDrawable(view_->handle()));
    lib.glXMakeCurrent(glx_->display, None, nullptr);
    XFlush(glx_->display);
}

void GlSurface::endPaint(const std::vector<Area>& changed)
{
    if (!context_ || !view_)
        return;
    const GlLibrary& lib = *glx_->lib;
    if (lib.glXGetCurrentContext() != static_cast<GLXContext>(context_))
        return;
    // An empty list does not use up one of the whole paints.
    if (wholePaintsLeft_ > 0 && !changed.empty()) {
        --wholePaintsLeft_;
        lib.glXSwapBuffers(glx_->display, GLXDrawable(view_->handle()));
        lib.glXMakeCurrent(glx_->display, None, nullptr);
        XFlush(glx_->display);
        return;
    }
    // Without the copy function, endPaint() goes straight to the swap, so the two overloads do not
    // call each other in a loop.
    if (!copySubBuffer_ && !changed.empty()) {
        endPaint();
        return;
    }
    if (!copySubBuffer_) {
        // Nothing was drawn into the back buffer: swapping it in would show garbage.
        lib.glXMakeCurrent(glx_->display, None, nullptr);
        return;
    }
    using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);
    const auto copy = reinterpret_cast<CopySubBuffer>(copySubBuffer_);
    // GLX counts rows from the bottom.
    const int height = paintHeight_;
    // With a paint height of 100, an area at y 10 and 20 high is copied from row 100 - 10 - 20 =
    // 70.
    for (const Area& area : changed)
        if (area.width > 0 && area.height > 0)
            copy(glx_->display, GLXDrawable(view_->handle()), area.x, height - area.y - area.height, area.width,
                 area.height);
    lib.glXMakeCurrent(glx_->display, None, nullptr);
    XFlush(glx_->display);
}

}  // namespace gl

namespace gl {

// These queries exist from OpenGL 3.0 on. An older context answers with an error, and the number
// is then reported as 0.
void currentGlVersion(int& major, int& minor)
{
    major = minor = 0;
    // Without the library or a current context there is nothing to ask.
    const GlLibrary* library = glLibrary();
    if (!library || !library->glXGetCurrentContext())
        return;
    const GlLibrary& lib = *library;
    GLint value = 0;
    lib.glGetIntegerv(GL_MAJOR_VERSION, &value);
    major = lib.glGetError() == GL_NO_ERROR ? int(value) : 0;
    value = 0;
    lib.glGetIntegerv(GL_MINOR_VERSION, &value);
    minor = lib.glGetError() == GL_NO_ERROR ? int(value) : 0;
}

}  // namespace gl
