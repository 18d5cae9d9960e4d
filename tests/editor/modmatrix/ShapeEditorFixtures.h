#pragma once

// A slot response-shape editor as the matrix page makes it, on a real core, in a frame on the
// fake window system (hints reach the recording editor), with the factory skin active. Slots are
// set up through the handler; the editor is drawn on the software canvas.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "ModMatrixPageFixtures.h"
#include "lib/Merra_CFrame.h"
#include "libFX/CNPointEnvelope.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/editor/modmatrix/CStaticEnvelopeDisplay.h"
#include "source/modmatrix/CModMatrixShapeEnv.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"

namespace shapeeditortest {

struct ShapePoint {
    double time;
    float level;
    float curve = 0.0f;
};

inline void setShape(libFX::CNPointEnvelope& shape, float startLevel, const std::vector<ShapePoint>& points)
{
    shape.clearPoints();
    shape.startLevel = startLevel;
    shape.updateAllPoints();
    for (const ShapePoint& p : points) {
        libFX::NPoint point;
        point.timeMs = p.time;
        point.level = p.level;
        point.curve = p.curve;
        shape.insertPoint(-1, point);
    }
    shape.updateAllPoints();
}

inline std::vector<ShapePoint> pointsOf(libFX::CNPointEnvelope& shape)
{
    std::vector<ShapePoint> out;
    for (int32_t i = 0; const libFX::NPoint* p = shape.getPoint(i); ++i)
        out.push_back({p->timeMs, p->level, p->curve});
    return out;
}

// The same points and start level, one by one.
inline void expectSameShape(libFX::CNPointEnvelope& actual, libFX::CNPointEnvelope& expected)
{
    const std::vector<ShapePoint> to = pointsOf(actual), from = pointsOf(expected);
    ASSERT_EQ(to.size(), from.size());
    for (size_t i = 0; i < from.size(); ++i) {
        EXPECT_DOUBLE_EQ(to[i].time, from[i].time) << i;
        EXPECT_FLOAT_EQ(to[i].level, from[i].level) << i;
        EXPECT_FLOAT_EQ(to[i].curve, from[i].curve) << i;
    }
    EXPECT_FLOAT_EQ(actual.startLevel, expected.startLevel);
}

class ShapeEditorTest : public mmxpagetest::MatrixPage {
public:
    // The editor's rectangle in the coordinates it is given (the list view's).
    const Merra::CRect kEditorRect{20, 10, 420, 170};

    void SetUp() override
    {
        MatrixPage::SetUp();
        Merra::CStaticEnvelopeDisplay::clearClipboard();
        engine.undo().clear();
        shapeEditor = std::make_unique<Merra::CModMatrixShapeEditor>(&core());
        shapeEditor->attach(frame.get(), nullptr);
        shapeEditor->setViewSize(kEditorRect);
    }
    void TearDown() override
    {
        shapeEditor.reset();
        Merra::CStaticEnvelopeDisplay::clearClipboard();
        MatrixPage::TearDown();
    }

    Merra::CStaticEnvelopeDisplay& display() { return *shapeEditor->getDisplay(); }
    CModMatrixShapeEnv* shape(int32_t slot) { return matrix().getSlot(slot)->shape; }

    // The editor drawn alone on a canvas of the frame's width, over a plain backdrop.
    std::unique_ptr<displaytest::Canvas> paint()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 440, 180);
        canvas->paint(kBackdrop);
        canvas->context()->setClipRect(Merra::CRect(0, 0, 440, 180));
        shapeEditor->draw(canvas->context(), kEditorRect);
        canvas->finish();
        return canvas;
    }
    // The display's menu built as for a right click, and the entry of the title chosen.
    Merra::CMenuItem* menuEntry(const char* title)
    {
        Merra::CCustomOptionMenu* menu = display().getMenu();
        menu->removeAllEntries();
        display().prepareContextMenu(Merra::CPoint(kEditorRect.left + 50, kEditorRect.top + 50), menu);
        for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
            Merra::CMenuItem* item = menu->getEntry(i);
            if (item && item->getTitle() && std::strcmp(item->getTitle(), title) == 0)
                return item;
        }
        return nullptr;
    }
    // Under the frame lock, as input runs; then what the choice handed to the GUI loop runs.
    void choose(const char* title)
    {
        Merra::CMenuItem* item = menuEntry(title);
        ASSERT_NE(item, nullptr) << title;
        {
            Merra::CFrameLock input(frame.get());
            display().onMenuResult(item);
        }
        gui::activeWindowSystem().pump();
    }
    std::string stepName(int32_t index)
    {
        const char* name = nullptr;
        engine.undo().getStepName(index, &name);
        return name ? name : "";
    }

    const Merra::CColor kBackdrop{0, 0, 0, 255};
    std::unique_ptr<Merra::CModMatrixShapeEditor> shapeEditor;
};

}  // namespace shapeeditortest
