// The custom LFO shape editors of two LFO panels through the fake window system: a drag in one
// panel's "C-LFO 1" reaches the other's when it ends, levels snap to the zero line, "Reset
// Envelope" gives the rising ramp without an undo step, and every drag step renders the shape's
// table, rebuilds an oscillator reading the shape and tells the previews.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "LFOPanelFixtures.h"
#include "libFX/CNPointEnvelope.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CUndoManager.h"

namespace {

using lfopaneltest::LFOPanels;

// Drives the shape editors with window events and checks the shared shape, its table, the handles
// and the messages sent. The helpers turn a handle or a level into a window position, and a drag
// is a press, held moves and a release at such positions. Editors with the same shape index edit
// one shape object in the core, so one panel's editor serves as the witness for the other's.
// Handle positions are read after a paint, and a shape changed directly in the core is followed by
// a notification or a sync.
class CustomLFOShapeEditors : public LFOPanels {
public:
    // Where a handle's centre is in the window.
    static Merra::CPoint handleInWindow(Merra::CCustomLFOShapeEditor* e, size_t handle)
    {
        // Handle coordinates count from the corner of the editor's area. The sum is rounded so
        // that the press lands on a whole pixel.
        const Merra::EnvelopePointView& h = e->handles[handle];
        return inWindow(e, Merra::CPoint(std::round(e->getArea().left + h.x), std::round(e->getArea().top + h.y)));
    }
    // The window row that puts the last point at the level when the drag started at its handle.
    static double rowForLevel(Merra::CCustomLFOShapeEditor* e, const Merra::CPoint& pressed, double level)
    {
        // Level 1 lies on the area's top edge and level 0 on its bottom edge: in an area 200 high,
        // level 0.75 is 50 below the top. The press was rounded to a pixel, so its offset from the
        // exact handle centre is added back. The result itself is not rounded.
        const Merra::EnvelopePointView& h = e->handles.back();
        const Merra::CRect& a = e->getArea();
        const double grab = pressed.y - inWindow(e, Merra::CPoint(0, a.top + h.y)).y;
        return inWindow(e, Merra::CPoint(0, a.top + (1.0 - level) * a.getHeight())).y + grab;
    }
    static std::string positions(Merra::CCustomLFOShapeEditor* e)
    {
        std::string text;
        // Placeholders are skipped and the rest rounded to pixels, so editors of equal size give
        // equal text for equal points.
        for (const Merra::EnvelopePointView& h : e->handles)
            if (h.kind != Merra::EnvelopePointView::kPlaceholder)
                text += "(" + std::to_string(int(std::round(h.x))) + "," + std::to_string(int(std::round(h.y))) + ")";
        return text;
    }
    // Drags the last point's handle to a window row and releases it there.
    float dragLastPointToRow(Merra::CCustomLFOShapeEditor* e, double row)
    {
        const Merra::CPoint from = handleInWindow(e, e->handles.size() - 1);
        press(from);
        moveHeld(Merra::CPoint(from.x - 20, row));
        release(Merra::CPoint(from.x - 20, row));
        // Handle 0 stands for the start level, so the last handle is point 0 only while the shape
        // has a single point.
        return e->getEnvelope()->getPoint(0)->level;
    }
};

TEST_F(CustomLFOShapeEditors, ADragInOnePanelReachesTheSameShapeInTheOtherWhenItEnds)
{
    Merra::CCustomLFOShapeEditor* first = shapeEditor(0, 0);
    Merra::CCustomLFOShapeEditor* second = shapeEditor(1, 0);
    Merra::CCustomLFOShapeEditor* otherShape = shapeEditor(1, 1);
    ASSERT_TRUE(first && second && otherShape);
    editortest::paintOnce(*frame);
    EXPECT_EQ(first->getShapeIndex(), 0);
    EXPECT_EQ(otherShape->getShapeIndex(), 1);
    EXPECT_EQ(first->undoContext, nullptr) << "custom shapes record no undo steps";
    const std::string before = positions(second);
    // Both editors must start alike, or their equality after the release would prove nothing.
    ASSERT_EQ(positions(first), before);
    const std::string untouched = positions(otherShape);

    const Merra::CPoint from = handleInWindow(first, first->handles.size() - 1);
    press(from);
    moveHeld(Merra::CPoint(from.x - 60, from.y + 30));
    moveHeld(Merra::CPoint(from.x - 90, from.y + 40));
    // Painted while the button is still held, so that an early update of the other panel would
    // show here.
    editortest::paintOnce(*frame);
    EXPECT_NE(positions(first), before) << "the dragged editor follows the mouse";
    EXPECT_EQ(positions(second), before) << "the other panel waits for the end of the drag";
    release(Merra::CPoint(from.x - 90, from.y + 40));
    editortest::paintOnce(*frame);
    EXPECT_EQ(positions(second), positions(first));
    EXPECT_EQ(positions(otherShape), untouched) << "another shape's editor keeps its points";
}

// A fortieth is 0.025: targets 0.51 and 0.49 are 0.01 from the zero line at 0.5 and snap, while
// 0.53 and 0.47 are 0.03 away and keep their level.
TEST_F(CustomLFOShapeEditors, LevelsWithinAFortiethOfTheZeroLineSnapToIt)
{
    Merra::CCustomLFOShapeEditor* e = shapeEditor(0, 0);
    ASSERT_NE(e, nullptr);
    editortest::paintOnce(*frame);
    const struct {
        double target;
        bool snaps;
    } rows[] = {{0.51, true}, {0.49, true}, {0.53, false}, {0.47, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        // The previous round's drag changed the shape, so it goes back to its default. This
        // happens without a notification, so the editor is synced by hand before its handles are
        // used.
        core().getCustomLFOShape(0)->initDefaultShape();
        e->syncFromEnvelope();
        editortest::paintOnce(*frame);
        const Merra::CPoint from = handleInWindow(e, e->handles.size() - 1);
        // Rounded away from the zero line, so that a pixel's rounding cannot bring it nearer.
        const double exact = rowForLevel(e, from, row.target);
        // Rows grow downwards, so 0.53 takes the floor, which raises the level, and 0.47 the
        // ceiling, which lowers it.
        const double y = row.snaps ? std::round(exact) : (row.target > 0.5 ? std::floor(exact) : std::ceil(exact));
        const float level = dragLastPointToRow(e, y);
        if (row.snaps) {
            EXPECT_EQ(level, 0.5f);
        } else {
            EXPECT_NE(level, 0.5f);
            EXPECT_NEAR(level, row.target, 0.015);
        }
    }
}

TEST_F(CustomLFOShapeEditors, ResetEnvelopeGivesTheRisingRampEverywhereWithoutAnUndoStep)
{
    Merra::CCustomLFOShapeEditor* e = shapeEditor(0, 2);
    Merra::CCustomLFOShapeEditor* twin = shapeEditor(1, 2);
    ASSERT_TRUE(e && twin);
    CCustomLFOShape::envelope_t* shape = core().getCustomLFOShape(2);
    shape->clearPoints();
    shape->startLevel = 0.8f;
    // Times are lengths of segments, not positions: 0.3, 0.4 and 0.3 add up to the whole cycle of
    // 1. Index -1 appends, so the points keep this order.
    for (const auto& [time, level] : std::vector<std::pair<double, float>>{{0.3, 0.1f}, {0.4, 0.9f}, {0.3, 0.2f}}) {
        libFX::NPoint point;
        point.timeMs = time;
        point.level = level;
        shape->insertPoint(-1, point);
    }
    // The points are brought up to date before the table is rendered from them, and the editors
    // are told last, when both are ready.
    shape->updateAllPoints();
    shape->updateShapeTable();
    frame->notify(nullptr, Notify::CustomLFOShapeChanged);
    editortest::paintOnce(*frame);
    // The start level and three points make four handles. The count is asserted so that the later
    // drop to two shows that the reset arrived.
    ASSERT_EQ(twin->handles.size(), 4u);
    const int32_t steps = engine.undo().getStepCount();

    const Merra::CPoint at = inWindow(e, centreOf(e->getArea()));
    window.send(gui::RawInput::kButtonPress, int(at.x), int(at.y), 0, 3);
    // The release carries the button's mask because X reports the button state from just before
    // the event.
    window.send(gui::RawInput::kButtonRelease, int(at.x), int(at.y), gui::kXButton3Mask, 3);
    ASSERT_NE(e->getMenu()->getOpenContainer(), nullptr) << "the context menu opened";
    ASSERT_TRUE(chooseTitled(e->getMenu(), "Reset Envelope", e));
    e->getMenu()->closePopup();

    EXPECT_EQ(shape->startLevel, 0.0f);
    ASSERT_EQ(shape->getPoint(1), nullptr);
    ASSERT_NE(shape->getPoint(0), nullptr);
    EXPECT_EQ(shape->getPoint(0)->level, 1.0f);
    EXPECT_EQ(shape->getPoint(0)->timeMs, 1.0) << "the whole cycle";
    const float* table = shape->getShapeTable();
    // The table maps levels 0 to 1 onto -1 to 1, so the ramp starts at -1, crosses 0 at index 511,
    // which is half of 1022, and reaches 1 at index 1022.
    EXPECT_NEAR(table[0], -1.0f, 0.01f);
    EXPECT_NEAR(table[511], 0.0f, 0.01f);
    EXPECT_NEAR(table[1022], 1.0f, 0.01f);
    for (int32_t i = 1; i < 1023; ++i)
        ASSERT_GE(table[i], table[i - 1]) << i;
    EXPECT_EQ(engine.undo().getStepCount(), steps);
    editortest::paintOnce(*frame);
    EXPECT_EQ(twin->handles.size(), 2u) << "the other panel shows the ramp";
    EXPECT_EQ(positions(twin), positions(e));
}

TEST_F(CustomLFOShapeEditors, APresetLoadRebuildsTheHandlesOfEveryEditorOfTheShape)
{
    Merra::CCustomLFOShapeEditor* shown = shapeEditor(1, 1);
    Merra::CCustomLFOShapeEditor* hidden = shapeEditor(0, 1);
    ASSERT_TRUE(shown && hidden);
    // Puts the first panel on another tab, so that its editor of this shape is out of view when
    // the message comes.
    panels[0]->getTabs()->selectTab(0);
    editortest::paintOnce(*frame);
    // What a preset load does to the shape: new points in place of the old ones.
    CCustomLFOShape::envelope_t* shape = core().getCustomLFOShape(1);
    shape->clearPoints();
    for (const auto& [time, level] : std::vector<std::pair<double, float>>{{0.25, 1.0f}, {0.5, 0.0f}, {0.25, 0.5f}}) {
        libFX::NPoint point;
        point.timeMs = time;
        point.level = level;
        shape->insertPoint(-1, point);
    }
    shape->updateAllPoints();
    frame->notify(nullptr, Notify::PresetChanged);
    // No paint comes between the message and this check, so the message itself must rebuild the
    // handles. Pointers are compared, because a handle left on a cleared point could still look
    // right.
    for (Merra::CCustomLFOShapeEditor* e : {shown, hidden}) {
        ASSERT_EQ(e->handles.size(), 4u);
        EXPECT_EQ(e->handles.back().point, shape->getPoint(2)) << "the handles hold the new points";
    }
    // A drag in the editor that was hidden edits the new points.
    panels[0]->getTabs()->selectTab(2);
    editortest::paintOnce(*frame);
    // Handle 1 is point 0, which was set to level 1.0. Moving it straight down by 30 pixels lowers
    // the level.
    const Merra::CPoint from = handleInWindow(hidden, 1);
    press(from);
    moveHeld(Merra::CPoint(from.x, from.y + 30));
    release(Merra::CPoint(from.x, from.y + 30));
    EXPECT_LT(shape->getPoint(0)->level, 0.9f);
}

// Looks at the state before the drag, after one held move and after the release, with the second
// oscillator as the control.
TEST_F(CustomLFOShapeEditors, EachDragStepRendersTheTableRebuildsAnOscillatorReadingItAndTellsThePreviews)
{
    Merra::CCustomLFOShapeEditor* e = shapeEditor(0, 0);
    ASSERT_NE(e, nullptr);
    COscillator& reading = engine.oscillator(0);
    COscillator& plain = engine.oscillator(1);
    // Oscillator 1: spectral FM with "CUSTOM 1"; oscillator 2: spectral FM with a built-in shape.
    setPlain(core().getModuleParam(kParamKindOscillator, 0, 32), 1.0);
    setPlain(core().getModuleParam(kParamKindOscillator, 0, 33), 9.0);
    setPlain(core().getModuleParam(kParamKindOscillator, 1, 32), 1.0);
    setPlain(core().getModuleParam(kParamKindOscillator, 1, 33), 2.0);
    editortest::paintOnce(*frame);
    const CCustomLFOShape::envelope_t* shape = core().getCustomLFOShape(0);
    // Copied, because the pointer leads to the live table, which the drag renders again.
    const std::vector<float> before(shape->getShapeTable(), shape->getShapeTable() + 1024);
    // The flags and the message log are cleared after the setup, so that what they hold later
    // comes from the drag.
    reading.tablesDirty = 0;
    plain.tablesDirty = 0;
    editor.notified.clear();

    const Merra::CPoint from = handleInWindow(e, e->handles.size() - 1);
    press(from);
    moveHeld(Merra::CPoint(from.x - 50, from.y + 40));
    const std::vector<float> during(shape->getShapeTable(), shape->getShapeTable() + 1024);
    EXPECT_NE(during, before) << "the table follows the drag before it ends";
    EXPECT_EQ(reading.tablesDirty, 1) << "the oscillator reading the shape rebuilds its tables";
    EXPECT_EQ(plain.tablesDirty, 0);
    const auto performEdits = [this] {
        return std::count(editor.notified.begin(), editor.notified.end(), std::string(Notify::CustomLFOPerformEdit));
    };
    const auto shapeChanges = [this] {
        return std::count(editor.notified.begin(), editor.notified.end(), std::string(Notify::CustomLFOShapeChanged));
    };
    // A lower bound is enough for the running edits, but the message that ends the edit must still
    // be absent here.
    EXPECT_GE(performEdits(), 1);
    EXPECT_EQ(shapeChanges(), 0);
    release(Merra::CPoint(from.x - 50, from.y + 40));
    EXPECT_EQ(shapeChanges(), 1) << "the end of the edit";
}

}  // namespace
