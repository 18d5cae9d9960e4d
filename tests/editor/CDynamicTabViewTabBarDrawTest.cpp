// The tab bar's pixels through both draw contexts, the bar in the styles of the built factory
// skin: the selected and the normal shape's fill and label ink, route indicators in the
// oscillators' colours, a flash's two blinks, style 1's corner brackets and the add button's plus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "TabBarFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/routing/RouteTable.h"
#include "source/skin/SkinOpening.h"
#include "support/EditorFixtures.h"
#include "support/FilmStripPng.h"
#include "support/InEditorWindowFixtures.h"
#include "support/PngEncoder.h"

using displaytest::Backend;
using Merra::CColor;
using Merra::CRect;
using tabbartest::BarWorld;
using tabviewtest::TabWorld;
using testsupport::colourNear;
using testsupport::colourText;

namespace {

const CColor kBarBackdrop(0, 0, 0, 255);
constexpr Backend kBarBackends[] = {Backend::kSoftware, Backend::kOpenGL};

const char* barBackendName(Backend backend) { return backend == Backend::kSoftware ? "software" : "OpenGL"; }

// The brightest pixel of the rectangle, by the sum of its channels.
CColor brightestIn(const displaytest::Canvas& canvas, const CRect& r)
{
    CColor best(0, 0, 0, 255);
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const CColor c = canvas.at(x, y);
            if (c.red + c.green + c.blue > best.red + best.green + best.blue)
                best = c;
        }
    return best;
}

// A tab world whose active skin is the built factory skin; views made from now on draw in its
// tab styles.
struct FactoryTabWorld {
    FactoryTabWorld()
    {
        if (world.skin.keepsFactorySkin())
            return;
        Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
        if (factory) {
            world.skin.model.loadSkin(factory);
            factory->release();
        }
    }
    const Merra::CSkinFile::tabs_item_t& defaultStyle() { return world.skin.model.centerTabStyle; }

    TabWorld world;
};

// The bar of a view at the frame's top-left, drawn on the backdrop.
std::unique_ptr<displaytest::Canvas> paintBar(BarWorld& w, Backend backend)
{
    auto canvas = displaytest::makeCanvas(backend, 500, 40);
    canvas->paint(kBarBackdrop);
    canvas->context()->setClipRect(CRect(0, 0, 500, 40));
    w.bar->draw(canvas->context());
    canvas->finish();
    return canvas;
}

// The oscillator's routes go into the filters named, nothing else.
void routeOscillatorToFilters(TabWorld& world, int32_t oscillator, const std::vector<int32_t>& filters)
{
    route_t* table = world.core->getRouteTable(3, oscillator);
    ASSERT_NE(table, nullptr);
    std::memset(table, 0, sizeof(route_t) * kRouteTableCapacity);
    int32_t r = 0;
    for (int32_t filter : filters)
        table[r++] = route_t{kRouteFilter, filter, {1}, 1.0f, nullptr, 0};
}

}  // namespace

TEST(CDynamicTabViewTabBarDraw, SelectedAndNormalTabsShowTheirShapesFillAndLabelInk)
{
    FactoryTabWorld factory;
    ASSERT_NE(factory.world.skin.model.getContainer(), nullptr) << "the built factory skin";
    BarWorld w(factory.world, -1, 0, 500, 0, 0);
    const Merra::CSkinFile::tabs_item_t& style = w.view->getStyle();
    ASSERT_EQ(style.style, 0);
    w.view->setDefaultTabWidth(75);
    w.view->addTab("MAIN", 0);
    w.view->addTab("FX", 0);
    w.view->updateTabBar();
    for (const Backend backend : kBarBackends) {
        SCOPED_TRACE(barBackendName(backend));
        auto canvas = paintBar(w, backend);
        // The fills away from the rounded corners and the labels (tabs 0..75 and 77..152).
        EXPECT_TRUE(colourNear(canvas->at(4, 4), style.tab_selected.fill, 3)) << colourText(canvas->at(4, 4));
        EXPECT_TRUE(colourNear(canvas->at(81, 15), style.tab_normal.fill, 3)) << colourText(canvas->at(81, 15));
        EXPECT_TRUE(colourNear(canvas->at(76, 10), kBarBackdrop, 3)) << "the gap";
        EXPECT_TRUE(colourNear(canvas->at(200, 10), kBarBackdrop, 3)) << "a plain view has no add button";
        // The labels' ink reaches the fonts' colours in the tabs' middles.
        EXPECT_TRUE(colourNear(brightestIn(*canvas, CRect(20, 3, 56, 17)), style.tab_selected.font.color, 24))
            << colourText(brightestIn(*canvas, CRect(20, 3, 56, 17)));
        EXPECT_TRUE(colourNear(brightestIn(*canvas, CRect(100, 3, 130, 17)), style.tab_normal.font.color, 24))
            << colourText(brightestIn(*canvas, CRect(100, 3, 130, 17)));
        EXPECT_TRUE(colourNear(brightestIn(*canvas, CRect(60, 3, 74, 17)), style.tab_selected.fill, 3))
            << "no ink beside the label";
    }
}

TEST(CDynamicTabViewTabBarDraw, ThreeRouteSourcesSplitTheTabInTheirOscillatorsColours)
{
    FactoryTabWorld factory;
    TabWorld& world = factory.world;
    world.activateFirst(kModuleOscillator, 5);
    world.activateFirst(kModuleFilter, 2);
    for (int32_t oscillator = 0; oscillator < 5; ++oscillator)
        routeOscillatorToFilters(world, oscillator, oscillator % 2 == 1 || oscillator == 4 ? std::vector<int32_t>{0}
                                                                                            : std::vector<int32_t>{});
    BarWorld w(world, kModuleFilter, CDynamicTabView::kViewRouteIndicators, 500, 0, 0);
    for (int32_t i = 0; i < 4; ++i)
        w.view->addModuleTab(world.module(kModuleFilter, i), 0);
    w.view->setTabOption(0, 90);
    w.view->updateTabBar();
    w.view->notify(nullptr, Notify::OscRouteChanged);
    ASSERT_EQ(w.view->getOrder()[0]->routeSources, (std::vector<int32_t>{1, 3, 4}));
    const CColor fill = w.view->getStyle().tab_selected.fill;

    for (const Backend backend : kBarBackends) {
        SCOPED_TRACE(barBackendName(backend));
        auto canvas = paintBar(w, backend);
        // The tab moves down by 2 (its top at 2); the indicators cover rows 1 and 2.
        EXPECT_TRUE(colourNear(canvas->at(45, 0), kBarBackdrop, 3));
        EXPECT_TRUE(colourNear(canvas->at(45, 4), fill, 3)) << colourText(canvas->at(45, 4));
        const struct {
            int from, to;
            int oscillator;
        } segments[] = {{0, 28, 1}, {30, 58, 3}, {60, 88, 4}};
        for (const auto& segment : segments)
            for (int x : {segment.from, (segment.from + segment.to) / 2, segment.to})
                for (int y : {1, 2})
                    EXPECT_TRUE(colourNear(canvas->at(x, y), kOscColors[segment.oscillator], 3))
                        << x << ", " << y << ": " << colourText(canvas->at(x, y));
        // Each segment ends a pixel short of the next.
        for (int x : {29, 59, 89})
            for (const auto& segment : segments)
                EXPECT_FALSE(colourNear(canvas->at(x, 1), kOscColors[segment.oscillator], 3)) << x;
        EXPECT_TRUE(colourNear(canvas->at(120, 1), kBarBackdrop, 3)) << "the second tab has no source";
    }
}

TEST(CDynamicTabViewTabBarDraw, AFlashBlinksTwiceInYellowAndKeepsTheBarRepaintingWhileItRuns)
{
    windowtest::FixedTick tick;
    FactoryTabWorld factory;
    BarWorld w(factory.world, -1, 0, 500, 0, 0);
    w.view->addTab("MAIN", 0);
    w.view->addTab("FX", 0);
    w.view->updateTabBar();
    const CColor fill = w.view->getStyle().tab_normal.fill;
    auto blended = [&](int alpha) {
        auto mix = [alpha](int under, int over) { return under + (over - under) * alpha / 255; };
        return CColor(uint8_t(mix(fill.red, 255)), uint8_t(mix(fill.green, 255)), uint8_t(mix(fill.blue, 0)), 255);
    };
    for (const Backend backend : kBarBackends) {
        SCOPED_TRACE(barBackendName(backend));
        tick.set(200000);
        w.view->flashTab(1);
        const struct {
            uint32_t at;
            int alpha;
        } moments[] = {{1, 127}, {375, 0}, {376, 127}, {620, 44}};
        for (const auto& moment : moments) {
            SCOPED_TRACE(moment.at);
            tick.set(200000 + moment.at);
            auto canvas = paintBar(w, backend);
            EXPECT_TRUE(colourNear(canvas->at(56, 15), blended(moment.alpha), 4)) << colourText(canvas->at(56, 15));
            EXPECT_TRUE(w.bar->isDirty()) << "repainted while the flash runs";
        }
        tick.set(200000 + 751);
        auto after = paintBar(w, backend);
        EXPECT_TRUE(colourNear(after->at(56, 15), fill, 3));
        EXPECT_FALSE(w.bar->isDirty());
    }
}

TEST(CDynamicTabViewTabBarDraw, Style1FramesTheSelectedTabWithCornerBracketsOnTheSnappedRectangle)
{
    FactoryTabWorld factory;
    BarWorld w(factory.world, -1, 0, 500, 0, 0);
    Merra::CSkinFile::tabs_item_t style = Merra::getSkinFile()->getTabsItem("display_tab_style");
    style.style = 1;
    w.view->setTabsItem(style);
    w.view->setDefaultTabWidth(100);
    w.view->addTab("WAVE", 0);
    w.view->addTab("SPECTRUM", 0);
    w.view->updateTabBar();
    const CColor frame = style.tab_selected.frame;
    for (const Backend backend : kBarBackends) {
        SCOPED_TRACE(barBackendName(backend));
        auto canvas = paintBar(w, backend);
        // The tab 0..100 x 0..19 snaps to 1.5..98.5 x 1.5..17.5; its brackets lie on the pixel
        // rows and columns 1, 97 and 16.
        for (const auto& p : {std::pair{3, 1}, {1, 3}, {95, 1}, {97, 3}, {3, 16}, {1, 14}, {95, 16}, {97, 14}})
            EXPECT_TRUE(colourNear(canvas->at(p.first, p.second), frame, 24))
                << p.first << ", " << p.second << ": " << colourText(canvas->at(p.first, p.second));
        for (const auto& p : {std::pair{50, 1}, {1, 9}, {97, 9}, {50, 16}, {9, 1}})
            EXPECT_TRUE(colourNear(canvas->at(p.first, p.second), kBarBackdrop, 3)) << p.first << ", " << p.second;
        // No background and no brackets on the other tab; both labels inked.
        for (const auto& p : {std::pair{105, 1}, {104, 10}, {199, 16}})
            EXPECT_TRUE(colourNear(canvas->at(p.first, p.second), kBarBackdrop, 3)) << p.first << ", " << p.second;
        EXPECT_GT(brightestIn(*canvas, CRect(30, 3, 70, 16)).red, 180);
        EXPECT_GT(brightestIn(*canvas, CRect(120, 3, 180, 16)).red, 100);
    }
}

TEST(CDynamicTabViewTabBarDraw, TheAddButtonShowsItsPlusInTheNormalShapesInk)
{
    FactoryTabWorld factory;
    TabWorld& world = factory.world;
    world.activateFirst(kModuleFilter, 2);
    BarWorld w(world, kModuleFilter, 0, 500, 0, 0);
    for (int32_t i = 0; i < 4; ++i)
        w.view->addModuleTab(world.module(kModuleFilter, i), 0);
    w.view->updateTabBar();
    const Merra::CSkinFile::shapeinfo_item_t& normal = w.view->getStyle().tab_normal;
    for (const Backend backend : kBarBackends) {
        SCOPED_TRACE(barBackendName(backend));
        auto canvas = paintBar(w, backend);
        ASSERT_TRUE(w.bar->getCanAdd());
        EXPECT_EQ(editortest::text(w.bar->getAddButtonRect()), editortest::text(CRect(104, 0, 129, 19)));
        // The glyph's ink in the normal shape's font colour on both sides of the middle, where its
        // plus is cut out of the ink and shows the button's fill.
        for (const CRect& side : {CRect(105, 4, 113, 15), CRect(120, 4, 128, 15)})
            EXPECT_TRUE(colourNear(brightestIn(*canvas, side), normal.font.color, 30))
                << colourText(brightestIn(*canvas, side));
        EXPECT_TRUE(colourNear(canvas->at(116, 9), normal.fill, 12)) << colourText(canvas->at(116, 9));
        EXPECT_TRUE(colourNear(canvas->at(150, 10), kBarBackdrop, 3)) << "nothing right of it";
    }
}
