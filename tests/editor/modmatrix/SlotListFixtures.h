#pragma once

// The modulation-matrix slot list over a matrix of generated routes, with a GUI tick the test
// steps (atomic: the deferred strength job reads it on its own thread), rows drawn one at a time
// on the software context that also writes down its texts, and mouse input at row elements
// through the fake window system.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "ModMatrixPageFixtures.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CScrollView.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRelaxed.h"
#include "source/modmatrix/ModRouteTable.h"
#include "support/MessageRecorderView.h"

namespace mmxslotlisttest {

inline std::atomic<uint32_t> slotListTick{100000};
inline uint32_t readSlotListTick() { return slotListTick.load(); }

struct DrawnText {
    std::string text;
    Merra::CRect rect;
    Merra::CColor colour;
};

// The software context on a buffer of its own, writing down every text with its rectangle and
// font colour.
class TextNotingRowCanvas : public Merra::CDrawContext_AGG {
public:
    TextNotingRowCanvas(int w, int h) : CDrawContext_AGG(nullptr, nullptr, nullptr), width(w), height(h)
    {
        pixels.assign(size_t(w) * size_t(h) * 4, 0);
        renderer.attach(pixels.data(), uint32_t(w), uint32_t(h), w * 4);
        setRenderer(&renderer);
        resetClipRect();
        setFillColor(Merra::CColor(0, 0, 0, 255));
        drawRect(Merra::CRect(0, 0, w, h), Merra::kDrawFilled);
    }
    ~TextNotingRowCanvas() override
    {
        Merra::standardFont.setSize(Merra::CFontDesc::kDefaultSize);
        Merra::standardFont.faceSelector = 0;
    }
    float drawString(const char* text, const Merra::CRect& rect, bool useFontColour,
                     Merra::CTextAlignment alignment) override
    {
        texts.push_back({text ? text : "", rect, getFontColor()});
        return CDrawContext_AGG::drawString(text, rect, useFontColour, alignment);
    }
    Merra::CColor at(double x, double y) const
    {
        const uint8_t* p = renderer.pixel(int(x), int(y));
        return Merra::CColor(p[0], p[1], p[2], p[3]);
    }
    const DrawnText* find(const std::string& text) const
    {
        for (const DrawnText& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    int width, height;
    std::vector<DrawnText> texts;

private:
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
};

inline int colourDistance(const Merra::CColor& a, const Merra::CColor& b)
{
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

class SlotList : public mmxpagetest::MatrixPage {
public:
    void SetUp() override
    {
        slotListTick.store(100000);
        Merra::installTickCountSource(&readSlotListTick);
        MatrixPage::SetUp();
        recorder = new testsupport::MessageRecorderView();
        frame->addView(recorder);
    }
    void TearDown() override
    {
        if (model_list)
            model().joinDeferredStrength();
        MatrixPage::TearDown();
        Merra::installTickCountSource(nullptr);
    }
    static void advance(uint32_t ms) { slotListTick.fetch_add(ms); }

    const mmx_layout_t& layout() const { return getModMatrixLayout(); }
    mod_slot_t* slot(int32_t index) { return matrix().getSlot(index); }
    // The row showing the slot; -1 when none does.
    int32_t rowOfSlot(int32_t index)
    {
        const std::vector<mmx_row_t>& rows = model().rowModel.rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == kMMXSlotRow && rows[i].slotIndex == index)
                return int32_t(i);
        return -1;
    }
    double rowWidth() { return list()->getCellBounds(0, 0).getWidth(); }
    double rowHeight(int32_t row) { return list()->getCellBounds(row, 0).getHeight(); }
    // The element rectangles of a row drawn at the origin.
    ModMatrix::mmx_slot_row_rects_t slotRects(int32_t row)
    {
        return model().getSlotRowRects(Merra::CRect(0, 0, rowWidth(), rowHeight(row)));
    }
    ModMatrix::mmx_source_row_rects_t sourceRects(int32_t row)
    {
        return model().getSourceRowRects(Merra::CRect(0, 0, rowWidth(), rowHeight(row)));
    }

    // One row drawn alone at the canvas's origin, over black.
    std::unique_ptr<TextNotingRowCanvas> drawRow(int32_t row)
    {
        auto canvas = std::make_unique<TextNotingRowCanvas>(int(rowWidth()), int(rowHeight(row)));
        model().dbWillDrawColumn(canvas.get(), list());
        model().dbDrawCell(canvas.get(), Merra::CRect(0, 0, rowWidth(), rowHeight(row)), row, 0, 0, list());
        return canvas;
    }

    // A point given relative to a row's top-left corner, in window pixels.
    Merra::CPoint windowPoint(int32_t row, double x, double y)
    {
        const Merra::CRect cell = list()->getCellBounds(row, 0);
        Merra::CPoint p(cell.left + x, cell.top + y);
        list()->getScrollContainer()->localToFrame(p);
        return p;
    }
    // Raw input at a window point, gapMs after the last one (double clicks need less than 500).
    void input(gui::RawInput::Type type, const Merra::CPoint& p, uint32_t state, uint32_t button, uint64_t gapMs = 700)
    {
        gui::RawInput event;
        event.type = type;
        event.x = int(p.x), event.y = int(p.y);
        event.state = state;
        event.button = button;
        event.timeMs = window.time += gapMs;
        window.fake->script(window.native->handle(), event);
        window.fake->pump();
    }
    void press(const Merra::CPoint& p, uint32_t button = 1, uint32_t state = 0, uint64_t gapMs = 700)
    {
        input(gui::RawInput::kButtonPress, p, state, button, gapMs);
    }
    void release(const Merra::CPoint& p, uint32_t button = 1, uint32_t state = 0, uint64_t gapMs = 20)
    {
        const uint32_t held = button == 1 ? gui::kXButton1Mask : button == 2 ? gui::kXButton2Mask : gui::kXButton3Mask;
        input(gui::RawInput::kButtonRelease, p, state | held, button, gapMs);
    }
    void move(const Merra::CPoint& p, uint32_t state = gui::kXButton1Mask, uint64_t gapMs = 20)
    {
        input(gui::RawInput::kMotion, p, state, 0, gapMs);
    }
    // Waits for a deferred strength the clock has let through.
    void settleDeferred() { model().joinDeferredStrength(); }
    float strength(int32_t index) { return loadRelaxed(slot(index)->strength); }
    int strengthMessages() { return recorder->count(Notify::MMXSlotStrengthChanged); }

    testsupport::MessageRecorderView* recorder = nullptr;
};

}  // namespace mmxslotlisttest
