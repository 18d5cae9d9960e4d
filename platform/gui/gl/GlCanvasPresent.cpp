/*
 * Copies canvas pixels into a texture and draws it over the viewport of the current context. Both
 * present calls run through presentCanvasAreas, which checks its input, makes or resizes the
 * texture, uploads areas and then draws quads. CanvasPresent carries the texture name, its size
 * and its context from one call to the next, so the same object has to be passed each time. The
 * drawing helpers use the library without a null check, as presentCanvasAreas has already made it.
 */
#include "platform/gui/gl/GlCanvasPresent.h"

#include "platform/gui/gl/GlErrorLog.h"
#include "platform/gui/gl/GlLibrary.h"

namespace gl {

namespace {

// Unpacking as the upload needs it, and back to OpenGL's defaults for whoever draws next.
void setUnpacking(int alignment, int rowLength)
{
    const GlLibrary& lib = *glLibrary();
    lib.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    lib.glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    lib.glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    lib.glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

// Clip space and texture coordinates of a canvas area.
void areaVertices(const CanvasArea& area, int width, int height)
{
    // For a 200 by 100 canvas, the area {50, 0, 100, 50} gives u 0.25 to 0.75 and v 0 to 0.5, so x
    // runs from -0.5 to 0.5 and y from 0 up to 1.
    const float u0 = float(area.x) / float(width), u1 = float(area.x + area.width) / float(width);
    const float v0 = float(area.y) / float(height), v1 = float(area.y + area.height) / float(height);
    const GlLibrary& lib = *glLibrary();
    // Texture rows run top down, clip space bottom up.
    lib.glTexCoord2f(u0, v1);
    lib.glVertex2f(2.0f * u0 - 1.0f, 1.0f - 2.0f * v1);
    lib.glTexCoord2f(u1, v1);
    lib.glVertex2f(2.0f * u1 - 1.0f, 1.0f - 2.0f * v1);
    lib.glTexCoord2f(u1, v0);
    lib.glVertex2f(2.0f * u1 - 1.0f, 1.0f - 2.0f * v0);
    lib.glTexCoord2f(u0, v0);
    lib.glVertex2f(2.0f * u0 - 1.0f, 1.0f - 2.0f * v0);
}

// Matrices and matrix mode are put back at the end. The disabled capabilities, viewport, colour
// mask and texture environment stay as set here, so later drawing has to set what it needs.
void drawQuads(const CanvasArea* areas, int count, int width, int height)
{
    const GlLibrary& lib = *glLibrary();
    // The quad is placed in clip space: whatever matrices the caller left do not move it.
    GLint matrixMode = GL_MODELVIEW;
    lib.glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
        lib.glMatrixMode(mode);
        lib.glPushMatrix();
        lib.glLoadIdentity();
    }
    lib.glViewport(0, 0, width, height);
    for (GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_ALPHA_TEST,
                              GL_LIGHTING, GL_FOG, GL_DITHER})
        lib.glDisable(capability);
    lib.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    lib.glEnable(GL_TEXTURE_2D);
    // Replace takes the texel as it is; the current colour does not tint it.
    lib.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    lib.glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i)
        areaVertices(areas[i], width, height);
    lib.glEnd();
    lib.glDisable(GL_TEXTURE_2D);
    lib.glBindTexture(GL_TEXTURE_2D, 0);
    // Each mode has its own matrix stack, so each push above needs its pop under the same mode.
    for (GLenum mode : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION}) {
        lib.glMatrixMode(mode);
        lib.glPopMatrix();
    }
    lib.glMatrixMode(GLenum(matrixMode));
}

}  // namespace

bool presentCanvas(CanvasPresent& present, const uint8_t* pixels, int width, int height, int stride, bool debug)
{
    const CanvasArea whole{0, 0, width, height};
    return presentCanvasAreas(present, pixels, width, height, stride, &whole, 1, false, debug);
}

// Areas have to lie inside the canvas, or OpenGL refuses their upload. A count of 0 uploads
// nothing; it then draws the whole texture again, or nothing with onlyAreas.
bool presentCanvasAreas(CanvasPresent& present, const uint8_t* pixels, int width, int height, int stride,
                        const CanvasArea* areas, int count, bool onlyAreas, bool debug)
{
    // A current context means a surface has loaded the library.
    const GlLibrary* library = glLibrary();
    if (!library)
        return false;
    const GlLibrary& lib = *library;
    GLXContext current = lib.glXGetCurrentContext();
    // The row length is given to OpenGL in pixels, so the stride must be a whole number of 4-byte
    // pixels: a width of 100 needs at least 400, and 416 becomes a row length of 104.
    if (!current || !pixels || width <= 0 || height <= 0 || stride < width * 4 || stride % 4 != 0)
        return false;
    // A texture name means nothing in an unrelated context. To move to another one, call
    // releaseCanvas first, which clears the stored context.
    if (present.context && present.context != current)
        return false;
    present.context = current;
    GLuint texture = present.texture;
    const CanvasArea whole{0, 0, width, height};
    // A name the context no longer knows (its textures went with an earlier context) is made anew.
    const bool known = texture != 0 && lib.glIsTexture(texture);
    // A size change alone keeps the name and only gives it new storage.
    if (!known || present.width != width || present.height != height) {
        if (!known) {
            lib.glGenTextures(1, &texture);
            present.texture = texture;
        }
        lib.glBindTexture(GL_TEXTURE_2D, texture);
        lib.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        lib.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        lib.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        lib.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        lib.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        setUnpacking(4, 0);
        lib.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        present.width = width;
        present.height = height;
        // Reading the errors here keeps them from being reported under the upload; errors still
        // pending from earlier calls turn up here too.
        if (debug)
            checkGlErrors("texture creation");
        // Nothing of the canvas is on the new texture yet.
        areas = &whole;
        count = 1;
        onlyAreas = false;
    } else {
        lib.glBindTexture(GL_TEXTURE_2D, texture);
    }
    setUnpacking(4, stride / 4);
    for (int i = 0; i < count; ++i) {
        const CanvasArea& area = areas[i];
        // The skips find the area inside the full canvas, so pixels stays the canvas start: with a
        // stride of 416, an area at x 10, y 20 is read from byte 20 * 416 + 10 * 4 = 8360.
        lib.glPixelStorei(GL_UNPACK_SKIP_PIXELS, area.x);
        lib.glPixelStorei(GL_UNPACK_SKIP_ROWS, area.y);
        lib.glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    setUnpacking(4, 0);
    if (debug)
        checkGlErrors("upload");
    if (onlyAreas)
        drawQuads(areas, count, width, height);
    else
        drawQuads(&whole, 1, width, height);
    if (debug)
        checkGlErrors("quad");
    return true;
}

void releaseCanvas(CanvasPresent& present)
{
    // With no texture there is nothing to delete, and the library is not loaded just for that.
    const GlLibrary* lib = present.texture ? glLibrary() : nullptr;
    if (lib && present.context && lib->glXGetCurrentContext() == present.context) {
        const GLuint texture = present.texture;
        lib->glDeleteTextures(1, &texture);
    }
    // Reset in every case, so the next present starts afresh on whatever context is current then.
    present = CanvasPresent();
}

}  // namespace gl
