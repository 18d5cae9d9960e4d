// The envelope display's menu actions and point undo on a real core: "Flip Envelope", "Reverse"
// and "Reset Envelope" from the context menu, one named step per edit by owner kind, none for an
// unchanged edit, undo and redo of the points (also through a spill file), and steps or captures
// that name another envelope than their kind and index refused.
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/presets/CUndoManager.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

namespace envelopedisplayundotest {

namespace {

using Merra::CNPointEnvelopeDisplay;
using Merra::CRect;

// A copy of a point's values. Tests compare these and not NPoint pointers, because undo and redo
// may replace the points themselves. The default curve lets a test leave out the third value.
struct PointValues {
    double time;
    float level;
    float curve = 0.0f;
};

// Writes straight to the envelope, past the undo handling, so filling records no step. The display
// is not told either: a test that fills after SetUp has to call syncFromEnvelope() or
// setEnvelope() before it uses the display.
void fillEnvelopeForUndo(libFX::CNPointEnvelope& envelope, float startLevel, const std::vector<PointValues>& points)
{
    envelope.clearPoints();
    envelope.startLevel = startLevel;
    // With an empty point list this is the only update after the start level has changed.
    envelope.updateAllPoints();
    for (const PointValues& p : points) {
        libFX::NPoint point;
        point.timeMs = p.time;
        point.level = p.level;
        point.curve = p.curve;
        envelope.insertPoint(-1, point);
    }
}

// Runs until getPoint() returns null past the last point, so it needs no count and gives an empty
// vector for an empty envelope.
std::vector<PointValues> pointsOf(libFX::CNPointEnvelope& envelope)
{
    std::vector<PointValues> out;
    for (int32_t i = 0; const libFX::NPoint* p = envelope.getPoint(i); ++i)
        out.push_back({p->timeMs, p->level, p->curve});
    return out;
}

class EnvelopeDisplayUndo : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears whatever is on the undo list after the engine is built, so that the first edit of
        // a test is step 0.
        engine.undo().clear();
        modEnvelope = &engine.core().getModEnvelope(0)->getEnvelope();
        fillEnvelopeForUndo(*modEnvelope, 0.0f, {{300, 0.2f}, {200, 1.0f, 3.0f}});
        display = new CNPointEnvelopeDisplay(CRect(0, 0, 200, 100), nullptr, modEnvelope, nullptr, false);
        display->undoContext = &engine.core();
        // Kind and index must name the envelope the display edits: 10 with 0 is mod envelope 0. A
        // capture for a pair that names another envelope is refused, and the edit would then leave
        // no step.
        display->undoKind = 10;
        display->undoIndex = 0;
    }
    // No frame holds this display, so the test gives up its own reference. This happens before the
    // engine member is destroyed, while the envelope and the undo context are still alive.
    void TearDown() override { display->forget(); }

    // The name starts as null and a null comes back as an empty string, since building a
    // std::string from null is undefined. A missing step then shows up as a failed comparison.
    std::string stepName(int32_t index)
    {
        const char* name = nullptr;
        engine.undo().getStepName(index, &name);
        return name ? name : "";
    }
    // Chooses a context-menu entry as the menu reports it.
    void choose(const char* title)
    {
        Merra::CCustomOptionMenu* menu = display->getMenu();
        // The display hands out its own menu, so entries from an earlier call are removed first;
        // otherwise they would pile up, and the search would meet an old one.
        menu->removeAllEntries();
        display->prepareContextMenu(Merra::CPoint(150, 50), menu);
        for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
            Merra::CMenuItem* item = menu->getEntry(i);
            // Entries without a title are passed over, because strcmp() must not be given null.
            if (item && item->getTitle() && std::strcmp(item->getTitle(), title) == 0) {
                display->onMenuResult(item);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << title;
    }
    CUndoHandler& handler() { return *engine.core().getUndoHandler(); }

    enginetest::EngineTestHarness engine;
    libFX::CNPointEnvelope* modEnvelope = nullptr;
    CNPointEnvelopeDisplay* display = nullptr;
};

TEST_F(EnvelopeDisplayUndo, TheMenuAddsItsThreeEntriesAfterASeparatorWithTheirTags)
{
    Merra::CCustomOptionMenu* menu = display->getMenu();
    menu->removeAllEntries();
    display->prepareContextMenu(Merra::CPoint(150, 50), menu);
    ASSERT_EQ(menu->getNbEntries(), 5);
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "Delete Point");
    EXPECT_TRUE(menu->getEntry(1)->isSeparator());
    const struct {
        const char* title;
        int32_t tag;
    } expected[] = {{"Flip Envelope", 0x464C4950}, {"Reverse", 0x52455653}, {"Reset Envelope", 0x52455354}};
    // The three actions start at entry 2, behind "Delete Point" and the separator. choose() goes
    // by title alone, so the tags are checked here.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(menu->getEntry(2 + i)->getTitle(), expected[i].title);
        EXPECT_EQ(menu->getEntry(2 + i)->getTag(), expected[i].tag);
    }
}

// A flipped level is 1 minus the old one: start 0 becomes 1, 0.2 becomes 0.8 and 1 becomes 0.
// Times and curves are left alone.
TEST_F(EnvelopeDisplayUndo, FlipMirrorsEveryLevelInTheRangeAsOneStepThatUndoAndRedoPutBack)
{
    choose("Flip Envelope");
    EXPECT_FLOAT_EQ(modEnvelope->startLevel, 1.0f);
    const std::vector<PointValues> flipped = pointsOf(*modEnvelope);
    ASSERT_EQ(flipped.size(), 2u);
    EXPECT_NEAR(flipped[0].level, 0.8f, 1e-6f);
    EXPECT_NEAR(flipped[1].level, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(flipped[1].curve, 3.0f) << "curves stay";
    ASSERT_EQ(engine.undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "Edit Mod.Envelope points");
    EXPECT_FALSE(display->hasPendingUndo());
    // One handle for the start level and one for each of the two points.
    ASSERT_EQ(display->handles.size(), 3u) << "handles follow at once";

    // Counted after the flip, so the difference below is the message sent by the undo alone.
    const int32_t before = testsupport::coreMessages(engine.core()).count(Notify::PresetChanged);
    // undoToStep(0) takes back step 0 itself, not just the steps after it; applyStep(0) below
    // performs it again.
    engine.undo().undoToStep(0);
    EXPECT_FLOAT_EQ(modEnvelope->startLevel, 0.0f);
    std::vector<PointValues> back = pointsOf(*modEnvelope);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_FLOAT_EQ(back[0].level, 0.2f);
    EXPECT_DOUBLE_EQ(back[0].time, 300.0);
    EXPECT_FLOAT_EQ(back[1].level, 1.0f);
    EXPECT_DOUBLE_EQ(back[1].time, 200.0);
    EXPECT_EQ(testsupport::coreMessages(engine.core()).count(Notify::PresetChanged), before + 1);
    engine.undo().applyStep(0);
    EXPECT_FLOAT_EQ(modEnvelope->startLevel, 1.0f);
    EXPECT_NEAR(pointsOf(*modEnvelope)[0].level, 0.8f, 1e-6f);
}

TEST_F(EnvelopeDisplayUndo, ADoubleClickInsertIsOneStepAndAClickAfterItsUndoMeetsTheRestoredPoints)
{
    display->setEditable(true);
    display->syncFromEnvelope();
    const std::vector<PointValues> before = pointsOf(*modEnvelope);
    const CRect& area = display->getArea();
    // A fifth of the way across and at half height. The double click goes straight to the display,
    // as there is no frame to pass it on.
    Merra::CPoint at(area.left + area.getWidth() * 0.2, area.top + area.getHeight() * 0.5);
    display->onMouseDown(at, Merra::CButtonState(Merra::kLButton | Merra::kDoubleClick));
    display->onMouseUp(at, Merra::CButtonState(0));
    ASSERT_EQ(pointsOf(*modEnvelope).size(), before.size() + 1);
    ASSERT_EQ(engine.undo().getStepCount(), 1) << "the inserted point is one step";
    EXPECT_EQ(stepName(0), "Edit Mod.Envelope points");
    EXPECT_FALSE(display->hasPendingUndo());
    // Taken before the undo, because the redo at the end is compared with exactly these values.
    const std::vector<PointValues> inserted = pointsOf(*modEnvelope);

    engine.undo().undoToStep(0);
    ASSERT_EQ(pointsOf(*modEnvelope).size(), before.size());
    // No paint in between: the next press finds the handles of the points there are now.
    Merra::CPoint empty(area.right - 1, area.top + 1);
    display->onMouseDown(empty, Merra::CButtonState(Merra::kLButton));
    display->onMouseUp(empty, Merra::CButtonState(0));
    EXPECT_EQ(display->handles.size(), before.size() + 1) << "the start handle and one per point";
    // Handles point at the envelope's points, and undo may have replaced those. Each pointer has
    // to match a point the envelope holds now; the start handle has none and is skipped. Without a
    // refresh on the press, a handle could lead to freed memory.
    for (const auto& handle : display->handles) {
        if (!handle.point)
            continue;
        bool current = false;
        for (int32_t i = 0; const libFX::NPoint* p = modEnvelope->getPoint(i); ++i)
            current = current || p == handle.point;
        EXPECT_TRUE(current) << "a handle of a point that is gone";
    }
    // The click on the empty corner must not have cost the undone step: it can still be performed
    // again.
    engine.undo().applyStep(0);
    const std::vector<PointValues> redone = pointsOf(*modEnvelope);
    ASSERT_EQ(redone.size(), inserted.size());
    for (size_t i = 0; i < redone.size(); ++i) {
        EXPECT_DOUBLE_EQ(redone[i].time, inserted[i].time) << i;
        EXPECT_FLOAT_EQ(redone[i].level, inserted[i].level) << i;
    }
}

// Reversing swaps the two ends of a segment and negates its curve, so the curve keeps its shape
// when read backwards. With one point, start 0.3 and end 0.9 trade places and curve 2 becomes -2.
TEST_F(EnvelopeDisplayUndo, ReverseTurnsEachSegmentRoundAndAnEmptyEnvelopeGetsOnePointAtItsStartLevel)
{
    fillEnvelopeForUndo(*modEnvelope, 0.3f, {{400, 0.9f, 2.0f}});
    display->syncFromEnvelope();
    choose("Reverse");
    EXPECT_FLOAT_EQ(modEnvelope->startLevel, 0.9f);
    std::vector<PointValues> one = pointsOf(*modEnvelope);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0].time, 400.0);
    EXPECT_FLOAT_EQ(one[0].level, 0.3f);
    EXPECT_FLOAT_EQ(one[0].curve, -2.0f);

    // Three points: every segment keeps its length and runs the other way.
    fillEnvelopeForUndo(*modEnvelope, 0.1f, {{100, 0.5f, 1.0f}, {200, 0.7f, -2.0f}, {300, 0.2f, 4.0f}});
    display->syncFromEnvelope();
    choose("Reverse");
    EXPECT_FLOAT_EQ(modEnvelope->startLevel, 0.2f);
    std::vector<PointValues> three = pointsOf(*modEnvelope);
    ASSERT_EQ(three.size(), 3u);
    // The old last segment ran from 0.7 to 0.2 in 300 ms with curve 4; it is now the first, from
    // 0.2 to 0.7 in 300 ms with curve -4. The old start level 0.1 ends up in the last point, and
    // the total stays 600 ms.
    const PointValues expected[] = {{300, 0.7f, -4.0f}, {200, 0.5f, 2.0f}, {100, 0.1f, -1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(three[i].time, expected[i].time) << i;
        EXPECT_FLOAT_EQ(three[i].level, expected[i].level) << i;
        EXPECT_FLOAT_EQ(three[i].curve, expected[i].curve) << i;
    }

    // With no segment to turn round, the start level stays and a point of length 0 is added at the
    // same level.
    fillEnvelopeForUndo(*modEnvelope, 0.4f, {});
    display->syncFromEnvelope();
    choose("Reverse");
    EXPECT_FLOAT_EQ(modEnvelope->startLevel, 0.4f);
    std::vector<PointValues> none = pointsOf(*modEnvelope);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_DOUBLE_EQ(none[0].time, 0.0);
    EXPECT_FLOAT_EQ(none[0].level, 0.4f);
    EXPECT_FLOAT_EQ(none[0].curve, 0.0f);
    // One step for each of the three reversals; the fills in between add none.
    EXPECT_EQ(engine.undo().getStepCount(), 3);
}

// A reset gives a fall from level 1 to 0 in one segment, 250 ms long or as long as maxTime if that
// is shorter.
TEST_F(EnvelopeDisplayUndo, ResetLeavesOnePointAtTwoHundredFiftyMillisecondsOrTheMaximumTime)
{
    choose("Reset Envelope");
    EXPECT_FLOAT_EQ(modEnvelope->startLevel, 1.0f);
    std::vector<PointValues> points = pointsOf(*modEnvelope);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].time, 250.0);
    EXPECT_FLOAT_EQ(points[0].level, 0.0f);
    EXPECT_FLOAT_EQ(points[0].curve, 0.0f);
    EXPECT_EQ(engine.undo().getStepCount(), 1);
    choose("Reset Envelope");
    EXPECT_EQ(engine.undo().getStepCount(), 1) << "a reset of a reset envelope changes nothing";

    const float keptMax = modEnvelope->maxTime;
    // With a maximum of 100 ms the segment becomes 100 and no longer equals the 250 ms from
    // before, so this reset does count as a change and adds the second step.
    modEnvelope->maxTime = 100.0f;
    choose("Reset Envelope");
    points = pointsOf(*modEnvelope);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].time, 100.0);
    modEnvelope->maxTime = keptMax;
    EXPECT_EQ(engine.undo().getStepCount(), 2);
}

TEST_F(EnvelopeDisplayUndo, StepsAreNamedByOwnerKindAndAnUnchangedEditRecordsNone)
{
    // beginEdit() captures the points and endEdit() compares them with the present ones; when they
    // are equal the capture is dropped without a step.
    display->beginEdit();
    EXPECT_TRUE(display->hasPendingUndo());
    display->endEdit();
    EXPECT_EQ(engine.undo().getStepCount(), 0);

    struct Owner {
        int32_t kind;
        libFX::CNPointEnvelope* envelope;
        const char* name;
    };
    // The display's undoIndex stays 0 throughout, so each row names the first envelope of its
    // kind. Kind and envelope have to be changed together, or the capture would be refused and no
    // step would appear.
    const Owner owners[] = {
        {10, modEnvelope, "Edit Mod.Envelope points"},
        {18, &engine.oscillator(0).granularEnvelope->envelope, "Edit Granular Envelope points"},
        {9, &engine.core().getPitchModule(0)->getEnvelope(), "Edit Pitch-Envelope points"},
    };
    for (const Owner& owner : owners) {
        // Cleared for each owner, so stepName(0) is the step of this row and not of the one
        // before.
        engine.undo().clear();
        fillEnvelopeForUndo(*owner.envelope, 0.0f, {{300, 0.2f}});
        display->setEnvelope(owner.envelope);
        display->undoKind = owner.kind;
        choose("Flip Envelope");
        ASSERT_EQ(engine.undo().getStepCount(), 1) << owner.kind;
        EXPECT_EQ(stepName(0), owner.name);
    }

    // Without an undo context edits still happen, with no step.
    engine.undo().clear();
    display->undoContext = nullptr;
    choose("Flip Envelope");
    EXPECT_EQ(engine.undo().getStepCount(), 0);
}

// Goes to the undo handler directly: capture before the change, envelopePointsEdited() after it.
// The resulting step has to restore both the points before and the points after from the file.
TEST_F(EnvelopeDisplayUndo, AStepOfManyPointsIsUndoneAndRedoneFromItsSpillFile)
{
    ASSERT_FALSE(engine.undo().getTempFolder().empty()) << "steps stay in memory without the spill folder";
    std::vector<PointValues> many;
    // Time, level and curve repeat after 7, 100 and 5 points, so a record that is shifted by one
    // place shows. Point 1234 gets 3 ms, level 0.34 and curve 2; its level is changed to 0.99
    // below.
    for (int32_t i = 0; i < 2300; ++i)
        many.push_back({double(1 + i % 7), float(i % 100) / 100.0f, float(i % 5) - 2.0f});
    fillEnvelopeForUndo(*modEnvelope, 0.25f, many);
    EnvelopePointsCapture* capture = handler().captureEnvelopePoints(10, 0, modEnvelope);
    ASSERT_NE(capture, nullptr);
    modEnvelope->getPoint(1234)->level = 0.99f;
    modEnvelope->startLevel = 0.75f;
    modEnvelope->updateAllPoints();
    undo_step_t* step = handler().envelopePointsEdited(capture);
    ASSERT_NE(step, nullptr);
    // Makes sure the step really went to the file; a step kept in memory would pass the checks
    // below without testing it.
    EXPECT_TRUE(step->spilled);

    engine.undo().undoToStep(0);
    EXPECT_FLOAT_EQ(modEnvelope->startLevel, 0.25f);
    std::vector<PointValues> back = pointsOf(*modEnvelope);
    ASSERT_EQ(back.size(), many.size());
    EXPECT_FLOAT_EQ(back[1234].level, many[1234].level);
    // The last of the 2300 points shows that the data was read back to its end.
    EXPECT_FLOAT_EQ(back[2299].curve, many[2299].curve);
    EXPECT_DOUBLE_EQ(back[2299].time, many[2299].time);
    engine.undo().applyStep(0);
    EXPECT_FLOAT_EQ(modEnvelope->startLevel, 0.75f);
    EXPECT_FLOAT_EQ(modEnvelope->getPoint(1234)->level, 0.99f);
}

TEST_F(EnvelopeDisplayUndo, OnlyTheEnvelopeAKindAndIndexNameIsCapturedOrWritten)
{
    libFX::CNPointEnvelope& pitch = engine.core().getPitchModule(0)->getEnvelope();
    libFX::CNPointEnvelope& otherModEnvelope = engine.core().getModEnvelope(1)->getEnvelope();
    // Refused in turn: an envelope that belongs to another kind, an index with no envelope behind
    // it, and a null envelope. A null capture, which is what such a refusal returns, gives no step
    // either.
    EXPECT_EQ(handler().captureEnvelopePoints(10, 0, &pitch), nullptr);
    EXPECT_EQ(handler().captureEnvelopePoints(10, 99, modEnvelope), nullptr);
    EXPECT_EQ(handler().captureEnvelopePoints(10, 0, nullptr), nullptr);
    EXPECT_EQ(handler().envelopePointsEdited(nullptr), nullptr);

    // A recorded step whose pointer no longer names mod envelope 0 changes nothing: the
    // payload's pointer follows the owner kind and index.
    fillEnvelopeForUndo(otherModEnvelope, 0.5f, {{10, 0.5f}});
    libFX::CNPointEnvelope standalone;
    fillEnvelopeForUndo(standalone, 0.5f, {{10, 0.5f}});
    constexpr size_t kPointerOffset = 8;
    // One pointer leads to a real envelope of the core under another index, the other to an
    // envelope the core does not own. Neither may be written to.
    for (libFX::CNPointEnvelope* altered : {&otherModEnvelope, &standalone}) {
        EnvelopePointsCapture* capture = handler().captureEnvelopePoints(10, 0, modEnvelope);
        ASSERT_NE(capture, nullptr);
        // The step is recorded only if something changed. As the undo is refused, the start level
        // keeps the change: 0.125 after the first pass and 0.25 after the second.
        modEnvelope->startLevel += 0.125f;
        modEnvelope->updateAllPoints();
        undo_step_t* step = handler().envelopePointsEdited(capture);
        ASSERT_NE(step, nullptr);
        // The payload must be long enough to hold the pointer before it is overwritten; only those
        // bytes are changed, the rest of the step stays as recorded.
        ASSERT_GE(step->size, int32_t(kPointerOffset + sizeof(altered)));
        std::memcpy(step->data + kPointerOffset, &altered, sizeof(altered));
        // Read after the edit: the refused undo has to leave this value and not go back to the one
        // before it.
        const float startLevel = modEnvelope->startLevel;
        const int32_t messages = testsupport::coreMessages(engine.core()).count(Notify::PresetChanged);
        engine.undo().undoToStep(engine.undo().getCurrentIndex());
        EXPECT_FLOAT_EQ(modEnvelope->startLevel, startLevel);
        EXPECT_FLOAT_EQ(altered->startLevel, 0.5f);
        ASSERT_EQ(altered->numPoints, 1);
        EXPECT_DOUBLE_EQ(altered->getPoint(0)->timeMs, 10.0);
        // A refused step sends no message either, whereas an undo that takes effect sends one
        // PresetChanged.
        EXPECT_EQ(testsupport::coreMessages(engine.core()).count(Notify::PresetChanged), messages);
        // Removes the altered step before the next pass, and before `standalone`, whose address it
        // may hold, goes out of scope.
        engine.undo().clear();
    }
}

}  // namespace

}  // namespace envelopedisplayundotest
