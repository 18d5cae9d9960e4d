// Views of the skin item factories drawn through the software context, from a skin and strips
// made here: label ink where each label stands and in the item's colour, the first state of an
// action button, text ink of the text views inside their rectangle only, and the strip frame
// of a film-strip dial's value.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "SkinModelTestSupport.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/skin/SkinViewFactories.h"
#include "support/DisplayCanvas.h"
#include "support/FilmStripPng.h"
#include "support/ViewTreeFixtures.h"

namespace skinviewfactoriesdrawtest {

namespace {

using Merra::CColor;
using Merra::CRect;
using Merra::CSkinFile;

const CColor kBlack(0, 0, 0, 255);
constexpr int kWidth = 100;
constexpr int kHeight = 60;

// Ink is any pixel the view changed on the black canvas.
bool inked(const CColor& c) { return c.red > 24 || c.green > 24 || c.blue > 24; }

struct InkCount {
    int inside = 0;
    int outside = 0;
    int strongest = 0;       // the largest channel of the item's colour over the ink
    int foreignChannel = 0;  // the largest channel the colour does not have
};

// Ink inside and outside the rectangle, for a colour made of full and empty channels.
InkCount countInk(const displaytest::Canvas& canvas, const CRect& rect, const CColor& colour)
{
    InkCount count;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const CColor c = canvas.at(x, y);
            if (!inked(c))
                continue;
            const bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            (in ? count.inside : count.outside)++;
            const int channels[3] = {c.red, c.green, c.blue};
            const int wanted[3] = {colour.red, colour.green, colour.blue};
            for (int k = 0; k < 3; ++k) {
                if (wanted[k])
                    count.strongest = std::max(count.strongest, channels[k]);
                else
                    count.foreignChannel = std::max(count.foreignChannel, channels[k]);
            }
        }
    }
    return count;
}

class SkinViewFactoriesDraw : public testing::Test {
protected:
    void SetUp() override
    {
        skins.load({{"editor/skin.txt", "kDefault_label_font.size=12\nkDefault_label_font.color=(255,255,255,255)\n"},
                    {"editor/button.png", testsupport::filmStripPng(20, 20, {kOff, kOn})},
                    {"editor/dial.png", testsupport::filmStripPng(20, 20, strip)}});
        canvas.paint(kBlack);
    }

    const CColor kOff{250, 0, 0, 255};
    const CColor kOn{0, 0, 250, 255};
    const std::vector<CColor> strip = testsupport::distinctColours(5);
    skinmodeltest::InstalledModel skins{""};
    displaytest::AggCanvas canvas{kWidth, kHeight};
};

TEST_F(SkinViewFactoriesDraw, ALabelLayerInksEachShownLabelAtItsPlaceInTheItemsColour)
{
    CSkinFile::label_item_t item;
    item.count = 2;
    item.labels[0] = {true, 30, 10, "MIX", 1};
    // Outside the layer's mask of 31: never drawn.
    item.labels[1] = {true, 70, 35, "PAN", 32};
    item.color = CColor(255, 0, 0, 255);
    Merra::CLabelLayer* layer = Merra::createLabelLayer(item, CRect(0, 0, kWidth, kHeight));
    layer->draw(canvas.context());

    // The caption is centred on x below y, one font size high.
    const InkCount shown = countInk(canvas, CRect(15, 10, 45, 22), item.color);
    EXPECT_GT(shown.inside, 15);
    EXPECT_EQ(shown.outside, 0) << "nothing of the hidden label";
    EXPECT_GT(shown.strongest, 200);
    EXPECT_LT(shown.foreignChannel, 25);
    // The ink is centred on x = 30.
    int left = kWidth, right = 0;
    for (int y = 10; y < 22; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (inked(canvas.at(x, y)))
                left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR((left + right) / 2.0, 30.0, 2.0);

    // The second group shows when the mask takes it in.
    layer->setTextStyle(32);
    canvas.paint(kBlack);
    layer->draw(canvas.context());
    EXPECT_EQ(countInk(canvas, CRect(55, 35, 85, 47), item.color).outside, 0);
    EXPECT_GT(countInk(canvas, CRect(55, 35, 85, 47), item.color).inside, 15);
    layer->forget();
}

TEST_F(SkinViewFactoriesDraw, AnActionButtonShowsItsStripsFirstStateAtPos)
{
    CSkinFile::bitmap_item_t item;
    item.bitmap_path = "editor/button.png";
    item.pos = CRect(10, 10, 30, 50);
    item.height_of_one = 20;
    viewtree::FakeParameter parameter;
    Merra::Merra_ActionButton* button = Merra::createActionButton(item, nullptr, &parameter);
    EXPECT_EQ(button->getMode(), Merra::Merra_ActionButton::kMomentary);
    EXPECT_EQ(button->getParameter(), &parameter);
    button->draw(canvas.context());
    EXPECT_TRUE(testsupport::colourNear(canvas.at(20, 20), kOff, 2)) << testsupport::colourText(canvas.at(20, 20));
    EXPECT_TRUE(testsupport::colourNear(canvas.at(11, 29), kOff, 2));
    EXPECT_EQ(testsupport::colourText(canvas.at(20, 40)), testsupport::colourText(kBlack)) << "one state high";
    EXPECT_EQ(testsupport::colourText(canvas.at(35, 20)), testsupport::colourText(kBlack));
    button->setParameter(nullptr);
    button->forget();
}

TEST_F(SkinViewFactoriesDraw, TextViewsFromATextBoxInkTheirTextInTheFontsColourInsidePosOnly)
{
    CSkinFile::textbox_item_t item;
    item.pos = CRect(10, 15, 70, 40);
    item.font = {CColor(0, 255, 0, 255), 14.8f, 0};
    const char* const entries[] = {"SAW", "SQUARE"};

    Merra::Merra_TextEdit* edit = Merra::createTextEdit(item, nullptr, nullptr, "GAIN");
    Merra::CCustomOptionMenu* menu = Merra::createCustomOptionMenu(item, nullptr, nullptr, entries, 2);
    menu->setCurrent(1);
    for (Merra::CParamDisplay* view : {static_cast<Merra::CParamDisplay*>(edit), static_cast<Merra::CParamDisplay*>(menu)}) {
        SCOPED_TRACE(view->getClassName());
        EXPECT_EQ(view->getFont(), &Merra::kFontOswald);
        EXPECT_EQ(view->getFontSize(), 14);
        EXPECT_TRUE(view->getTransparency());
        canvas.paint(kBlack);
        view->draw(canvas.context());
        const InkCount ink = countInk(canvas, item.pos, item.font.color);
        EXPECT_GT(ink.inside, 20);
        EXPECT_EQ(ink.outside, 0);
        EXPECT_GT(ink.strongest, 200);
        EXPECT_LT(ink.foreignChannel, 25);
        // Transparent: the canvas shows through between the letters.
        EXPECT_EQ(testsupport::colourText(canvas.at(11, 16)), testsupport::colourText(kBlack));
    }
    edit->forget();
    menu->forget();
}

TEST_F(SkinViewFactoriesDraw, AFilmStripDialAtHalfOfFiveFramesShowsTheMiddleOne)
{
    CSkinFile::dialinfo_item_t item;
    item.bitmap_path = "editor/dial.png";
    item.pos = CRect(30, 20, 50, 40);
    item.num_bitmaps = 5;
    item.height_of_one = 20;
    Merra::CViewContainer container(CRect(0, 0, kWidth, kHeight));
    viewtree::FakeParameter parameter;
    const Merra::modable_knob_result_t made = Merra::createModableKnob(&container, item, nullptr, &parameter, nullptr, nullptr);
    ASSERT_TRUE(made.dial->isTypeOf("CBitmapShadowDial"));
    made.dial->setValue(0.5f);
    made.dial->draw(canvas.context());
    EXPECT_TRUE(testsupport::colourNear(canvas.at(40, 30), strip[2], 2)) << testsupport::colourText(canvas.at(40, 30));
    EXPECT_TRUE(testsupport::colourNear(canvas.at(30, 20), strip[2], 2));
    EXPECT_TRUE(testsupport::colourNear(canvas.at(49, 39), strip[2], 2));
    EXPECT_EQ(testsupport::colourText(canvas.at(40, 41)), testsupport::colourText(kBlack));

    // The ends of the range show the first and the last frame; values between frames cross-fade.
    for (const auto& [value, frame] : {std::pair<float, int>{0.0f, 0}, {1.0f, 4}, {0.25f, 1}}) {
        made.dial->setValue(value);
        made.dial->draw(canvas.context());
        EXPECT_TRUE(testsupport::colourNear(canvas.at(40, 30), strip[size_t(frame)], 2)) << value;
    }
    made.dial->setParameter(nullptr);
}

}  // namespace

}  // namespace skinviewfactoriesdrawtest
