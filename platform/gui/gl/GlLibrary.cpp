/*
 * Opens the GL and GLEW libraries at run time and fills one table of function pointers for the
 * rest of the program. The table is handed out only when complete, so callers check glLibrary()
 * for null once and not each entry.
 */
#include "platform/gui/gl/GlLibrary.h"

#include <dlfcn.h>

namespace gl {

namespace {

// GLEW needs libGL itself and brings it in.
constexpr const char* kGlName = "libGL.so.1";
constexpr const char* kGlewName = "libGLEW.so.2.2";

// Looked up as the dynamic loader resolves a linked call: the program's own definitions first,
// so that a program standing in front of an entry point still sees the calls.
template <class Function>
bool find(void* library, const char* name, Function& function)
{
    void* address = dlsym(RTLD_DEFAULT, name);
    // The libraries are opened with RTLD_LOCAL, which keeps their symbols out of the global
    // lookup, so the handle is needed when nothing in the program defines the name.
    function = reinterpret_cast<Function>(address ? address : dlsym(library, name));
    return function != nullptr;
}

bool load(GlLibrary& l)
{
    void* gl = dlopen(kGlName, RTLD_NOW | RTLD_LOCAL);
    void* glew = gl ? dlopen(kGlewName, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!glew)
        return false;
    // The chain stops at the first name that is missing and leaves the later pointers null;
    // glLibrary then withholds the whole table.
    return find(gl, "glBegin", l.glBegin) && find(gl, "glBindTexture", l.glBindTexture) &&
           find(gl, "glColorMask", l.glColorMask) && find(gl, "glDeleteTextures", l.glDeleteTextures) &&
           find(gl, "glDisable", l.glDisable) && find(gl, "glEnable", l.glEnable) && find(gl, "glEnd", l.glEnd) &&
           find(gl, "glGenTextures", l.glGenTextures) && find(gl, "glGetError", l.glGetError) &&
           find(gl, "glGetIntegerv", l.glGetIntegerv) && find(gl, "glIsTexture", l.glIsTexture) &&
           find(gl, "glLoadIdentity", l.glLoadIdentity) && find(gl, "glMatrixMode", l.glMatrixMode) &&
           find(gl, "glOrtho", l.glOrtho) && find(gl, "glPixelStorei", l.glPixelStorei) &&
           find(gl, "glPopMatrix", l.glPopMatrix) && find(gl, "glPushMatrix", l.glPushMatrix) &&
           find(gl, "glTexCoord2f", l.glTexCoord2f) && find(gl, "glTexEnvi", l.glTexEnvi) &&
           find(gl, "glTexImage2D", l.glTexImage2D) && find(gl, "glTexParameteri", l.glTexParameteri) &&
           find(gl, "glTexSubImage2D", l.glTexSubImage2D) && find(gl, "glVertex2f", l.glVertex2f) &&
           find(gl, "glViewport", l.glViewport) && find(gl, "glXChooseVisual", l.glXChooseVisual) &&
           find(gl, "glXCreateContext", l.glXCreateContext) && find(gl, "glXDestroyContext", l.glXDestroyContext) &&
           find(gl, "glXGetCurrentContext", l.glXGetCurrentContext) &&
           find(gl, "glXGetProcAddressARB", l.glXGetProcAddressARB) &&
           find(gl, "glXMakeCurrent", l.glXMakeCurrent) && find(gl, "glXQueryExtension", l.glXQueryExtension) &&
           find(gl, "glXQueryExtensionsString", l.glXQueryExtensionsString) &&
           find(gl, "glXSwapBuffers", l.glXSwapBuffers) && find(glew, "glewInit", l.glewInit) &&
           find(glew, "glewGetErrorString", l.glewGetErrorString);
}

}  // namespace

const GlLibrary* glLibrary()
{
    // Function-local statics are initialised once, even with several threads calling. The outcome
    // is kept as well: after a failed load, later calls return null without trying again.
    static GlLibrary library{};
    static const bool loaded = load(library);
    return loaded ? &library : nullptr;
}

}  // namespace gl
