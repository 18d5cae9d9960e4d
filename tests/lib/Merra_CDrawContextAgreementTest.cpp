// The software and the OpenGL draw context draw the same pixels: a table of primitives (shapes
// at fractional places, clips at the surface's edges, rounded corners, every draw mode, lines,
// ellipses, bitmap paints with source offsets, bitmaps, gradients, text), each drawn on both over
// the same background, and no channel of any pixel differs by more than one level. Right-aligned
// text is anchored a pixel further left on the software context: its picture is the OpenGL one
// moved a pixel left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "support/DisplayCanvas.h"
#include "support/PngFile.h"
#include "support/PrimitiveTable.h"

using displaytest::Backend;
using Merra::CColor;
using Merra::CDrawContext;
using Merra::CPoint;
using Merra::CRect;

namespace {

// The size and background come from the primitive table, so the canvases here match the cell its
// shapes were laid out for.
constexpr int kWidth = drawtest::kCellWidth;
constexpr int kHeight = drawtest::kCellHeight;
const CColor kBackground = drawtest::kCellBackground;
using drawtest::Primitive;

// Adds nothing to the gtest base; it gives the table's rows a suite name to be instantiated under.
class DrawContextsAgree : public testing::TestWithParam<Primitive> {};

// Both contexts' pictures of the primitive, over the same background.
struct Pictures {
    testsupport::RgbaImage software, opengl;
};

// Draws the primitive once per backend, each time on a new canvas, so no state of the first
// drawing reaches the second. The pattern bitmap is shared by both, so a bitmap primitive reads
// the same source.
Pictures drawOnBoth(const Primitive& primitive)
{
    const std::unique_ptr<Merra::CBitmap> bitmap = drawtest::patternBitmap();
    Pictures out;
    for (const Backend backend : {Backend::kSoftware, Backend::kOpenGL}) {
        const std::unique_ptr<displaytest::Canvas> canvas = displaytest::makeCanvas(backend, kWidth, kHeight);
        canvas->paint(kBackground);
        primitive.draw(*canvas->context(), *bitmap);
        canvas->finish();
        testsupport::RgbaImage& image = backend == Backend::kSoftware ? out.software : out.opengl;
        image.width = kWidth;
        image.height = kHeight;
        // Appends row by row from the top, four bytes a pixel, so pixel (x, y) starts at byte (y *
        // kWidth + x) * 4 of the image.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const CColor c = canvas->at(x, y);
                image.pixels.insert(image.pixels.end(), {c.red, c.green, c.blue, c.alpha});
            }
    }
    return out;
}

std::string fileName(std::string name)
{
    // Each character that is not a letter or digit becomes a dash: "clip, left" turns into
    // "clip--left". The cast is needed because isalnum is undefined for a negative char.
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
    return name;
}

TEST_P(DrawContextsAgree, WithinOneLevelPerChannel)
{
    const Primitive& primitive = GetParam();
    const Pictures pictures = drawOnBoth(primitive);
    // The pictures are written before the comparison, and only when the variable names a folder,
    // so a failing primitive leaves both of its pictures to look at.
    if (const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR")) {
        testsupport::writePng(std::string(folder) + "/primitive-" + fileName(primitive.name) + "-software.png",
                              pictures.software);
        testsupport::writePng(std::string(folder) + "/primitive-" + fileName(primitive.name) + "-opengl.png",
                              pictures.opengl);
    }
    int differing = 0, changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* s = pictures.software.at(x, y);
            const uint8_t* g = pictures.opengl.at(x, y);
            // Counts the software pixels whose colour left the background; alpha is not looked at
            // here, though the comparison below includes it.
            changed += s[0] != kBackground.red || s[1] != kBackground.green || s[2] != kBackground.blue;
            int worst = 0;
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(int(s[k]) - int(g[k])));
            // The counter moves only when the first condition holds, and it goes on counting after
            // the sixth message. The report stays short while the check below still gives the full
            // number.
            if (worst > 1 && ++differing <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") software " << int(s[0]) << " " << int(s[1]) << " "
                              << int(s[2]) << " " << int(s[3]) << ", OpenGL " << int(g[0]) << " " << int(g[1]) << " "
                              << int(g[2]) << " " << int(g[3]);
        }
    EXPECT_EQ(differing, 0) << "pixels differing by more than one level";
    // Two contexts that both drew nothing would agree perfectly, so the primitive must also have
    // changed more than 40 pixels.
    EXPECT_GT(changed, 40) << "the primitive drew";
}

TEST(DrawContextsAgreeOnText, RightAlignedTextLiesOnePixelFurtherLeftOnTheSoftwareContext)
{
    // Kept apart from the table because the table's test compares equal positions, while this one
    // needs a shift. The bitmap parameter is there for the signature and stays unused.
    const Primitive text{"right-aligned text", [](CDrawContext& c, Merra::CBitmap&) {
                             c.setFontColor(CColor(255, 255, 255, 255));
                             c.setFont(nullptr, 12.0, 0);
                             c.drawString("-12.5 dB", CRect(2, 2, 90, 22), true, Merra::kRightText);
                             // A second size and face, in a rectangle with edges at half pixels,
                             // shows that the shift is a whole pixel there too.
                             c.setFont(nullptr, 15.0, 1);
                             c.drawString("Quorvel", CRect(10.5, 30, 80.5, 60), true, Merra::kRightText);
                             // Selecting a font by null writes the size and face into the shared
                             // standard font, so the last call puts size 12 and face 0 back for
                             // whatever draws next.
                             c.setFont(nullptr, 12.0, 0);
                         }};
    const Pictures pictures = drawOnBoth(text);
    int differing = 0, inked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x + 1 < kWidth; ++x) {
            const uint8_t* s = pictures.software.at(x, y);
            const uint8_t* g = pictures.opengl.at(x + 1, y);
            // The text is white, so a red above 200 marks a pixel that is nearly covered by a
            // glyph.
            inked += s[0] > 200;
            int worst = 0;
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(int(s[k]) - int(g[k])));
            if (worst > 1 && ++differing <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") software " << int(s[0]) << ", OpenGL " << int(g[0])
                              << " a pixel to the right";
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 40) << "the text drew";
}

INSTANTIATE_TEST_SUITE_P(Primitives, DrawContextsAgree, testing::ValuesIn(drawtest::primitives()),
                         [](const testing::TestParamInfo<Primitive>& info) {
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name, so the dashes left by fileName are removed: "line, 2 px" ends
                             // as "line2px". The names must also be unique, so two primitives may
                             // not differ in punctuation or spaces alone.
                             std::string name = fileName(info.param.name);
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
