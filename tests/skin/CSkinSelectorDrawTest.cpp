// The skin selector's pixels through the software context: the card canvas's mirror image, the
// dimmed cards, the pulsing ACTIVATE fill, the halo under the white texts, the arrows, and the
// built-in variant skins' own previews.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BuiltFactorySkin.h"
#include "SkinSelectorTestSupport.h"
#include "SkinsFolderFixture.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "source/skin/CSkinFileContainers.h"
#include "source/skin/CSkinSelector.h"
#include "source/skin/SkinOpening.h"
#include "support/DisplayCanvas.h"
#include "support/InEditorWindowFixtures.h"

namespace {

using builtskin::Pixel;
using builtskin::pixelAt;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CSkinSelector;
using skinselectortest::describedSkin;
using skinselectortest::previewPng;
using skinselectortest::setSkinSetting;

// A view canvas of the selector's size, cleared to one colour, painted once.
std::unique_ptr<Merra::CBitmap> paintSelector(CSkinSelector& selector, const CColor& background)
{
    auto canvas = std::make_unique<Merra::CBitmap>();
    // The canvas takes its size from the view, so whatever the selector draws past its own edges
    // is lost here. A test about that needs a larger bitmap of its own.
    const CRect& size = selector.getViewSize();
    canvas->setSize(size.getWidth(), size.getHeight());
    canvas->ctx.clear(background);
    selector.draw(&canvas->ctx);
    return canvas;
}

void paintUntilSettled(CSkinSelector& selector)
{
    // Painting is what moves the strip towards its target. The limit of 60 paints turns a scroll
    // that never arrives into a failed assertion instead of an endless loop.
    for (int k = 0; k < 60 && selector.getScroll() != selector.getTargetScroll(); ++k)
        paintSelector(selector, CColor(0, 0, 0, 255));
    // In a helper a failed ASSERT leaves the helper alone; the calling test goes on.
    ASSERT_EQ(selector.getScroll(), selector.getTargetScroll());
}

// Steps the strip by clicks right of the centre, below the cards.
void stepRight(CSkinSelector& selector, int times)
{
    for (int k = 0; k < times; ++k) {
        // Five pixels in from the right edge and two up from the bottom, which is right of the
        // centre and clear of the cards.
        CPoint below(selector.getViewSize().right - 5, selector.getViewSize().bottom - 2);
        selector.onMouseDown(below, Merra::kLButton);
    }
}

// Red is the row number itself, so any pixel copied from these rows tells where it came from. This
// holds for rows 0 to 255, beyond which the bytes wrap round.
CColor rowColour(int y) { return CColor(uint8_t(y), uint8_t(255 - y), uint8_t((y * 7) % 256), 255); }

TEST(SkinSelectorCanvas, MirrorRowsFadeFromHalfToNoOpacityBelowThePreview)
{
    Merra::CBitmap canvas;
    canvas.setSize(CSkinSelector::kCanvasWidth, CSkinSelector::kCanvasHeight);
    // Rows 0 to 198 each in their own colour; the mirror reads row 198 down to row 109.
    for (int y = 0; y <= 198; ++y) {
        canvas.ctx.setFillColor(rowColour(y));
        canvas.ctx.drawRect(CRect(0, y, CSkinSelector::kCanvasWidth, y + 1), Merra::kDrawFilled);
    }
    CSkinSelector::mirrorPreview(canvas);

    struct Row {
        // The mirror row and its source add up to 404: 206 reads 198 and 295 reads 109. The
        // opacities fit 127.5 * (296 - row) / 90 with the fraction dropped, so row 250 gives 65.2,
        // or 65. Rows 199 to 205 are the gap under the preview.
        int row;
        int source;  // -1: stays transparent
        uint8_t alpha;
    } const rows[] = {
        {199, -1, 0}, {205, -1, 0}, {206, 198, 127}, {207, 197, 126}, {250, 154, 65},
        {294, 110, 2}, {295, 109, 1}, {296, -1, 0}, {297, -1, 0},
    };
    for (const Row& row : rows) {
        // The first column, one in the middle and the last, so a mirror that stops short of either
        // side is noticed.
        for (int x : {0, 155, 309}) {
            SCOPED_TRACE("row " + std::to_string(row.row) + " column " + std::to_string(x));
            const Pixel pixel = pixelAt(canvas, x, row.row);
            EXPECT_EQ(pixel.alpha, row.alpha);
            if (row.source < 0)
                continue;
            // Blended over transparent: the source colour at that opacity.
            const CColor source = rowColour(row.source);
            // The colours are stored already multiplied by the opacity. Row 250 has source red 154
            // at alpha 65, which gives about 39. The tolerance is for rounding.
            EXPECT_NEAR(pixel.red, source.red * row.alpha / 255.0, 1.5);
            EXPECT_NEAR(pixel.green, source.green * row.alpha / 255.0, 1.5);
            EXPECT_NEAR(pixel.blue, source.blue * row.alpha / 255.0, 1.5);
        }
    }
    // Row 100 of the painted preview: red 100, green 255 - 100 and blue 7 * 100 wrapped to a byte.
    // It must come through the mirroring unchanged.
    EXPECT_EQ(pixelAt(canvas, 20, 100), (Pixel{100, 155, uint8_t(700 % 256), 255})) << "the preview is left alone";
}

TEST(SkinSelectorCanvas, PixelWritesOutsideTheBitmapChangeNothing)
{
    Merra::CBitmap canvas;
    // Small enough to check all 16 pixels afterwards, so a write that lands on a wrong row or
    // column cannot go unseen.
    canvas.setSize(4, 4);
    canvas.ctx.clear(CColor(10, 20, 30, 255));
    const CColor red(255, 0, 0, 255);
    // A point lands in the row above its y: y 0 is row -1 and y 5 row 4, both outside.
    const CPoint outside[] = {{-1, 2}, {4, 2}, {1, 0}, {1, 5}, {1000, 1000}, {-1000, -1000}};
    for (const CPoint& point : outside)
        canvas.ctx.drawPointXY(point.x, point.y, red);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(canvas, x, y), (Pixel{10, 20, 30, 255})) << x << ", " << y;
    // With the shift by one row, y 4 means row 3, the bottom one. This makes sure the bounds check
    // does not also refuse the last valid row and column.
    canvas.ctx.drawPointXY(3, 4, red);
    EXPECT_EQ(pixelAt(canvas, 3, 3), (Pixel{255, 0, 0, 255})) << "the last pixel inside";
}

// A selector over the built-in skins and the test's own, with the view wide enough for two cards.
class SkinSelectorPaint : public testing::Test {
protected:
    // Two skins with amber previews whose titles sort after the built-in ones: Za is card 4 and
    // the stored one, Zb card 5.
    void addAmberSkins()
    {
        // One flat colour over the whole preview, so it does not matter exactly which pixel of a
        // card is sampled. Call this before making the selector, because the tests use its entries
        // as soon as it is constructed.
        const std::string amber = previewPng(310, 198, [](int, int) { return CColor(200, 160, 40, 255); });
        folder.addZipEntries("Za.zip", describedSkin("Za", amber));
        folder.addZipEntries("Zb.zip", describedSkin("Zb", amber));
        setSkinSetting("Za");
    }

    skinarchivetest::SkinsFolder folder;
    // Holds the clock still, so pulsing and anything else that depends on time changes just when a
    // test sets it. As a fixture member it outlives the selectors, which are local to the tests.
    windowtest::FixedTick tick;
};

TEST_F(SkinSelectorPaint, ADimmedCardShowsAtAFifthOfTheFocusedCardsStrength)
{
    addAmberSkins();
    CSkinSelector selector(CRect(0, 0, 1000, 352), nullptr);
    // The positions and colours below depend on this order. If the list of built-in skins changes,
    // the test stops here instead of failing on odd pixels.
    ASSERT_EQ(skinselectortest::cardTitle(selector.getEntries()[4]), "Za");
    const auto canvas = paintSelector(selector, CColor(0, 0, 0, 255));
    // Card 4 at x 210 (its canvas at 230, 35), card 5 at x 610 (its canvas at 630, 35).
    EXPECT_EQ(selector.getEntries()[4]->bounds.left, 210.0);
    EXPECT_EQ(selector.getEntries()[5]->bounds.left, 610.0);
    // The offsets 150 and 100 are a column and a row within the card's canvas, inside the 310 by
    // 198 preview.
    const Pixel focused = pixelAt(*canvas, 230 + 150, 35 + 100);
    const Pixel dimmed = pixelAt(*canvas, 630 + 150, 35 + 100);
    EXPECT_NEAR(focused.red, 200, 2);
    EXPECT_NEAR(focused.green, 160, 2);
    EXPECT_NEAR(focused.blue, 40, 2);
    // A fifth of the amber over black: 200, 160 and 40 become 40, 32 and 8.
    EXPECT_NEAR(dimmed.red, 40, 2);
    EXPECT_NEAR(dimmed.green, 32, 2);
    EXPECT_NEAR(dimmed.blue, 8, 2);

    // The mirror image under the focused card fades out towards its bottom, blurred.
    const int near = pixelAt(*canvas, 380, 35 + 210).red, far = pixelAt(*canvas, 380, 35 + 290).red;
    // At canvas row 210 the mirror's opacity is about 122 of 255, which makes red 200 about 95. At
    // row 290 it is about 8, which leaves about 6. The wide bounds allow for the blur.
    EXPECT_GT(near, 60);
    EXPECT_LT(near, 120);
    EXPECT_LT(far, 10);
    EXPECT_EQ(selector.getEntries()[4]->preview, nullptr) << "the preview became the canvas";
}

TEST_F(SkinSelectorPaint, NothingStoredShowsNoButtonNoLeftArrowAndTheRightArrow)
{
    setSkinSetting("");
    CSkinSelector selector(CRect(0, 0, 782, 352), nullptr);
    const auto canvas = paintSelector(selector, CColor(0, 0, 0, 255));
    int green = 0;
    for (int y = 0; y < 352; ++y)
        for (int x = 0; x < 782; ++x) {
            const Pixel p = pixelAt(*canvas, x, y);
            // The condition adds one for each strongly green pixel with little red or blue, the
            // look of the ACTIVATE fill over black.
            green += p.green > 150 && p.red < 80 && p.blue < 80;
        }
    EXPECT_EQ(green, 0) << "no ACTIVATE fill";
    EXPECT_FALSE(selector.isLeftArrowShown());
    EXPECT_TRUE(selector.isRightArrowShown());
    // Counts nearly white pixels in a rectangle. On the black background these can stand for the
    // arrow's shape.
    const auto whiteIn = [&](const CRect& rect) {
        int count = 0;
        for (int y = int(rect.top); y < int(rect.bottom); ++y)
            for (int x = int(rect.left); x < int(rect.right); ++x)
                count += pixelAt(*canvas, x, y).brightness() > 240;
        return count;
    };
    // Both 25 x 50, centred on the view's middle row.
    EXPECT_EQ(selector.getLeftArrowRect().left, 20.0);
    // The arrow keeps 20 from the right edge as the left one does from the left: 782 - 20 - 25 is
    // 737. Its top is (352 - 50) / 2, or 151.
    EXPECT_EQ(selector.getRightArrowRect().left, 737.0);
    EXPECT_EQ(selector.getRightArrowRect().top, 151.0);
    EXPECT_EQ(selector.getRightArrowRect().getHeight(), 50.0);
    // The rectangle of a hidden arrow still has its place, so the picture has to be checked as
    // well as the flag.
    EXPECT_EQ(whiteIn(selector.getLeftArrowRect()), 0);
    EXPECT_GT(whiteIn(selector.getRightArrowRect()), 40);
}

TEST_F(SkinSelectorPaint, CardsReachingPastTheViewShowOnlyInsideIt)
{
    addAmberSkins();
    // Card 4's canvas runs from 230 to 540, card 5 from 630: both past the view's right edge.
    CSkinSelector selector(CRect(0, 0, 500, 352), nullptr);
    Merra::CBitmap canvas;
    // Twice as wide as the selector, so anything drawn past its right edge lands on real pixels
    // and can be counted.
    canvas.setSize(1000, 352);
    canvas.ctx.clear(CColor(0, 0, 0, 255));
    selector.draw(&canvas.ctx);
    EXPECT_NEAR(pixelAt(canvas, 400, 35 + 100).red, 200, 2) << "the focused card inside the view";
    int outside = 0;
    for (int y = 0; y < 352; ++y)
        for (int x = 500; x < 1000; ++x)
            outside += pixelAt(canvas, x, y).brightness() > 0;
    EXPECT_EQ(outside, 0);
    // Drawing narrows the clip to the view. If that were left in place, whatever the caller draws
    // next on the same context would be cut off.
    const CRect clip = canvas.ctx.getClipRectLocal();
    EXPECT_EQ(clip.right, 1000.0) << "the caller's clip comes back";
    EXPECT_EQ(clip.bottom, 352.0);
}

TEST_F(SkinSelectorPaint, TheActivateFillPulsesBetween100And200)
{
    // Made without a preview, so its card's canvas is blank and the green of the fill is not mixed
    // with a picture.
    folder.addZipEntries("Zblank.zip", describedSkin("Zblank"));
    setSkinSetting("");
    // Taken before the selector is made. The clock stands still in between, so this is also the
    // card's own starting time.
    const uint32_t made = tick.get();
    CSkinSelector selector(CRect(0, 0, 782, 352), nullptr);
    // With nothing stored the strip starts at card 0, so four steps focus card 4. Focus is checked
    // before settling, because it moves with the click and not with the scroll.
    stepRight(selector, 4);
    ASSERT_EQ(skinselectortest::cardTitle(selector.getEntries()[4]), "Zblank");
    ASSERT_TRUE(selector.getEntries()[4]->focused);
    ASSERT_FALSE(selector.getEntries()[4]->active);
    // The card's bounds are used as pixel positions below, so the strip must have stopped moving
    // first.
    paintUntilSettled(selector);
    const CRect& card = selector.getEntries()[4]->bounds;
    struct Row {
        uint32_t after;  // ms since the card was made
        int alpha;
    } const rows[] = {{250, 200}, {500, 150}, {750, 100}};
    // The three samples fit a wave of one second, 150 + 50 * sin(2π * t / 1000): its top at 250
    // ms, its middle at 500 and its bottom at 750.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.after);
        tick.set(made + row.after);
        const auto canvas = paintSelector(selector, CColor(0, 0, 0, 255));
        // The fill's outer pixel, 2 left of the button (whose outline covers half the next one),
        // over the card's blank canvas and black.
        const Pixel ring = pixelAt(*canvas, int(card.left) + 133, int(card.top) + 45);
        // Over black, full green at a given opacity shows as that same number, so the pixel gives
        // the alpha directly.
        EXPECT_NEAR(ring.green, row.alpha, 1.5);
        EXPECT_EQ(ring.red, 0);
        EXPECT_EQ(ring.blue, 0);
    }
    // The button itself carries its caption.
    const auto canvas = paintSelector(selector, CColor(0, 0, 0, 255));
    int caption = 0;
    // The button's area within the card is 80 by 25, from (135, 33) to (215, 58). The pixel
    // sampled above, at column 133, lies just outside it.
    for (int y = int(card.top) + 33; y < int(card.top) + 58; ++y)
        for (int x = int(card.left) + 135; x < int(card.left) + 215; ++x)
            caption += pixelAt(*canvas, x, y).brightness() > 200;
    EXPECT_GT(caption, 20);
}

TEST_F(SkinSelectorPaint, WhiteTextSitsOnADarkHaloOnBothContexts)
{
    setSkinSetting("internal@skins/factory.zip");
    for (const displaytest::Backend backend : {displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL}) {
        SCOPED_TRACE(backend == displaytest::Backend::kSoftware ? "software" : "OpenGL");
        // A new selector for each context, so nothing prepared while drawing on one is carried
        // over to the other.
        CSkinSelector selector(CRect(0, 0, 782, 352), nullptr);
        auto canvas = displaytest::makeCanvas(backend, 782, 352);
        // Mid grey lets both parts show: on black the halo would vanish, and on white the text
        // would.
        canvas->paint(CColor(128, 128, 128, 255));
        selector.draw(canvas->context());
        canvas->finish();
        const auto brightness = [&](int x, int y) {
            const CColor c = canvas->at(x, y);
            return (c.red + c.green + c.blue) / 3;
        };
        const CRect& card = selector.getEntries()[0]->bounds;
        // The name "Factory", centred in its rectangle (0, 3)-(350, 28) of the card.
        std::vector<CPoint> ink, halo;
        for (int y = int(card.top) + 3; y < int(card.top) + 28; ++y)
            for (int x = int(card.left); x < int(card.left) + 350; ++x) {
                const int b = brightness(x, y);
                // Above 235 is text and below 100 is halo. The untouched background at 128 and the
                // blended edges fall between and count as neither.
                if (b > 235)
                    ink.emplace_back(x, y);
                else if (b < 100)
                    halo.emplace_back(x, y);
            }
        // Without these minimums the distance check below would pass on an empty list.
        EXPECT_GT(ink.size(), 30u);
        EXPECT_GT(halo.size(), 30u);
        for (const CPoint& dark : halo) {
            bool nearInk = false;
            for (const CPoint& white : ink)
                nearInk = nearInk || (std::abs(dark.x - white.x) <= 4 && std::abs(dark.y - white.y) <= 4);
            EXPECT_TRUE(nearInk) << "halo pixel far from the text at " << dark.x << ", " << dark.y;
            // One stray pixel is enough to report; a misplaced halo would otherwise fail hundreds
            // of times.
            if (!nearInk)
                break;
        }
        // Still inside the name's rectangle, but left of the centred text, so it must be exactly
        // the background.
        EXPECT_EQ(brightness(int(card.left) + 5, int(card.top) + 15), 128) << "away from the text";
        // The focused card's preview at full strength, the next card's at a fifth over the grey.
        const CColor focused = canvas->at(int(card.left) + 20 + 100, int(card.top) + 30 + 150);
        // The expected colour is read from the card's own canvas, so the test does not depend on
        // what the factory preview looks like.
        const Pixel preview = pixelAt(*selector.getEntries()[0]->canvas, 100, 150);
        EXPECT_NEAR(focused.red, preview.red, 3);
        EXPECT_NEAR(focused.green, preview.green, 3);
        EXPECT_NEAR(focused.blue, preview.blue, 3);
        const CRect& next = selector.getEntries()[1]->bounds;
        const CColor dimmed = canvas->at(int(next.left) + 20 + 100, int(next.top) + 30 + 150);
        const Pixel nextPreview = pixelAt(*selector.getEntries()[1]->canvas, 100, 150);
        // A fifth of the way from the grey to the preview's colour: a preview value of 228 would
        // show as 128 + 100 * 0.2, or 148.
        EXPECT_NEAR(dimmed.red, 128 + (nextPreview.red - 128) * 0.2, 3);
        EXPECT_NEAR(dimmed.green, 128 + (nextPreview.green - 128) * 0.2, 3);
        EXPECT_NEAR(dimmed.blue, 128 + (nextPreview.blue - 128) * 0.2, 3);
    }
}

TEST_F(SkinSelectorPaint, EachVariantCardShowsItsOwnNameAndPreview)
{
    struct Row {
        const char* skin;
        const char* name;
    } const rows[] = {
        {"internal@skins/Miravelde_Cobalt-Blue.zip", "Miravelde Cobalt-Blue"},
        {"internal@skins/Miravelde_Chrono_Jade.zip", "Miravelde Chrono Jade"},
        {"internal@skins/Miravelde_Vintage.zip", "Miravelde Vintage"},
    };
    std::vector<Pixel> accents;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.skin);
        // The stored setting decides which card a new selector selects, so it has to be written
        // before the selector is made.
        setSkinSetting(row.skin);
        CSkinSelector selector(CRect(0, 0, 782, 352), nullptr);
        const CSkinSelector::entry_t* card = selector.getEntries()[size_t(selector.getSelected())];
        ASSERT_EQ(card->container_name, row.skin);
        EXPECT_EQ(card->display_name, row.name);
        // The returned picture is dropped, as the samples below are taken from the card's canvas.
        paintSelector(selector, CColor(0, 0, 0, 255));

        // Opens the same skin a second time, apart from the selector, to get a preview to compare
        // with. The container must be released by hand, while the loaded bitmap belongs to the
        // unique_ptr and is used after the release.
        Merra::ISkinFileContainer* skin = Merra::openResourceSkin(row.skin, true, true);
        ASSERT_NE(skin, nullptr);
        std::unique_ptr<Merra::CBitmap> preview(Merra::loadBitmap(skin, "editor/preview.png"));
        skin->release();
        ASSERT_NE(preview, nullptr);
        // Checked before sampling, so that the points below, which reach column 264 and row 190,
        // are known to lie inside.
        ASSERT_EQ(preview->getWidth(), 310);
        ASSERT_EQ(preview->getHeight(), 198);
        // The colour swatches along the top and the name below them.
        for (const CPoint& at : {CPoint(40, 40), CPoint(150, 40), CPoint(264, 40), CPoint(155, 108), CPoint(5, 190)}) {
            const Pixel want = pixelAt(*preview, int(at.x), int(at.y));
            const Pixel got = pixelAt(*card->canvas, int(at.x), int(at.y));
            EXPECT_NEAR(got.red, want.red, 3) << at.x << ", " << at.y;
            EXPECT_NEAR(got.green, want.green, 3) << at.x << ", " << at.y;
            EXPECT_NEAR(got.blue, want.blue, 3) << at.x << ", " << at.y;
        }
        // The middle swatch, kept for comparing the variants with each other after the loop.
        accents.push_back(pixelAt(*preview, 150, 40));
    }
    // Matching its own file is not enough, since three identical previews would pass that.
    // Indexing is valid here because a failed ASSERT in the loop ends the test before this point.
    EXPECT_NE(accents[0], accents[1]);
    EXPECT_NE(accents[1], accents[2]);
    EXPECT_NE(accents[0], accents[2]);
}

}  // namespace
