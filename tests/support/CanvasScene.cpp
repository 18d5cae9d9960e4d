/*
 * Provides a repeatable picture for drawing tests: prepareScene loads the font and image into a
 * context, and drawScene wraps drawSceneContent in a frame. Prepare must succeed first, because
 * the drawing uses the font by name and the image by its handle. Everything drawn follows from the
 * size, the variant and fixed seeds.
 */
#include "support/CanvasScene.h"

#include <random>

#include "framework/BuiltinArchives.h"
#include "support/BuiltinResource.h"

using namespace nvg;

namespace testsupport {

std::string builtinFont(const char* name)
{
    return builtinResource(Ostra::BuiltinArchive::kFonts, name);
}

std::vector<uint8_t> seededImage(int width, int height, unsigned seed)
{
    // The standard fixes this generator's sequence, and plain modulo avoids the library's own
    // distributions, so a seed gives the same bytes everywhere.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (size_t k = 0; k < bytes.size(); k += 4) {
        const uint8_t alpha = uint8_t(random() % 256);
        // No colour may exceed alpha in premultiplied pixels: alpha 100 gives 0 to 100, and alpha
        // 0 gives only 0.
        for (int c = 0; c < 3; ++c)
            bytes[k + size_t(c)] = uint8_t(random() % (alpha + 1u));
        bytes[k + 3] = alpha;
    }
    return bytes;
}

bool prepareScene(NVGcontext* ctx, SceneAssets& assets)
{
    assets.font = builtinFont("arial.ttf");
    if (assets.font.empty())
        return false;
    // The final 0 leaves the font bytes with the caller, and the context goes on reading them, so
    // assets.font must stay unchanged for as long as the context uses the font.
    if (nvgCreateFontMem(ctx, "arial", reinterpret_cast<unsigned char*>(assets.font.data()), int(assets.font.size()),
                         0) < 0)
        return false;
    const std::vector<uint8_t> bytes = seededImage(8, 6, 3);
    assets.image = nvgCreateImageRGBA(ctx, 8, 6, NVG_IMAGE_GENERATE_MIPMAPS | NVG_IMAGE_PREMULTIPLIED, bytes.data());
    return assets.image > 0;
}

void drawScene(NVGcontext* ctx, const SceneAssets& assets, int width, int height, int variant)
{
    nvgBeginFrame(ctx, float(width), float(height), 1);
    drawSceneContent(ctx, assets, width, height, variant);
    nvgEndFrame(ctx);
}

void drawSceneContent(NVGcontext* ctx, const SceneAssets& assets, int width, int height, int variant)
{
    const float w = float(width), h = float(height);
    // Variant 1 gives a shift of 17 and a tint of 130; variants 0 and 2 both give 0 and 40, and
    // differ only in the background alpha.
    const float shift = float(variant % 2) * 17.0f;
    const unsigned char tint = static_cast<unsigned char>(40 + (variant % 2) * 90);
    const unsigned char backgroundAlpha = variant == 2 ? 100 : 255;
    nvgBeginPath(ctx);
    nvgRect(ctx, 0, 0, w, h);
    nvgFillPaint(ctx, nvgLinearGradient(ctx, 0, 0, 0, h, nvgRGBA(20, 30, tint, backgroundAlpha), nvgRGBA(200, 180, 90, backgroundAlpha)));
    nvgFill(ctx);
    // The save and restore pair keeps the translation, rotation and scissor to this one shape.
    nvgSave(ctx);
    nvgTranslate(ctx, w * 0.5f + shift, h * 0.5f);
    nvgRotate(ctx, 0.3f + float(variant % 2) * 0.2f);
    // Set after the rotation, so the clip rectangle turns with the shape.
    nvgScissor(ctx, -60, -40, 120, 80);
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, -80, -50, 140, 90, 12);
    nvgFillPaint(ctx, nvgBoxGradient(ctx, -60, -40, 100, 60, 10, 16, nvgRGBA(255, 0, 0, 200), nvgRGBA(0, 0, 255, 60)));
    nvgFill(ctx);
    nvgRestore(ctx);
    nvgBeginPath(ctx);
    nvgArc(ctx, w - 60 - shift, 45, 24, 0.5f, -1.0f, NVG_CW);
    nvgLineJoin(ctx, NVG_ROUND);
    nvgStrokeWidth(ctx, 4.5f);
    nvgStrokeColor(ctx, nvgRGBA(0, 255, 128, 220));
    nvgStroke(ctx);
    nvgBeginPath(ctx);
    nvgEllipse(ctx, 50 + shift, h - 45, 36, 24);
    // The pattern covers the ellipse's bounding box: centre 50 less radius 36 is 14, h - 45 less
    // 24 is h - 69, and the size is 72 by 48.
    nvgFillPaint(ctx, nvgImagePattern(ctx, 14 + shift, h - 69, 72, 48, 0, assets.image, 0.8f));
    nvgFill(ctx);
    nvgRenderLayer(ctx, 3);
    nvgAdditive(ctx, 1);
    nvgBeginPath(ctx);
    nvgCircle(ctx, w * 0.6f, h * 0.65f, 30);
    nvgFillPaint(ctx, nvgRadialGradient(ctx, w * 0.6f, h * 0.65f, 0, 30, nvgRGBA(90, 90, tint, 255), nvgRGBA(0, 0, 0, 0)));
    nvgFill(ctx);
    // Switched off again so that the text below blends normally.
    nvgAdditive(ctx, 0);
    nvgFontFace(ctx, "arial");
    nvgFontSize(ctx, 24);
    nvgFillColor(ctx, nvgRGBA(255, 255, 255, 255));
    nvgText(ctx, 8 + shift, 28, variant == 1 ? "Quorvel 2" : "Quorvel", nullptr);
    // Blur applies to text drawn from here on, so the title above stays sharp.
    nvgFontBlur(ctx, 2);
    nvgText(ctx, 8, h - 8, "glow", nullptr);
}

}  // namespace testsupport
