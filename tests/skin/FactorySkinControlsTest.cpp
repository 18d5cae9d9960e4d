// The factory skin's pictures and keys of the module pages' small controls: the LFO sync bar's
// frames light none, then one button each, the master filter switch has its four states, and the arc
// sliders' circles lie inside their rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BuiltFactorySkin.h"

namespace {

TEST(FactorySkinControls, TheSyncBarLightsNoneThenOneButtonPerFrame)
{
    builtskin::FactorySkinModel skin;
    Merra::CSkinFile& model = skin.model;
    const char* key = "modmatrix.lfo.syncbuttons";
    const Merra::CSkinFile::bitmap_item_t item = model.getBitmapItem(key);
    // Free first, then one image per lit button.
    ASSERT_EQ(item.num_bitmaps, 4);
    auto strip = builtskin::factoryPicture(item.bitmap_path);
    ASSERT_TRUE(strip->isLoaded());
    ASSERT_EQ(int(strip->getHeight()), 4 * item.height_of_one);
    EXPECT_EQ(int(strip->getWidth()), int(item.pos.getWidth()));
    const char* const buttons[] = {".btn1.pos", ".btn2.pos", ".btn3.pos"};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        for (int button = 0; button < 3; ++button) {
            const Merra::CRect r = model.getRect(key, buttons[button]);
            ASSERT_TRUE(r.left >= item.pos.left && r.right <= item.pos.right && r.top >= item.pos.top &&
                        r.bottom <= item.pos.bottom)
                << "each button lies in the bar";
            const builtskin::Pixel p = builtskin::pixelAt(*strip, int((r.left + r.right) / 2 - item.pos.left),
                                               frame * item.height_of_one + int((r.top + r.bottom) / 2 - item.pos.top));
            if (button == frame - 1)
                EXPECT_GT(p.brightness(), 120) << "the selected button is lit";
            else
                EXPECT_LT(p.brightness(), 80) << "button " << button << " is not";
        }
    }
}

TEST(FactorySkinControls, TheSwitchHasFourStatesAndTheArcsFitTheirRectangles)
{
    builtskin::FactorySkinModel skin;
    Merra::CSkinFile& model = skin.model;
    const Merra::CSkinFile::bitmap_item_t item = model.getBitmapItem("masterfilter.enable");
    EXPECT_EQ(item.num_bitmaps, 4);
    auto strip = builtskin::factoryPicture(item.bitmap_path);
    ASSERT_TRUE(strip->isLoaded());
    EXPECT_EQ(int(strip->getHeight()), 4 * item.height_of_one);

    for (const char* key : {"osc.bsaw.slider.mix", "osc.bsaw.slider.pan", "filter.slider.cutoffvelo"}) {
        SCOPED_TRACE(key);
        const Merra::CRect pos = model.getRect(key, ".pos");
        const double radius = model.getInt(key, ".radius");
        const Merra::CPoint middle = model.getPoint(key, ".center");
        const double half = model.getInt(key, ".line_width") / 2.0;
        // The quarter arc's ends and middle, widened by half a line, inside the rectangle.
        const double cx = middle.x + radius;
        const double reach = std::abs(radius) * 0.7071068;
        for (const Merra::CPoint& p : {middle, Merra::CPoint(cx - radius * 0.7071068, middle.y - reach),
                                       Merra::CPoint(cx - radius * 0.7071068, middle.y + reach)}) {
            EXPECT_GE(p.x - half, pos.left);
            EXPECT_LE(p.x + half, pos.right);
            EXPECT_GE(p.y - half, pos.top);
            EXPECT_LE(p.y + half, pos.bottom);
        }
    }
}

}  // namespace
