// The film-strip knob: the image walk with the picture each value shows, the image count from
// the background, and when it counts as dirty.
#include "Controls/Merra_CAnimKnob.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/DisplayCanvas.h"
#include "support/FilmStripPng.h"

using Merra::CAnimKnob;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using testsupport::colourText;

namespace {

// Five images of 10 x 10, one colour each.
struct Strip {
    Strip() : colours(testsupport::distinctColours(5)), bitmap(testsupport::filmStripBitmap(10, 10, colours)) {}
    // Gives back the strip's own reference. Each test declares its strip first, so the knobs on
    // the stack are gone by then.
    ~Strip() { bitmap->forget(); }
    // Declared before the bitmap because members are initialised in this order and the bitmap is
    // painted from these colours.
    std::vector<CColor> colours;
    Merra::CBitmap* bitmap;
};

}  // namespace

// The count is the background's height divided by the height of one image, rounded down. The strip
// is 50 pixels high, so a view 10 high gives 5.
TEST(CAnimKnob, ImageCountComesFromTheBackground)
{
    Strip strip;
    CAnimKnob byView(CRect(0, 0, 10, 10), nullptr, nullptr, 0, strip.bitmap);
    EXPECT_EQ(byView.subPixmaps, 5);
    EXPECT_EQ(byView.getHeightOfOneImage(), 10.0);
    EXPECT_EQ(byView.getInsetValue(), 0);
    // The count of 3 passed in gives way to the one worked out from the bitmap.
    CAnimKnob given(CRect(0, 0, 10, 10), nullptr, nullptr, 0, 3, 20.0, strip.bitmap);
    EXPECT_EQ(given.subPixmaps, 2) << "50 pixels of 20";
    given.setHeightOfOneImage(5.0);
    EXPECT_EQ(given.subPixmaps, 10);
    // With no bitmap to measure, the count passed in stays.
    CAnimKnob noBackground(CRect(0, 0, 10, 10), nullptr, nullptr, 0, 7, 10.0, nullptr);
    EXPECT_EQ(noBackground.subPixmaps, 7);
    // A height of zero must give no images and offset 0, not a division by zero.
    CAnimKnob zeroHeight(CRect(0, 0, 10, 0), nullptr, nullptr, 0, strip.bitmap);
    EXPECT_EQ(zeroHeight.subPixmaps, 0);
    EXPECT_EQ(zeroHeight.imageOffset(), 0.0);
    EXPECT_TRUE(byView.isTypeOf("CAnimKnob"));
    EXPECT_TRUE(byView.isTypeOf("CKnob"));
    EXPECT_FALSE(byView.isTypeOf("Merra_AnimKnob"));
    EXPECT_STREQ(byView.getClassName(), "CAnimKnob");
}

TEST(CAnimKnob, ImageWalkAndTheColourOfEachImageDrawn)
{
    Strip strip;
    // The image is the value times 4, the last index, cut to a whole number: 0.99 gives 3.96 and
    // so image 3, and only 1.0 reaches image 4. The offset is that image times 10 pixels.
    const struct {
        float value;
        double offset;
        int image;
    } cases[] = {{0.5f, 20, 2}, {1.0f, 40, 4}, {0.99f, 30, 3}, {0.0f, 0, 0}, {0.26f, 10, 1}, {0.24f, 0, 0},
                 // Outside the range: the nearest end image.
                 {-0.3f, 0, 0}, {1.4f, 40, 4}};
    for (auto backend : {displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "value " << c.value << (backend == displaytest::Backend::kOpenGL ? " GL" : ""));
            // Placed away from the origin, so a picture drawn without the view's position would
            // miss the sampled pixels.
            CAnimKnob knob(CRect(30, 10, 40, 20), nullptr, nullptr, 0, strip.bitmap);
            knob.setValue(c.value);
            EXPECT_EQ(knob.imageOffset(), c.offset);
            auto canvas = displaytest::makeCanvas(backend);
            canvas->paint(CColor(0, 0, 0, 255));
            knob.draw(canvas->context());
            canvas->finish();
            const CColor expected = testsupport::storedPixel(*strip.bitmap, 5, int(c.offset) + 5);
            // Ties the table's two columns together: the offset and the image number must lead to
            // the same colour in the strip.
            EXPECT_EQ(colourText(expected), colourText(testsupport::storedPixel(*strip.bitmap, 0, c.image * 10)));
            for (auto [x, y] : {std::pair{30, 10}, {39, 19}, {35, 15}})
                EXPECT_EQ(colourText(canvas->at(x, y)), colourText(expected)) << x << ", " << y;
            EXPECT_EQ(colourText(canvas->at(29, 15)), colourText(CColor(0, 0, 0, 255)));
            // Just below the view, where the strip's next image would show if more than one were
            // drawn.
            EXPECT_EQ(colourText(canvas->at(35, 20)), colourText(CColor(0, 0, 0, 255)));
        }
}

TEST(CAnimKnob, InvertedWalksFromTheLastImage)
{
    Strip strip;
    CAnimKnob knob(CRect(0, 0, 10, 10), nullptr, nullptr, 0, strip.bitmap);
    knob.inverted = true;
    knob.setValue(0.0f);
    EXPECT_EQ(knob.imageOffset(), 40.0);
    knob.setValue(0.99f);
    EXPECT_EQ(knob.imageOffset(), 0.0);
    // The value is turned round before it is cut: (1 - 0.3) x 4 = 2.8 gives image 2. Cutting first
    // would give 4 - 1 = 3 and an offset of 30.
    knob.setValue(0.3f);
    EXPECT_EQ(knob.imageOffset(), 20.0);
}

TEST(CAnimKnob, DirtyOnlyWhenTheHandlePointMoved)
{
    Strip strip;
    CAnimKnob knob(CRect(0, 0, 10, 10), nullptr, nullptr, 0, strip.bitmap);
    // A knob that has not been drawn yet counts as dirty.
    EXPECT_TRUE(knob.isDirty());
    knob.setValue(0.5f);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware);
    knob.draw(canvas->context());
    EXPECT_FALSE(knob.isDirty());
    // The same value after an old-value change: the point is where it was drawn.
    knob.setOldValue(0.1f);
    EXPECT_FALSE(knob.isDirty());
    // 0.5 and 0.6 both show image 2, yet the knob is dirty, because the handle point decides and
    // not the picture.
    knob.setValue(0.6f);
    EXPECT_TRUE(knob.isDirty());
    knob.draw(canvas->context());
    EXPECT_FALSE(knob.isDirty());
    knob.setDirty(true);
    EXPECT_TRUE(knob.isDirty());

    // The copy shares the same bitmap and carries a reference of its own, released by forget.
    auto* copy = static_cast<CAnimKnob*>(knob.newCopy());
    EXPECT_EQ(copy->subPixmaps, 5);
    EXPECT_EQ(copy->getBackground(), strip.bitmap);
    copy->forget();
}
