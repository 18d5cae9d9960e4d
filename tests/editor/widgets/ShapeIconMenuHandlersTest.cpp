// The shape-icon menu handlers in an open custom menu, input through the fake window system and
// pixels of the pop-up on a CPU canvas: rows measured from the first icon, icons picked by tag
// and clamped at both ends, the hovered row's box, the current entry's green tint, a click that
// chooses; the custom-shape rows show the editor's own icons.
#include "source/editor/widgets/ShapeIconMenuHandlers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "editor/EditorResponseFixtures.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"
#include "support/FilmStripPng.h"
#include "support/ScratchConfig.h"

namespace shapeiconhandlerstest {

namespace {

using Merra::CColor;
using Merra::CMenuItem;
using Merra::CPoint;
using Merra::CRect;

const CColor kTriangle(200, 40, 40, 255);   // the LFO's first icon
const CColor kSine(40, 40, 200, 255);       // its second
const CColor kFallback(40, 160, 40, 255);   // "Icon Sine.png", in every slot the skin leaves open
const CColor kMenuBackdrop(0, 0, 0, 255);

// Compares red, green and blue only; the tolerance absorbs rounding in blending and scaling.
bool sameColourWithin(const CColor& a, const CColor& b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// Colour c with an overlay of colour o at alpha a drawn over it.
CColor over(const CColor& c, const CColor& o, int a)
{
    // Integer blend that truncates. The triangle's (200, 40, 40) under green at alpha 60 becomes
    // (152, 90, 30): red is 200 * 195 / 255, green (40 * 195 + 255 * 60) / 255.
    auto mix = [a](int x, int y) { return uint8_t((x * (255 - a) + y * a) / 255); };
    return CColor(mix(c.red, o.red), mix(c.green, o.green), mix(c.blue, o.blue), 255);
}

// Holds a five-row menu in a frame fed by scripted input. Tests call open() first; the row helpers
// and the pop-up's pixels depend on it.
class ShapeIconMenu : public testing::Test {
protected:
    ShapeIconMenu()
    {
        // Loaded in the constructor so the icons are there before SetUp creates the handler. Each
        // is a single 64 x 40 image.
        skin.load({{"editor/skin.txt", ""},
                   {"editor/shape_icons/ctx.icon.triangle.png", testsupport::filmStripPng(64, 40, {kTriangle})},
                   {"editor/shape_icons/ctx.icon.sine.png", testsupport::filmStripPng(64, 40, {kSine})},
                   {"editor/shape_icons/Icon Sine.png", testsupport::filmStripPng(64, 40, {kFallback})}});
    }
    void SetUp() override
    {
        // The clock is fixed before the frame exists and moves only when a test advances it.
        guitest::fakeTick = 500000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        // The address of an int serves as the parent window handle; it only has to be non-null and
        // outlive the frame.
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 300), &hostWindow, &editor);
        menu = new Merra::CCustomOptionMenu(CRect(20, 20, 120, 40), frame.get(), nullptr, nullptr, 0);
        frame->addView(menu);
        // The fixture keeps ownership and the menu gets a bare pointer, so the handler has to live
        // as long as the menu.
        handler.reset(ContextHanlder::CLFOShapeHandler::create(menu));
        menu->setItemHandler(handler.get());
        // TRI, separator, SINE, a tag below the first icon, one beyond the last.
        for (const auto& [title, tag] : std::vector<std::pair<const char*, int32_t>>{
                 {"TRI", 0}, {"-", -1}, {"SINE", 1}, {"NEG", -1}, {"BIG", 50}}) {
            CMenuItem* item = menu->addEntry(title);
            // Tags differ from positions on purpose: SINE is at position 2 with tag 1, so an icon
            // picked by position would show up as wrong.
            item->setTag(tag);
        }
        menu->setCurrent(0);
        ASSERT_TRUE(input.attach(*frame));
    }
    void TearDown() override
    {
        // Destroys the menu along with the frame while the handler is still alive. Left-over
        // events are pumped next, and the fake clock goes last so that both steps can still read
        // it.
        frame.reset();
        input.pump();
        Merra::installTickCountSource(nullptr);
    }
    // Null while the menu is closed. The cast relies on the container's first view being the top
    // menu.
    Merra::MenuView* topView() const
    {
        Merra::CMenuContainer* container = menu->getOpenContainer();
        return container ? static_cast<Merra::MenuView*>(container->getView(0)) : nullptr;
    }
    // Needs an open menu, as topView() is not checked here, and all rows in the first column. The
    // reference is good only while the pop-up exists.
    const CRect& rowRect(size_t position) const { return topView()->getColumns()[0].items[position]->rect; }
    CPoint rowCentre(size_t position) const
    {
        const CRect& r = rowRect(position);
        return CPoint(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
    }
    // Clicks inside the menu's (20, 20) to (120, 40) rectangle. The release still reports the left
    // button as held, the state just before the event, and the pop-up is expected to stay open
    // after it.
    void open()
    {
        input.send(gui::RawInput::kButtonPress, 30, 30, 1, 0);
        guitest::fakeTick += 1000;
        input.send(gui::RawInput::kButtonRelease, 30, 30, 1, testsupport::FakeWindowInput::kLeftHeld);
    }
    // Canvas and frame share size and origin, so row rectangles index the pixels directly.
    std::unique_ptr<displaytest::Canvas> paint()
    {
        frame->setBackgroundColor(kMenuBackdrop);
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 300, 300);
        canvas->context()->setClipRect(CRect(0, 0, 300, 300));
        frame->draw(canvas->context());
        canvas->finish();
        return canvas;
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    editortest::RecordingEditor editor{nullptr, 300, 300};
    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    std::unique_ptr<Merra::CFrame> frame;
    Merra::CCustomOptionMenu* menu = nullptr;
    // As a later member than the frame it would be destroyed before it; the reset in TearDown is
    // what gives the safe order.
    std::unique_ptr<ContextHanlder::CLFOShapeHandler> handler;
};

TEST_F(ShapeIconMenu, RowsMeasureThreeQuartersOfTheFirstIconAndASeparatorTenByFive)
{
    int32_t w = -1, h = -1;
    // The separator shares tag -1 with NEG, which is measured as an icon row below, so the tag
    // alone cannot be what marks a separator.
    EXPECT_FALSE(handler->measureItem(menu->getEntry(1), &w, &h, menu));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 5);
    for (int32_t position : {0, 2, 3, 4}) {
        // Reset for every row, so a value left over from the previous one cannot pass. 64 x 40 at
        // three quarters is 48 x 30.
        w = h = -1;
        handler->measureItem(menu->getEntry(position), &w, &h, menu);
        EXPECT_EQ(w, 48) << position;
        EXPECT_EQ(h, 30) << position;
    }
    h = -1;
    handler->measureItem(menu->getEntry(2), nullptr, &h, menu);
    EXPECT_EQ(h, 30) << "only the outputs given are written";
    EXPECT_TRUE(Merra::IMenuItemHandler::isInactiveItem(menu->getEntry(1)));
    EXPECT_FALSE(Merra::IMenuItemHandler::isInactiveItem(menu->getEntry(0)));

    open();
    ASSERT_NE(topView(), nullptr);
    const auto& rows = topView()->getColumns()[0].items;
    // The open view's row heights must agree with what the handler measured.
    EXPECT_EQ(rows[1]->height, 5.0f);
    EXPECT_EQ(rows[0]->height, 30.0f);
    EXPECT_EQ(rows[4]->height, 30.0f);
}

TEST_F(ShapeIconMenu, IconsByTagClampedAtBothEndsTheHoveredBoxAndTheCurrentTint)
{
    open();
    ASSERT_NE(topView(), nullptr);
    // Hovers SINE, so the current entry and the hovered one are different rows and each overlay is
    // seen alone.
    input.send(gui::RawInput::kMotion, int(rowCentre(2).x), int(rowCentre(2).y), 0, 0);
    auto canvas = paint();
    const CPoint off(8, 8);  // inside the rows, away from the hover box's stroke
    auto at = [&](size_t position) {
        const CRect& r = rowRect(position);
        return canvas->at(int(r.left + off.x), int(r.top + off.y));
    };
    // TRI is the current entry: its icon under the green tint.
    EXPECT_TRUE(sameColourWithin(at(0), over(kTriangle, CColor(0, 255, 0, 255), 60), 4));
    // SINE is under the mouse: the white box over its icon.
    EXPECT_TRUE(sameColourWithin(at(2), over(kSine, CColor(255, 255, 255, 255), 100), 4));
    // NEG is neither current nor hovered, so the triangle appears without any overlay.
    EXPECT_TRUE(sameColourWithin(at(3), kTriangle, 3)) << "a negative tag shows the first icon";
    EXPECT_TRUE(sameColourWithin(at(4), kFallback, 3)) << "a tag beyond the last shows the last icon";

    // Moved onto the current entry: both the box and the tint.
    input.send(gui::RawInput::kMotion, int(rowCentre(0).x), int(rowCentre(0).y), 0, 0);
    // A second canvas is needed because the first one keeps the pixels of the earlier hover.
    auto both = paint();
    const CRect& first = rowRect(0);
    // The box goes on first and the tint over it, giving about (169, 154, 94). The reverse order
    // would give (192, 154, 118), outside the tolerance of 5.
    EXPECT_TRUE(sameColourWithin(both->at(int(first.left + 8), int(first.top + 8)),
                                 over(over(kTriangle, CColor(255, 255, 255, 255), 100), CColor(0, 255, 0, 255), 60), 5));
}

TEST_F(ShapeIconMenu, AClickOnARowChoosesIt)
{
    open();
    ASSERT_NE(topView(), nullptr);
    // Copied by value, since the row's rectangle goes away when the click closes the menu.
    const CPoint sine = rowCentre(2);
    input.send(gui::RawInput::kButtonPress, int(sine.x), int(sine.y), 1, 0);
    input.send(gui::RawInput::kButtonRelease, int(sine.x), int(sine.y), 1, testsupport::FakeWindowInput::kLeftHeld);
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    ASSERT_NE(menu->getCurrent(), nullptr);
    // Tag 1 belongs to SINE; the current entry was TRI with tag 0, so the click must have changed
    // it.
    EXPECT_EQ(menu->getCurrent()->getTag(), 1);
}

// The custom rows draw the main editor's 52 x 52 menu icons.
class ShapeIconCustomRows : public editorresponsetest::EditorResponseTest {};

TEST_F(ShapeIconCustomRows, CustomOneIsTheEditorsFirstCustomIconInBothHandlers)
{
    auto* anchor = new Merra::CView(CRect(0, 0, 10, 10));
    // The anchor joins the editor's frame before the handlers are created, because it is the only
    // thing create() receives.
    frame()->addView(anchor);
    std::unique_ptr<ContextHanlder::CUnisonVibtratoHandler> unison(ContextHanlder::CUnisonVibtratoHandler::create(anchor));
    std::unique_ptr<ContextHanlder::CLFOShapeHandler> lfo(ContextHanlder::CLFOShapeHandler::create(anchor));
    editor()->redrawCustomShapeIcons();
    Merra::CBitmap* custom1 = editor()->getCustomShapeIcon(1);
    ASSERT_NE(custom1, nullptr);
    EXPECT_EQ(custom1->getWidth(), 52);
    EXPECT_EQ(unison->getIconCount(), 12);
    EXPECT_EQ(lfo->getIconCount(), 20);
    // The custom icons fill the last three slots, 9 to 11 of 12 here and 17 to 19 of 20 for the
    // other handler, in the order 1, 3, 5. Comparing pointers shows that the handlers hand out the
    // editor's own bitmaps, and index 99 is clamped to slot 11.
    EXPECT_EQ(unison->getIcon(9), custom1);
    EXPECT_EQ(unison->getIcon(10), editor()->getCustomShapeIcon(3));
    EXPECT_EQ(unison->getIcon(11), editor()->getCustomShapeIcon(5));
    EXPECT_EQ(unison->getIcon(99), editor()->getCustomShapeIcon(5));
    EXPECT_EQ(lfo->getIcon(17), custom1);
    EXPECT_EQ(lfo->getIcon(19), editor()->getCustomShapeIcon(5));

    // Drawn into a row: the icon's own pixels, stretched to 0.75.
    Merra::CCustomOptionMenu menu(CRect(0, 0, 40, 20), frame(), nullptr, nullptr, 0);
    CMenuItem* row = menu.addEntry("CUSTOM 1");
    // Tag 9 selects the first custom icon in the unison handler.
    row->setTag(9);
    menu.addEntry("OTHER");
    menu.setCurrent(1);  // no tint on the custom row
    auto drawn = displaytest::makeCanvas(displaytest::Backend::kSoftware, 60, 60);
    drawn->paint(kMenuBackdrop);
    // The row is 39 x 39, which is 52 * 0.75.
    unison->drawItem(drawn->context(), CRect(0, 0, 39, 39), row, 0, &menu);
    drawn->finish();
    auto direct = displaytest::makeCanvas(displaytest::Backend::kSoftware, 60, 60);
    direct->paint(kMenuBackdrop);
    // Both rectangles run from the centre of the first pixel to that of the last: 0.5 to 51.5
    // across 52 pixels, 0.5 to 38.5 across 39.
    custom1->drawStretched(direct->context(), CRect(0.5, 0.5, 51.5, 51.5), CRect(0.5, 0.5, 38.5, 38.5), 255);
    direct->finish();
    int differing = 0, ink = 0;
    // One pixel more than the row each way, so drawing past its right or bottom edge is counted
    // too.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            differing += sameColourWithin(drawn->at(x, y), direct->at(x, y), 3) ? 0 : 1;
            ink += sameColourWithin(drawn->at(x, y), kMenuBackdrop, 10) ? 0 : 1;
        }
    EXPECT_EQ(differing, 0);
    // Two blank canvases would also agree, so some pixels must stand out from the backdrop.
    EXPECT_GT(ink, 50) << "the icon shows";
}

}  // namespace

}  // namespace shapeiconhandlerstest
