// The distortion editors' plain menus under a modulation drag: a source held over one lights no
// drop zone and a drop makes no route, where the base's modulation-aware menu takes it.
#include <gtest/gtest.h>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CSkinFile.h"
#include "FXEditorModFixtures.h"
#include "source/editor/fx/FXPlainOptionMenu.h"

namespace {

using fxmodtest::FXEditorModTest;
using Merra::CColor;

// Adds a menu with the same skin key, parameter and choices in two ways, plain and
// modulation-aware, and puts each through the same held drag and drop. The aware menu is the
// counter-check: its lit pixels and its route show that the drag and the pixel count work, which
// gives the plain menu's zero a meaning.
const char* const kPlainMenuChoices[] = {"A", "B"};

// Pixels of the skin's drop highlight colour inside the rectangle.
int fxPlainMenuHighlightPixels(const displaytest::Canvas& canvas, const Merra::CRect& r)
{
    const CColor h = Merra::getSkinFile()->highlightColor;
    int count = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const CColor p = canvas.at(x, y);
            // Adds one when the three channel differences sum to less than 30: 10, 10 and 9 count,
            // 10, 10 and 10 do not.
            count += std::abs(int(p.red) - int(h.red)) + std::abs(int(p.green) - int(h.green)) +
                         std::abs(int(p.blue) - int(h.blue)) <
                     30;
        }
    return count;
}

TEST_F(FXEditorModTest, ASourceHeldOverAPlainMenuLightsNoZoneAndDropsNoRoute)
{
    // Plain goes first, since the aware menu's drop leaves a route to the same target.
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "modulation-aware");
        Merra::CCustomOptionMenu* menu =
            plain ? Merra::addPlainFXOptionMenu(*editor, "fx.insertfx.probe.textbox.mode", parameter(CFXClipper::kMix),
                                                kPlainMenuChoices, 2)
                  : editor->addOptionMenu("fx.insertfx.probe.textbox.mode", parameter(CFXClipper::kMix),
                                          kPlainMenuChoices, 2);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getParameter(), parameter(CFXClipper::kMix));
        const Merra::CRect r = menu->getViewSize();
        const int x = int(r.left + r.getWidth() / 2), y = int(r.top + r.getHeight() / 2);
        holdVelocityOver(x, y);
        // Painted while the source is still held, because the highlight belongs to the drag.
        const int lit = fxPlainMenuHighlightPixels(*paint(), r);
        releaseAt(x, y);
        if (plain) {
            EXPECT_EQ(lit, 0) << "no highlight";
            EXPECT_FALSE(routes(velocity(), targetOf(CFXClipper::kMix)));
        } else {
            EXPECT_GT(lit, 20) << "the highlight's frame shows";
            EXPECT_TRUE(routes(velocity(), targetOf(CFXClipper::kMix)));
        }
        // The menu goes with its frame, so the next one is alone in the same place.
        editor->removeFramedView(r);
        editor->removeView(menu, true);
    }
}

}  // namespace
