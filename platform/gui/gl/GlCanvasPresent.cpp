#include "platform/gui/gl/GlCanvasPresent.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include "platform/gui/gl/GlErrorLog.h"

namespace gl {

namespace {

// Unpacking as the upload needs it, and back to OpenGL's defaults for whoever draws next.
void setUnpacking(int alignment, int rowLength)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

void drawQuad(int width, int height)
{
    // The quad is placed in clip space: whatever matrices the caller left do not move it.
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
        glMatrixMode(mode);
        glPushMatrix();
        glLoadIdentity();
    }
    glViewport(0, 0, width, height);
    for (GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_ALPHA_TEST,
                              GL_LIGHTING, GL_FOG, GL_DITHER})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Texture rows run top down, clip space bottom up.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (GLenum mode : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(mode);
        glPopMatrix();
    }
    glMatrixMode(GLenum(matrixMode));
}

}  // namespace

bool presentCanvas(CanvasPresent& present, const uint8_t* pixels, int width, int height, int stride, bool debug)
{
    GLXContext current = glXGetCurrentContext();
    if (!current || !pixels || width <= 0 || height <= 0 || stride < width * 4 || stride % 4 != 0)
        return false;
    if (present.context && present.context != current)
        return false;
    present.context = current;
    GLuint texture = present.texture;
    // A name the context no longer knows (its textures went with an earlier context) is made anew.
    const bool known = texture != 0 && glIsTexture(texture);
    if (!known || present.width != width || present.height != height) {
        if (!known) {
            glGenTextures(1, &texture);
            present.texture = texture;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        setUnpacking(4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        present.width = width;
        present.height = height;
        if (debug)
            checkGlErrors("texture creation");
    } else {
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    setUnpacking(4, stride / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    setUnpacking(4, 0);
    if (debug)
        checkGlErrors("upload");
    drawQuad(width, height);
    if (debug)
        checkGlErrors("quad");
    return true;
}

void releaseCanvas(CanvasPresent& present)
{
    if (present.texture && present.context && glXGetCurrentContext() == present.context) {
        const GLuint texture = present.texture;
        glDeleteTextures(1, &texture);
    }
    present = CanvasPresent();
}

}  // namespace gl
