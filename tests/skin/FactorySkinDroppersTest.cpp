// The main page's modulation source droppers on the built factory skin: each caption legible on
// its panel, the remap droppers' switch beside the caption, and the mod-wheel dropper's picture
// with a second face for the mapped state.
#include <gtest/gtest.h>

#include <algorithm>

#include "BuiltFactorySkin.h"
#include "lib/Merra_CBitmap.h"
#include "source/editor/widgets/CModulationSourceDropper.h"

namespace factoryskindropperstest {

namespace {

// One row drives one pass of the test: `key` is the item the dropper looks up in the skin,
// `caption` the text put on it, and `remap` chooses the class with a switch and turns on the
// switch checks.
struct FactoryDropper {
    const char* key;
    const char* caption;
    bool remap;
};

// The order is the order on the page from left to right. Each dropper is measured against the
// right edge of the row before it, so a new source has to be entered at its place on the screen,
// not at the end.
const FactoryDropper kFactoryDroppers[] = {
    {"main.mod.pitchbend", "PITCH", false},      {"main.mod.modwheel", "MOD.", false},
    {"main.mod.velocity", "VELOCITY", false},    {"main.mod.keytrack", "KEYTRACK", false},
    {"main.mod.aftertouch", "AFTERTOUCH", true}, {"main.mod.breath", "BREATH CTRL.", true},
    {"main.mod.exprpedal", "EXPR. PEDAL", true}, {"main.mod.sustpedal", "SUST. PEDAL", true},
    {"main.mod.random", "RANDOM", false},
};

// The brightest and darkest pixel of a rectangle of the canvas, by brightness.
std::pair<int, int> brightnessRange(Merra::CBitmap& canvas, const Merra::CRect& r)
{
    // The limits start the wrong way round so that the first pixel replaces both. An empty
    // rectangle leaves {255, 0}, a difference of -255, which fails the caption check.
    int low = 255, high = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const int b = builtskin::pixelAt(canvas, x, y).brightness();
            low = std::min(low, b);
            high = std::max(high, b);
        }
    return {low, high};
}

TEST(FactorySkinDroppers, CaptionsStandOutOnTheirPanelsAndTheSwitchesSitRightOfThem)
{
    builtskin::FactorySkinModel skin;
    ASSERT_NE(skin.model.getContainer(), nullptr);
    Merra::CBitmap canvas;
    canvas.setSize(1000, 1060);
    canvas.ctx.clear(Merra::CColor(0, 0, 0, 255));
    // With 0 as the edge before the first dropper, that one has to begin at 4 or further right.
    double right = 0;
    for (const FactoryDropper& row : kFactoryDroppers) {
        SCOPED_TRACE(row.key);
        Merra::CModulationSourceDropper* dropper =
            row.remap ? new Merra::CModulationSourceDropper_Remap(row.key, nullptr, nullptr, nullptr, 2)
                      : new Merra::CModulationSourceDropper(row.key, nullptr, nullptr, nullptr, true);
        dropper->setText(row.caption);
        const Merra::CRect size = dropper->getViewSize();
        EXPECT_GE(size.left, right + 4) << "apart from the one before";
        right = size.right;
        dropper->notify(nullptr, nullptr);
        dropper->draw(&canvas.ctx);
        // Insetting by 3 and 4 pixels keeps the panel's edges out of the range. The names assume
        // light text on a darker panel, though the difference itself does not tell which of the
        // two is lighter.
        const auto [panel, ink] = brightnessRange(canvas, Merra::CRect(size.left + 3, size.top + 4, size.right - 3, size.bottom - 4));
        EXPECT_GT(ink - panel, 60) << "the caption, dimmed as an unused source, on the panel";
        if (row.remap) {
            auto* remap = static_cast<Merra::CModulationSourceDropper_Remap*>(dropper);
            const Merra::CRect& sw = remap->getRemapRect();
            EXPECT_GT(sw.getWidth(), 10);
            EXPECT_LE(sw.right, size.right - 2);
            EXPECT_GE(sw.top, size.top);
            EXPECT_LE(sw.bottom, size.bottom);
        }
        // No parent view took the dropper, so the test gives up its own reference. The checks in
        // the loop do not return on failure, so this line is reached after a failed one too.
        dropper->forget();
    }
    auto modWheel = builtskin::factoryPicture("editor/main/main.mod.modwheel.png");
    // Two faces of 24 pixels are stacked, so rows 12 and 36 are the same spot in each. With
    // another height those rows would mean something else, hence the assertion.
    ASSERT_EQ(int(modWheel->getHeight()), 48);
    EXPECT_NE(builtskin::pixelAt(*modWheel, 48, 12), builtskin::pixelAt(*modWheel, 48, 36))
        << "the mapped state's face differs";
    auto sw = builtskin::factoryPicture("editor/main/main.mod.remap.mw.png");
    ASSERT_EQ(int(sw->getHeight()), 24);
    EXPECT_NE(builtskin::pixelAt(*sw, 2, 6), builtskin::pixelAt(*sw, 2, 18)) << "the switch's on face differs";
}

}  // namespace

}  // namespace factoryskindropperstest
