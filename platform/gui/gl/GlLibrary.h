#pragma once

// The GL, GLX and GLEW entry points of the editor's surfaces, taken from the system's libraries
// when the first surface opens rather than linked: a module that only renders never maps them.

#include <GL/glew.h>
#include <GL/glx.h>

namespace gl {

struct GlLibrary {
    decltype(&::glBegin) glBegin;
    decltype(&::glBindTexture) glBindTexture;
    decltype(&::glColorMask) glColorMask;
    decltype(&::glDeleteTextures) glDeleteTextures;
    decltype(&::glDisable) glDisable;
    decltype(&::glEnable) glEnable;
    decltype(&::glEnd) glEnd;
    decltype(&::glGenTextures) glGenTextures;
    decltype(&::glGetError) glGetError;
    decltype(&::glGetIntegerv) glGetIntegerv;
    decltype(&::glIsTexture) glIsTexture;
    decltype(&::glLoadIdentity) glLoadIdentity;
    decltype(&::glMatrixMode) glMatrixMode;
    decltype(&::glOrtho) glOrtho;
    decltype(&::glPixelStorei) glPixelStorei;
    decltype(&::glPopMatrix) glPopMatrix;
    decltype(&::glPushMatrix) glPushMatrix;
    decltype(&::glTexCoord2f) glTexCoord2f;
    decltype(&::glTexEnvi) glTexEnvi;
    decltype(&::glTexImage2D) glTexImage2D;
    decltype(&::glTexParameteri) glTexParameteri;
    decltype(&::glTexSubImage2D) glTexSubImage2D;
    decltype(&::glVertex2f) glVertex2f;
    decltype(&::glViewport) glViewport;

    decltype(&::glXChooseVisual) glXChooseVisual;
    decltype(&::glXCreateContext) glXCreateContext;
    decltype(&::glXDestroyContext) glXDestroyContext;
    decltype(&::glXGetCurrentContext) glXGetCurrentContext;
    decltype(&::glXGetProcAddressARB) glXGetProcAddressARB;
    decltype(&::glXMakeCurrent) glXMakeCurrent;
    decltype(&::glXQueryExtension) glXQueryExtension;
    decltype(&::glXQueryExtensionsString) glXQueryExtensionsString;
    decltype(&::glXSwapBuffers) glXSwapBuffers;

    decltype(&::glewInit) glewInit;
    decltype(&::glewGetErrorString) glewGetErrorString;
};

// Loads the libraries on the first call (any thread; they stay loaded) and returns their entry
// points; null when a library or one of the entry points is missing.
const GlLibrary* glLibrary();

}  // namespace gl
