// The route handle's triangle in the skin's idle and dragging colours, and the route menu's
// entries with their red delete box, on a software canvas.
#include "source/editor/widgets/CModulationController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Controls/Merra_CMenuItem.h"
#include "skin/SkinModelTestSupport.h"
#include "support/DisplayCanvas.h"

namespace cmodulationcontrollerdrawtest {

namespace {

using Merra::CColor;
using Merra::CRect;

// Pure green for one state and pure blue for the other, so a single channel of one pixel tells
// which colour was used.
const char* const kHandleSkin =
    "kModulationControllerColor_active=(0,200,0,255)\n"
    "kModulationControllerColor_inactive=(0,0,200,255)\n";

// The black is opaque, so whatever a channel shows above 0 afterwards was inked by the drawing
// under test.
std::unique_ptr<displaytest::Canvas> blackCanvas(int w, int h)
{
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, w, h);
    canvas->paint(CColor(0, 0, 0, 255));
    return canvas;
}

TEST(ModulationControllerDraw, TheHandleIsATriangleInTheIdleOrDraggingColour)
{
    skinmodeltest::InstalledModel skin{""};
    skin.load({{"editor/skin.txt", kHandleSkin}});
    Merra::CModulationController handle(CRect(10, 10, 30, 30), nullptr, nullptr, nullptr);
    auto canvas = blackCanvas(40, 40);
    handle.draw(canvas->context());
    canvas->finish();
    // The handle covers 10..30 both ways. Pixel 13 is 3 + 3 = 6 past the corner, well before the
    // diagonal where the two offsets add up to 20; pixel 26 is 16 + 16 = 32, well behind it.
    EXPECT_GT(canvas->at(13, 13).blue, 180) << "inside, near the top-left corner";
    EXPECT_LT(canvas->at(13, 13).green, 30);
    EXPECT_LT(canvas->at(26, 26).blue, 20) << "the bottom-right half stays empty";
    EXPECT_LT(canvas->at(8, 20).blue, 20) << "nothing outside";

    // A press starts the drag look; without routes it edits nothing.
    Merra::CPoint where(15, 15);
    handle.onMouseDown(where, Merra::kLButton);
    auto dragged = blackCanvas(40, 40);
    handle.draw(dragged->context());
    dragged->finish();
    EXPECT_GT(dragged->at(13, 13).green, 180);
    EXPECT_LT(dragged->at(13, 13).blue, 30);
    handle.onMouseUp(where, Merra::kLButton);
    EXPECT_FALSE(handle.isDragging());
}

TEST(ModulationControllerDraw, EveryRouteEntryEndsInARedDeleteBox)
{
    skinmodeltest::InstalledModel skin{""};
    Merra::CModKnobContextHandler items(nullptr);
    Merra::CMenuItem entry("LFO 1");
    const CRect rect(0, 0, 120, 20);
    // A 10-pixel square, 2 pixels in from the right edge (120 - 2 = 118) and centred in the
    // height: (20 - 10) / 2 = 5.
    const CRect box = Merra::CModKnobContextHandler::deleteBox(rect);
    EXPECT_EQ(box.left, 108);
    EXPECT_EQ(box.right, 118);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.bottom, 15);
    auto canvas = blackCanvas(120, 20);
    items.drawItem(canvas->context(), rect, &entry, 0, nullptr);
    canvas->finish();
    int reddest = 0, redOutside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x) {
            const CColor c = canvas->at(x, y);
            // Red in excess of the stronger other channel: white or grey text scores 0 and pure
            // red 255, so the entry's name cannot pass for the box.
            const int redness = int(c.red) - std::max(int(c.green), int(c.blue));
            // The box's own 108..118 with 2 pixels to spare on either side, so smoothed edges of
            // the X do not count as red outside.
            if (x >= 106 && x < 120)
                reddest = std::max(reddest, redness);
            else
                redOutside = std::max(redOutside, redness);
        }
    EXPECT_GT(reddest, 120) << "the X in the box";
    EXPECT_LT(redOutside, 40) << "the entry itself has no red";
    // A click on the box needs no controller to be answered: the pop-up closes.
    EXPECT_TRUE(items.onItemMouseDown(&entry, rect, Merra::CPoint(118, 10), Merra::kLButton));
    // The click above at x = 118 lies exactly on box.right and still counts; x = 60 is on the
    // entry's name and returns false.
    EXPECT_FALSE(items.onItemMouseDown(&entry, rect, Merra::CPoint(60, 10), Merra::kLButton));
}

}  // namespace

}  // namespace cmodulationcontrollerdrawtest
