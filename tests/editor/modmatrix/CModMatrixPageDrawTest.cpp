// The modulation-matrix page's pixels on the CPU vector canvas, drawn from the built factory
// skin: the tab bar, the menu bar's buttons, and rows whose source, target, amount and lag a
// musician can read.
#include <gtest/gtest.h>

#include <string>

#include "ModMatrixPageFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/modmatrix/CModHandler.h"

namespace {

using mmxpagetest::MatrixPage;
using mmxpagetest::colourText;
using mmxpagetest::pixelOf;

class CModMatrixPageDrawTest : public MatrixPage {
protected:
    void SetUp() override
    {
        MatrixPage::SetUp();
        setSlots({{0, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"},
                  {1, "MMX_LFO_1", "FLT_ 1_Resonance"},
                  {2, "MMX_LFO_1", "FLT_ 2_Cutoff"},
                  {3, "MMX_MIDI_VELO", "FLT_ 2_Resonance"}});
        matrix().setSlotStrength(0, 1.0f);
        matrix().setSlotStrength(1, -0.5f);
        matrix().setSlotStrength(2, 0.25f);
        matrix().setSlotInertia(1, 0.0f);
        matrix().setSlotInertia(2, 1.0f);
        source("MMX_MIDI_CC1")->guiSortIndex = 1;
        source("MMX_LFO_1")->guiSortIndex = 2;
        source("MMX_MIDI_VELO")->guiSortIndex = 3;
        build();
    }
    // The row's rectangle in the picture, which starts at the page's top-left corner.
    Merra::CRect rowInPicture(int32_t row)
    {
        Merra::CRect cell = list()->getCellBounds(row, 0);
        Merra::CPoint p(cell.left, cell.top);
        list()->getScrollContainer()->localToFrame(p);
        const Merra::CRect page = this->page->getViewSize();
        return Merra::CRect(p.x - page.left, p.y - page.top, p.x - page.left + cell.getWidth(),
                            p.y - page.top + cell.getHeight());
    }
};

TEST_F(CModMatrixPageDrawTest, RowsShowTheirAmountAsABarFromTheMiddleAndTheirLagStrip)
{
    const mmx_layout_t& l = getModMatrixLayout();
    const auto picture = draw();
    keep(picture, "modmatrix_page_zoom1.png");
    keep(draw(0.5f), "modmatrix_page_zoom05.png");
    ASSERT_EQ(rows(), "MMX_MIDI_CC1, MMX_MIDI_CC1#0, MMX_LFO_1, MMX_LFO_1#2, MMX_LFO_1#1, MMX_MIDI_VELO, MMX_MIDI_VELO#3");
    const Merra::CColor bar = l.target_strength_value.fill;
    auto strengthBox = [&](int32_t row) {
        const Merra::CRect r = rowInPicture(row);
        const Merra::CRect& s = l.target_strength_bg.pos;
        return Merra::CRect(r.left + l.target_offset + s.left, r.top + s.top, r.left + l.target_offset + s.right,
                            r.top + s.bottom);
    };
    // Full strength fills to the right edge, -50 % fills the left half's outer half only.
    const Merra::CRect full = strengthBox(1);
    const double y = full.top + 4;  // above the text
    EXPECT_EQ(colourText(pixelOf(picture, full.right - 4, y)), colourText(bar));
    EXPECT_EQ(colourText(pixelOf(picture, full.left + 4, y)), colourText(l.target_strength_bg.fill));
    const Merra::CRect half = strengthBox(4);
    EXPECT_EQ(colourText(pixelOf(picture, half.left + half.getWidth() * 0.3, half.top + 4)),
              colourText(bar));
    EXPECT_EQ(colourText(pixelOf(picture, half.left + 4, half.top + 4)),
              colourText(l.target_strength_bg.fill));
    // The lag box of slot 1 (no lag) shows the sharp step in the lag colour.
    const Merra::CRect r = rowInPicture(4);
    const Merra::CRect lag(r.left + l.target_offset + l.target_lag.pos.left, r.top + l.target_lag.pos.top,
                           r.left + l.target_offset + l.target_lag.pos.right, r.top + l.target_lag.pos.bottom);
    int lit = 0;
    for (int x = int(lag.left); x < int(lag.left) + l.lagKeyWidth; ++x)
        for (int yy = int(lag.top); yy < int(lag.bottom); ++yy)
            lit += colourText(pixelOf(picture, x, yy)) == colourText(l.target_lag.value_color);
    EXPECT_GT(lit, 20) << "the strip's frame is drawn in the lag colour";
}

}  // namespace

namespace {

// Reading a skin renders no strip (their drawing contexts would load the editor's fonts for a
// module whose editor never opens); the first row drawn after it does.
TEST_F(CModMatrixPageDrawTest, TheLagStripsAreRenderedWhenARowIsDrawnNotWhenTheSkinIsRead)
{
    mmx_layout_t& l = getModMatrixLayout();
    l.lagKeyWidth = -1;  // stale, as after a skin with another shape box
    const int32_t renders = l.lagRenders;
    readModMatrixSkinLayout(*Merra::getSkinFile());
    EXPECT_EQ(l.lagRenders, renders);
    EXPECT_EQ(l.lagKeyWidth, -1);
    const auto picture = draw();
    EXPECT_EQ(l.lagRenders, renders + 1);
    EXPECT_EQ(l.lagKeyWidth, int32_t(l.target_shape.pos.getWidth()));
}

TEST_F(CModMatrixPageDrawTest, ReadingTheSameSkinAgainKeepsTheLagStrips)
{
    mmx_layout_t& l = getModMatrixLayout();
    ensureModMatrixLagStrips(l);
    const int32_t renders = l.lagRenders;
    readModMatrixSkinLayout(*Merra::getSkinFile());
    readModMatrixSkinLayout(*Merra::getSkinFile());
    ensureModMatrixLagStrips(l);
    EXPECT_EQ(l.lagRenders, renders) << "same lag colour and shape-box size";
    EXPECT_EQ(l.lagKeyWidth, int32_t(l.target_shape.pos.getWidth()));
    EXPECT_EQ(l.lagKeyHeight, int32_t(l.target_shape.pos.getHeight()));
    EXPECT_EQ(mmxpagetest::colourText(l.lagKeyColor), mmxpagetest::colourText(l.target_lag.value_color));
}

}  // namespace
