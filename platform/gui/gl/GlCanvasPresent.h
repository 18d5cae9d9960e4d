#pragma once

// Shows a finished vector canvas on the OpenGL context current on this thread: the canvas goes
// into one texture (nearest filtering) drawn on one quad over the viewport with blending off,
// so that the window's pixels are the canvas's bytes. GUI thread only.

#include <cstdint>

namespace gl {

// The texture of one canvas, on the context of its first present.
struct CanvasPresent {
    void* context = nullptr;
    unsigned texture = 0;
    int width = 0, height = 0;
};

// Premultiplied RGBA, top row first. Does nothing (false) without a current context or on
// another context than the first present's. With debug, the errors OpenGL has after each step
// (texture creation, upload, quad) go to the error log.
bool presentCanvas(CanvasPresent& present, const uint8_t* pixels, int width, int height, int stride, bool debug);

// A pixel area of the canvas, top row first.
struct CanvasArea {
    int x, y, width, height;
};

// The same for a canvas of which only the areas changed since the last present on this
// texture: only they are uploaded, and with onlyAreas only they are drawn (the surface keeps
// the rest of the last picture). A new texture or size uploads and draws the whole canvas.
bool presentCanvasAreas(CanvasPresent& present, const uint8_t* pixels, int width, int height, int stride,
                        const CanvasArea* areas, int count, bool onlyAreas, bool debug);

// Deletes the texture when its context is current; otherwise the texture goes with its context.
void releaseCanvas(CanvasPresent& present);

}  // namespace gl
