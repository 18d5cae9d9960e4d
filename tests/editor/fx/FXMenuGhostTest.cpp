// The effect menu leaves no ghost: after each of 100 random choices made with the pointer in the
// slot list's menus, the software window's picture is what a whole repaint of the editor draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "FXPageFixtures.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CWin32Bitmap.h"
#include "support/PngFile.h"
#include "support/ViewTreeFixtures.h"

namespace fxmenughosttest {

using fxpagetest::FXPageTest;
using Merra::CPoint;
using Merra::CRect;

// What the software window's back buffer holds: what the paints so far left there. The picture
// given is reused: a window-sized buffer freshly allocated per choice costs more than the copy.
void copyBackBuffer(Merra::CFrame* frame, testsupport::RgbaImage& image)
{
    auto* buffer = static_cast<Merra::CWin32Bitmap*>(frame->getBackBuffer());
    image.width = int(buffer->width);
    image.height = int(buffer->height);
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    const auto* rows = static_cast<const uint8_t*>(buffer->getPixels());
    // Its rows run bottom up.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&image.pixels[size_t(y) * size_t(image.width) * 4],
                    rows + size_t(image.height - 1 - y) * size_t(buffer->stride), size_t(image.width) * 4);
}

testsupport::RgbaImage backBufferPicture(Merra::CFrame* frame)
{
    testsupport::RgbaImage image;
    copyBackBuffer(frame, image);
    return image;
}

// Where two pictures differ by more than a shade in some channel. A ghost fills whole cells of
// 8 x 8 pixels; a line's edge drawn one pixel apart by a cut paint area fills none.
struct Difference {
    int pixels = 0;
    int ghostCells = 0;
    CRect firstGhostCell;
};

// Byte-equal rows hold no differing pixel; most cells are, and memcmp is optimised where the test is not.
bool sameCell(const testsupport::RgbaImage& a, const testsupport::RgbaImage& b, int cx, int cy, int cell)
{
    for (int y = cy; y < cy + cell; ++y)
        if (std::memcmp(a.at(cx, y), b.at(cx, y), size_t(cell) * 4) != 0)
            return false;
    return true;
}

Difference compare(const testsupport::RgbaImage& a, const testsupport::RgbaImage& b)
{
    constexpr int kShade = 24;
    constexpr int kCell = 8;
    Difference d;
    for (int cy = 0; cy + kCell <= std::min(a.height, b.height); cy += kCell)
        for (int cx = 0; cx + kCell <= std::min(a.width, b.width); cx += kCell) {
            if (sameCell(a, b, cx, cy, kCell))
                continue;
            int differing = 0;
            // A cell's row is contiguous: walked by pointer, as the test code is built unoptimised.
            for (int y = cy; y < cy + kCell; ++y) {
                const uint8_t* p = a.at(cx, y);
                const uint8_t* q = b.at(cx, y);
                for (int x = 0; x < kCell; ++x, p += 4, q += 4)
                    differing += std::abs(p[0] - q[0]) > kShade || std::abs(p[1] - q[1]) > kShade ||
                                         std::abs(p[2] - q[2]) > kShade
                                     ? 1
                                     : 0;
            }
            d.pixels += differing;
            if (differing * 2 >= kCell * kCell && d.ghostCells++ == 0)
                d.firstGhostCell = CRect(cx, cy, cx + kCell, cy + kCell);
        }
    return d;
}

class FXMenuGhost : public FXPageTest {
protected:
    void SetUp() override
    {
        FXPageTest::SetUp();
        const int width = int(frame()->getViewSize().getWidth());
        const int height = int(frame()->getViewSize().getHeight());
        auto* backBuffer = new Merra::CWin32Bitmap;
        ASSERT_TRUE(backBuffer->create(uint32_t(width), uint32_t(height)));
        auto* renderer = new Merra::CAggRenderer;
        renderer->attach(static_cast<uint8_t*>(backBuffer->getPixels()), uint32_t(width), uint32_t(height),
                         -backBuffer->stride);
        frame()->setSoftwareBuffers(renderer, backBuffer);
        frame()->setDirty(true);
        frame()->paintNow();
    }
    // A paint of what is queued, as the window's next paint does.
    testsupport::RgbaImage shown()
    {
        frame()->paintNow();
        return backBufferPicture(frame());
    }
    void shown(testsupport::RgbaImage& into)
    {
        frame()->paintNow();
        copyBackBuffer(frame(), into);
    }
    testsupport::RgbaImage wholeRepaint()
    {
        testsupport::RgbaImage image;
        wholeRepaint(image);
        return image;
    }
    void wholeRepaint(testsupport::RgbaImage& into)
    {
        frame()->setDirty(true);
        frame()->paintNow();
        copyBackBuffer(frame(), into);
    }
    // The entries a choice may take: every effect the slot takes, and "---" once it holds one.
    static std::vector<const Merra::MenuView::ItemRecord*> choosable(const Merra::MenuView& view)
    {
        std::vector<const Merra::MenuView::ItemRecord*> out;
        for (const Merra::MenuView::Column& column : view.getColumns())
            for (const Merra::MenuView::ItemRecord* record : column.items)
                if (!record->item->isTitle() && !record->item->isSeparator() && record->item->isEnabled())
                    out.push_back(record);
        return out;
    }
    void pumpUntilClosed(Merra::CCustomOptionMenu* menu)
    {
        for (int i = 0; i < 200 && menu->getOpenContainer(); ++i)
            fake->pump();
    }
};

TEST_F(FXMenuGhost, AHundredRandomChoicesLeaveTheWindowAsAWholeRepaintDrawsIt)
{
    activateBuses(1);
    showBus(1);
    std::mt19937 random(263);
    testsupport::RgbaImage onScreen, whole;
    for (int choice = 0; choice < 100; ++choice) {
        SCOPED_TRACE(testing::Message() << "choice " << choice);
        const int32_t row = int32_t(random() % 8);
        press(nameOf(1, row), 3);
        release(nameOf(1, row), 3);
        Merra::CCustomOptionMenu* menu = list(1)->getEffectMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr);
        auto* view = dynamic_cast<Merra::MenuView*>(menu->getOpenContainer()->getView(0));
        ASSERT_NE(view, nullptr);
        const std::vector<const Merra::MenuView::ItemRecord*> entries = choosable(*view);
        ASSERT_FALSE(entries.empty());
        const CPoint at = centre(entries[random() % entries.size()]->rect);
        hover(at);
        press(at);
        release(at);
        pumpUntilClosed(menu);
        ASSERT_EQ(menu->getOpenContainer(), nullptr) << "the menu closes on the choice";
        fake->pump();

        // Every paint of the choice's steps, then what stays on screen against a whole repaint.
        shown(onScreen);
        wholeRepaint(whole);
        const Difference d = compare(onScreen, whole);
        EXPECT_EQ(d.ghostCells, 0) << "a ghost from " << d.firstGhostCell.left << "," << d.firstGhostCell.top
                                   << " (" << d.pixels << " pixels differ from a whole repaint)";
        if (d.ghostCells && std::getenv("QUORVEL_TEST_PNG_DIR")) {
            testsupport::writePng(std::string(std::getenv("QUORVEL_TEST_PNG_DIR")) + "/menu-ghost-shown.png", onScreen);
            testsupport::writePng(std::string(std::getenv("QUORVEL_TEST_PNG_DIR")) + "/menu-ghost-whole.png", whole);
        }
        if (d.ghostCells)
            break;
    }
}

TEST_F(FXMenuGhost, AViewTakenOutOfTheFrameLeavesNothingOnScreen)
{
    auto* patch = new viewtree::SolidView(CRect(300, 300, 420, 380), Merra::CColor(255, 0, 255, 255));
    frame()->addView(patch);
    patch->setDirty(true);
    ASSERT_EQ(shown().at(350, 340)[0], 255) << "the patch shows";
    frame()->removeView(patch, true);
    const testsupport::RgbaImage onScreen = shown();
    const Difference d = compare(onScreen, wholeRepaint());
    EXPECT_EQ(d.ghostCells, 0) << "the patch stays on screen from " << d.firstGhostCell.left << ","
                               << d.firstGhostCell.top;
}

}  // namespace fxmenughosttest
