// The effect editors' on/off button: its box, its lamp in the key's colour while on and dark
// while off, a click toggling the bound parameter.
#include "source/editor/fx/CCommonFXButton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinTestSupport.h"
#include "source/skin/SkinOpening.h"
#include "support/DisplayCanvas.h"

namespace {

// The skin gives the button's position as an origin and a size, so (10,10),(30,20) covers x 10 to
// 40 and y 10 to 30, with its centre at (25,20). The lamp and bracket colours differ, so a pixel
// tells which of the two was drawn there.
class CommonFXButtonPixels : public testing::Test {
protected:
    void SetUp() override
    {
        auto* skin = new skintest::MemorySkinContainer(skintest::Files{
            {"editor/skin.txt", "fx.insertfx.test.button.on.bitmap_path=none.png\n"
                                "fx.insertfx.test.button.on.pos=(10,10),(30,20)\n"
                                "fx.insertfx.test.button.on.color=(0,220,0,255)\n"
                                "kDisplayColor4=(255,0,0,255)\n"}});
        Merra::getSkinFile()->loadSkin(skin);
        skin->release();
        // The parameter starts at 0, so the button can be painted in its off state before any
        // click.
        property.setup({"On", "On", "On", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 0});
    }
    void TearDown() override
    {
        Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
        ASSERT_NE(factory, nullptr);
        Merra::getSkinFile()->loadSkin(factory);
        factory->release();
    }
    std::unique_ptr<displaytest::Canvas> paint(Merra::CCommonFXButton& button)
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware);
        // The canvas is made black first, so a pixel the button leaves alone reads as black.
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        button.draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    // Each channel may differ by up to 16, so a green of 220 accepts 204 to 236. Alpha is not
    // compared.
    static bool nearColour(const Merra::CColor& a, const Merra::CColor& b)
    {
        auto near = [](int x, int y) { return std::abs(x - y) <= 16; };
        return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
    }

    Ostra::ParameterProperty property;
};

TEST_F(CommonFXButtonPixels, TheLampShowsTheKeysColourOnlyWhileOn)
{
    auto* button = new Merra::CCommonFXButton("fx.insertfx.test.button.on", &property);
    EXPECT_EQ(button->getViewSize().left, 10.0);
    EXPECT_EQ(button->getViewSize().right, 40.0);
    EXPECT_TRUE(nearColour(button->getColor(), Merra::CColor(0, 220, 0, 255)));

    auto off = paint(*button);
    EXPECT_TRUE(nearColour(off->at(25, 20), Merra::CColor(0, 0, 0, 255)));
    EXPECT_TRUE(nearColour(off->at(10, 10), Merra::CColor(255, 0, 0, 255)));  // bracket corner
    EXPECT_TRUE(nearColour(off->at(25, 10), Merra::CColor(0, 0, 0, 255)));    // between brackets

    Merra::CPoint inside(25, 20);
    // The click needs both the press and the release inside the box; the state is checked only
    // after the two.
    button->onMouseDown(inside, Merra::kLButton);
    button->onMouseUp(inside, Merra::kLButton);
    ASSERT_TRUE(button->isOn());
    auto on = paint(*button);
    EXPECT_TRUE(nearColour(on->at(25, 20), Merra::CColor(0, 220, 0, 255)));
    // The box begins at x 10 and the lamp at x 12, so column 11 stays black even while the lamp is
    // lit.
    EXPECT_TRUE(nearColour(on->at(11, 20), Merra::CColor(0, 0, 0, 255)));  // inset by 2
    // The button was never added to a frame, so the test gives up its own reference.
    button->forget();
}

TEST_F(CommonFXButtonPixels, AMissingColourKeyLightsWhite)
{
    // The skin has no entry at all under this name, and the button is built without a parameter.
    auto* button = new Merra::CCommonFXButton("fx.insertfx.test.button.none", nullptr);
    EXPECT_TRUE(nearColour(button->getColor(), Merra::CColor(255, 255, 255, 255)));
    button->forget();
}

}  // namespace
