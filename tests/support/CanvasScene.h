#pragma once

// Vector canvas fixtures shared by the drawing tests: built-in fonts, seeded images and a fixed
// scene with every kind of drawing (shapes, strokes, paints, an image, a scissor, an additive
// layer and text).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/vector/NanoVG.h"

namespace testsupport {

// The bytes of an entry of the built-in font archive; empty when missing.
std::string builtinFont(const char* name);

// Premultiplied RGBA of a fixed seed.
std::vector<uint8_t> seededImage(int width, int height, unsigned seed);

// What a scene needs of its context: the font "arial" and an image.
struct SceneAssets {
    std::string font;  // owned here: the context does not free it
    int image = 0;
};

// Registers the font and makes an 8 x 6 seeded image in the context; false on failure.
bool prepareScene(nvg::NVGcontext* ctx, SceneAssets& assets);

// One frame of the scene on a width x height canvas; variant 1 moves and recolours it, variant 2
// has a translucent background.
void drawScene(nvg::NVGcontext* ctx, const SceneAssets& assets, int width, int height, int variant);
// The scene's drawing alone, inside a frame of that size that the caller begins and ends.
void drawSceneContent(nvg::NVGcontext* ctx, const SceneAssets& assets, int width, int height, int variant);

}  // namespace testsupport
