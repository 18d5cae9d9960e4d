// The system page's pixels through the software context, drawn from the built factory skin: the
// row label's ink, a control's fill and frame, the lit fill of a pressed "Select..." and of the
// import button (channels doubled, limited to 255), the version label, and the SKIN tab's
// focused card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/CSystemPageControls.h"
#include "source/engine/CoreNotifications.h"
#include "source/skin/CSkinSelector.h"
#include "SystemPageFixtures.h"
#include "support/DisplayCanvas.h"

namespace systempagetest {

namespace {

using Merra::CColor;
using Merra::CRect;

// Tests build the page through world, draw it with paint() and probe single pixels or count pixels
// of one colour. Every probe position comes from frameRect(), so it is in frame coordinates and
// can index the canvas without conversion.
class SystemPagePixels : public testing::Test {
protected:
    // The page's container drawn on a canvas of the frame's coordinates.
    std::unique_ptr<displaytest::AggCanvas> paint(int passes = 1)
    {
        // The canvas is sized by the container's right and bottom, not its width and height. The
        // container draws at its place in the frame, so the canvas has to reach from the frame's
        // origin to the container's far corner.
        const CRect& outer = world.outer->getViewSize();
        auto canvas = std::make_unique<displaytest::AggCanvas>(int(outer.right), int(outer.bottom));
        canvas->paint(CColor(0, 0, 0, 255));
        // The canvas is cleared once, before the first pass. Further passes draw over it, so
        // anything that moves on with each draw can settle and the last pass is what the tests
        // read.
        for (int k = 0; k < passes; ++k)
            world.outer->draw(canvas->context());
        return canvas;
    }
    static int countNear(const displaytest::Canvas& canvas, const CRect& area, const CColor& colour, int tolerance)
    {
        return topbartest::countNear(canvas, area, colour, tolerance);
    }
    Merra::CSkinFile& skin() { return *Merra::getSkinFile(); }

    SystemPageWorld world;
};

TEST_F(SystemPagePixels, ARowsLabelInkSitsLeftOfTheControlWhichIsFilledAndFramedInTheItemColours)
{
    const auto canvas = paint();
    Merra::CSystemPageItem* row = world.row("Show Tooltip");
    ASSERT_NE(row, nullptr);
    const CRect r = frameRect(row);
    const CColor label = skin().systemLabelFont.color;
    // The control covers x 220 to 290 of the row, so the first 220 pixels can hold only the label
    // and the strip from 290 on has to stay without label ink.
    const int labelInk = countNear(*canvas, CRect(r.left, r.top, r.left + 220, r.bottom), label, 12);
    EXPECT_GT(labelInk, 20) << "the label's text";
    EXPECT_EQ(countNear(*canvas, CRect(r.left + 290, r.top, r.right, r.bottom), label, 12), 0)
        << "nothing right of the control";

    const CRect control = frameRect(row->getControl());
    const Merra::CSkinFile::shapeinfo_item_t& item = skin().systemItem;
    // Inside, away from the centred text: the fill.
    EXPECT_TRUE(topbartest::nearColour(canvas->at(int(control.left) + 3, int(control.top) + 3), item.fill, 2));
    // Right and bottom lie one past the last pixel: right - 4 is three pixels in from the last
    // column and bottom - 3 is two in from the last row, so both stay clear of the frame line.
    EXPECT_TRUE(topbartest::nearColour(canvas->at(int(control.right) - 4, int(control.bottom) - 3), item.fill, 2));
    // The frame line along each edge, in the frame colour (the line straddles the edge).
    const int middleY = int((control.top + control.bottom) / 2);
    // Six pixels in from the left keeps the probes of the top and bottom edges off the corner,
    // where two frame lines meet.
    const int middleX = int(control.left) + 6;
    // The one-pixel frame line straddles the rectangle's edge: the edge pixels take half of it
    // over the fill.
    const CColor edge((item.frame.red + item.fill.red) / 2, (item.frame.green + item.fill.green) / 2,
                      (item.frame.blue + item.fill.blue) / 2, 255);
    // The left and top edge pixels are at the rectangle's own coordinate, the right and bottom
    // ones at the coordinate minus 1. A tolerance of 3 leaves room for the rounding of the
    // half-and-half mix.
    EXPECT_TRUE(topbartest::nearColour(canvas->at(int(control.left), middleY), edge, 3));
    EXPECT_TRUE(topbartest::nearColour(canvas->at(int(control.right) - 1, middleY), edge, 3));
    EXPECT_TRUE(topbartest::nearColour(canvas->at(middleX, int(control.top)), edge, 3));
    EXPECT_TRUE(topbartest::nearColour(canvas->at(middleX, int(control.bottom) - 1), edge, 3));
    // The value "No" in the item's font colour.
    EXPECT_GT(countNear(*canvas, control, item.font.color, 20), 5);
    // Without this the edge checks could pass on a control drawn without a frame. A gap above 20
    // in a channel puts the half mix at least 10 away from the plain fill, well beyond the
    // tolerance of 3.
    EXPECT_FALSE(topbartest::nearColour(item.fill, item.frame, 20)) << "the skin tells fill and frame apart";
}

TEST_F(SystemPagePixels, APressedSelectAndALitButtonDoubleTheirFillLimitedTo255)
{
    world.tabs()->selectTab(kContentTab);
    Merra::CSystemPageItem* init = world.row("Init Preset");
    ASSERT_NE(init, nullptr);
    auto* select = dynamic_cast<Merra::CSelectControl*>(init->getControl());
    ASSERT_NE(select, nullptr);
    auto* button = dynamic_cast<Merra::CSyspageButton*>(world.tab(kContentTab)->getView(0));
    ASSERT_NE(button, nullptr);

    struct Row {
        const char* name;
        // Holds a copy, so rows[0].fill stays the factory fill after the loop has overwritten the
        // skin's own. The path line check relies on that. In the second row 200, 100, 20 doubles
        // to 400, 200, 40 and red stops at 255.
        CColor fill;
        CColor lit;
    } const rows[] = {
        {"the factory fill", skin().systemItem.fill, CColor(36, 40, 52, 255)},
        {"bright channels stop at 255", CColor(200, 100, 20, 255), CColor(255, 200, 40, 255)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Nothing is rebuilt after this change, so the checks below pass only if the select
        // control and the button read the skin's fill when they draw.
        skin().systemItem.fill = row.fill;
        const auto unlit = paint();
        const CRect selectRect = frameRect(select);
        const CRect buttonRect = frameRect(button);
        EXPECT_TRUE(topbartest::nearColour(unlit->at(int(selectRect.left) + 3, int(selectRect.top) + 3), row.fill, 2));
        EXPECT_TRUE(topbartest::nearColour(unlit->at(int(buttonRect.left) + 4, int(buttonRect.top) + 4), row.fill, 2));

        Merra::CPoint inside(selectRect.left + 5, selectRect.top + 5);
        // A press without a release keeps the control pressed while the lit canvas is painted.
        select->onMouseDown(inside, Merra::kLButton);
        button->setValue(1.0f);
        ASSERT_TRUE(select->isPressed());
        ASSERT_TRUE(button->isOn());
        const auto lit = paint();
        EXPECT_TRUE(topbartest::nearColour(lit->at(int(selectRect.left) + 3, int(selectRect.top) + 3), row.lit, 2));
        EXPECT_TRUE(topbartest::nearColour(lit->at(int(buttonRect.left) + 4, int(buttonRect.top) + 4), row.lit, 2));
        // The path line below keeps the fill it was built with.
        const CRect path = frameRect(init->getPathLabel());
        EXPECT_TRUE(topbartest::nearColour(lit->at(int(path.left) + 3, int(path.top) + 3), rows[0].fill, 2));
        // Both controls have to be unlit again before the next row paints its unlit canvas. The
        // flag is cleared directly, so no mouse release reaches the control.
        select->pressed = false;
        button->setValue(0.0f);
    }
}

TEST_F(SystemPagePixels, TheVersionLabelsInkSitsFiftyPixelsAboveThePagesBottom)
{
    const auto canvas = paint();
    Merra::CTextLabel* version = nullptr;
    for (int32_t i = 0; i < world.tab(kSettingsTab)->getNbViews(); ++i)
        if (auto* label = dynamic_cast<Merra::CTextLabel*>(world.tab(kSettingsTab)->getView(i)))
            version = label;
    ASSERT_NE(version, nullptr);
    const CRect band = frameRect(version);
    const double H = world.page->getViewSize().getHeight();
    // Both tops are in frame coordinates, so the tab's top is subtracted to get the label's place
    // within the tab. H is the height of the whole page, not of the tab.
    EXPECT_EQ(band.top - frameRect(world.tab(kSettingsTab)).top, H - 50);
    const CColor colour = skin().systemLabelFont.color;
    EXPECT_GT(countNear(*canvas, band, colour, 12), 20);
    // Between the last setting row and the label nothing is written.
    const CRect lastRow = frameRect(world.row("FPS Mode"));
    // The band spans both columns. "FPS Mode" is the lowest row of the two, as the second column
    // holds just the two arpeggiator rows at its top. One pixel is left out at each end.
    EXPECT_EQ(countNear(*canvas, CRect(band.left, lastRow.bottom + 1, band.right, band.top - 1), colour, 12), 0);
}

TEST_F(SystemPagePixels, TheSkinTabShowsTheSelectorsFocusedCard)
{
    world.tabs()->selectTab(kSkinTab);
    auto* selector = dynamic_cast<Merra::CSkinSelector*>(world.tab(kSkinTab)->getView(0));
    ASSERT_NE(selector, nullptr);
    // A reference into the selector's own list, so the focus flag and canvas read further down are
    // the current ones after the notification.
    const Merra::CSkinSelector::entry_t& card = *selector->getEntries()[0];
    // The preview's blue swatch, 20 and 30 pixels into the card.
    const auto swatch = [&](const displaytest::Canvas& canvas) {
        const CRect page = frameRect(selector);
        return canvas.at(int(page.left + card.bounds.left) + 20 + 150, int(page.top + card.bounds.top) + 30 + 40);
    };
    // No card is focused before "SkinFile" is set, which gives the dimmed colour to compare with.
    // Both paints use 40 passes, so they differ only in focus.
    const auto nothingStored = paint(40);
    ASSERT_FALSE(card.focused);
    const CColor dimmed = swatch(*nothingStored);

    CConfigStore::getValue("SkinFile") = "internal@skins/factory.zip";
    world.frame->notify(nullptr, Notify::ConfigChanged);
    ASSERT_TRUE(card.focused);
    const auto focused = paint(40);
    // The swatch position adds no scroll offset, so the pixel is read only once the selector has
    // stopped moving.
    ASSERT_EQ(selector->getScroll(), selector->getTargetScroll());
    ASSERT_NE(card.canvas, nullptr);
    // Row 40, column 150 at four bytes a pixel with no padding between rows: for a width of 300
    // the offset is (40 * 300 + 150) * 4 = 48600. This is the same preview pixel that swatch()
    // reads from the page.
    const auto* bytes = static_cast<const uint8_t*>(card.canvas->getPixelBuffer()) +
                        (size_t(40) * size_t(card.canvas->getWidth()) + 150) * 4;
    const CColor preview(bytes[0], bytes[1], bytes[2], 255);
    const CColor shown = swatch(*focused);
    EXPECT_TRUE(topbartest::nearColour(shown, preview, 3)) << "at full strength";
    EXPECT_GT(shown.red + shown.green + shown.blue, dimmed.red + dimmed.green + dimmed.blue + 60)
        << "brighter than the same card unfocused";
}

}  // namespace

}  // namespace systempagetest
