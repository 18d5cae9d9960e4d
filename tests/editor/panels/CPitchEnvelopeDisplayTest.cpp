// The pitch-envelope editor on a real core: centre snapping of dragged points, the snap grid of
// each SYNC setting and the host tempo, the flip mirroring the drawn curve (on pixels), the
// newest voice's flip modulation, the play markers of held notes, the centring middle click and
// the centred "Reset Envelope" as undo steps.
#include "source/editor/panels/CPitchEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/CoreProcessTestSupport.h"
#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "libFX/CNPointEnvelope.h"
#include "modmatrix/ModMatrixPageFixtures.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"
#include "support/engine/MidiRecords.h"

namespace pitchenvdisplaytest {

// Each test starts from pitch module 0 with a known envelope, flip and sync at 0 and an empty undo
// list. The raw pointers are borrowed: module and envelope belong to the core's side, and the
// display is handed to the frame.
class PitchEnvelopeDisplay : public mmxpagetest::MatrixPage {
public:
    // The view starts at 0,0 and has the size of the canvas made in drawn(), so view coordinates
    // can be used directly as pixel positions.
    const Merra::CRect kRect{0, 0, 400, 210};

    void SetUp() override
    {
        MatrixPage::SetUp();
        engine.undo().clear();
        module = core().getPitchModule(0);
        ASSERT_NE(module, nullptr);
        envelope = &module->getEnvelope();
        // Shaped before the display is built, so the display starts with these points. In its
        // handles array, entry 0 is the start level, and entries 1 and 2 are the envelope's points
        // 0 and 1.
        shape(1.0f, {{300.0, 1.0f}, {400.0, 0.5f}});
        flip = parameter(CPitchModule::kFlip);
        sync = parameter(CPitchModule::kEnvSync);
        setPlain(flip, 0.0);
        setPlain(sync, 0.0);
        display = new Merra::CPitchEnvelopeDisplay(kRect, frame.get(), &core(), 0);
        frame->addView(display);
    }
    void TearDown() override
    {
        // The pitch module's targets hold one value for all its voices.
        if (mod_target_t* target = display->getFlipTarget()) {
            // Some tests write amounts straight into this slot. They are cleared before the base
            // teardown because the target is reached through the display, which must still exist.
            // The offsets array may be absent, hence its own check.
            target->values[0] = 0.0f;
            if (target->offsets)
                target->offsets[0] = 0.0f;
        }
        MatrixPage::TearDown();
    }

    // Replaces the whole envelope with the given start level and points, listed in time order so
    // that the first pair becomes point 0. It writes to the envelope directly and records no undo
    // step. A display that already exists must be told with syncFromEnvelope, as the flip tests
    // do.
    void shape(float start, const std::vector<std::pair<double, float>>& points)
    {
        envelope->clearPoints();
        envelope->startLevel = start;
        envelope->updateAllPoints();
        for (const auto& [time, level] : points) {
            libFX::NPoint point;
            point.timeMs = time;
            point.level = level;
            envelope->insertPoint(-1, point);
        }
        envelope->updateAllPoints();
    }
    CQuorvelParam* parameter(int32_t number) { return core().getModuleParam(kParamKindPitch, 0, number); }
    // Takes a plain value and converts it through the parameter's own range before writing it.
    static void setPlain(CQuorvelParam* p, double plain) { p->setNormalized(p->toNormalized(plain), 2); }
    // Paints the display on a fresh black canvas, so each pixel read later comes from this one
    // drawing. Drawing also brings the display's flip amount and play positions up to date, which
    // is why some tests call it and drop the returned canvas.
    std::unique_ptr<displaytest::Canvas> drawn()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 400, 210);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        canvas->context()->setClipRect(kRect);
        display->draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    // Adds up the differences of red, green and blue, from 0 for equal colours to 765 for black
    // against white. Alpha is ignored.
    static int distance(const Merra::CColor& a, const Merra::CColor& b)
    {
        return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
    }
    // Whether a pixel of the colour lies within a row of y in column x.
    static bool colourNear(const displaytest::Canvas& canvas, double x, double y, const Merra::CColor& colour)
    {
        // The row is cut to a whole number first, so y = 104.5 looks at rows 103, 104 and 105. The
        // limit of 60 accepts a curve pixel that is slightly blended with its surroundings.
        for (int dy = -1; dy <= 1; ++dy)
            if (distance(canvas.at(int(x), int(y) + dy), colour) < 60)
                return true;
        return false;
    }
    std::string firstStepName()
    {
        // Stays null if there is no step to name. The empty string returned then makes the
        // comparison fail instead of building a string from null.
        const char* name = nullptr;
        engine.undo().getStepName(0, &name);
        return name ? name : "";
    }
    // Sends a note-on with velocity 110 and no note-off, so the voice is still held in the blocks
    // processed afterwards.
    void holdNote(uint8_t key = 60)
    {
        Ostra::MidiList notes({enginetest::midi(0, 0x90, key, 110)});
        core().processMidi(notes);
    }

    CPitchModule* module = nullptr;
    libFX::CNPointEnvelope* envelope = nullptr;
    CQuorvelParam* flip = nullptr;
    CQuorvelParam* sync = nullptr;
    Merra::CPitchEnvelopeDisplay* display = nullptr;
    enginetest::HostBlocks blocks{512};
};

TEST_F(PitchEnvelopeDisplay, ADraggedPointSnapsToTheCentreRowAsOneNamedUndoStep)
{
    editortest::paintOnce(*frame);
    const Merra::CRect& a = display->getArea();
    Merra::CPoint at;
    // Handle 0 is the start level, so handle 1 is the envelope's point 0, the one checked after
    // the drag.
    display->handles[1].handleRect.getCenter(at);
    // Two pixels off the centre row: within the snap width.
    Merra::CPoint moved(at.x + 10, std::floor(a.top + a.getHeight() * 0.5) + 2);
    const Merra::CButtonState left(Merra::kLButton);
    EXPECT_EQ(display->onMouseDown(at, left), Merra::kMouseEventHandled);
    display->onMouseMoved(moved, left);
    display->onMouseUp(moved, left);
    EXPECT_FLOAT_EQ(envelope->getPoint(0)->level, 0.5f);
    ASSERT_EQ(engine.undo().getStepCount(), 1);
    EXPECT_EQ(firstStepName(), "Edit Pitch-Envelope points");
    // Going back to step 0 undoes the whole drag, so the level returns to the 1.0 set by the
    // fixture and not to some value on the way.
    engine.undo().undoToStep(0);
    EXPECT_FLOAT_EQ(envelope->getPoint(0)->level, 1.0f);
}

TEST_F(PitchEnvelopeDisplay, TheSyncSettingAndTheHostTempoSetTheSnapGrid)
{
    ASSERT_FLOAT_EQ(display->getTempo(), 120.0f);
    Merra::EnvelopePointView* first = &display->handles[1];
    ASSERT_NE(first->point, nullptr);
    const struct {
        double plain;
        int32_t mode;
        double snapped;
    } cases[] = {
        {0.0, 0, 85.0},               // no snapping
        {1.0, 1, 62.5},               // 7500 / 120 ms
        {2.0, 2, 62.5 * 1.33333333},  // the triplet grid
    };
    for (const auto& c : cases) {
        setPlain(sync, c.plain);
        display->updateFromParameter(sync);
        EXPECT_EQ(display->syncMode, c.mode) << c.plain;
        // The time lies between grid lines in both snapping modes. On the 62.5 ms grid it is 22.5
        // away from 62.5 and 40 from 125, so it goes down to 62.5. On the triplet grid the nearest
        // line is 83.33.
        double time = 85.0;
        // constrainTime changes the passed variable in place, so time must be set again for every
        // case.
        display->constrainTime(first, time);
        EXPECT_NEAR(time, c.snapped, 1e-6) << c.plain;
    }
    // The sync parameter really is at 0 now, but the update names the flip. The display therefore
    // keeps mode 2 from the last case until it is told about sync itself.
    setPlain(sync, 0.0);
    display->updateFromParameter(flip);
    EXPECT_EQ(display->syncMode, 2) << "another parameter leaves the snap mode alone";

    // At 90 BPM the grid unit is 7500 / 90 ms, reached through the core's notification.
    setPlain(sync, 1.0);
    display->updateFromParameter(sync);
    // The tempo reaches the core with a processed block. The display keeps its own copy, which is
    // renewed by the notification that follows.
    blocks.process(core(), 64, 90.0f);
    ASSERT_FLOAT_EQ(core().getTempo(), 90.0f);
    display->notify(&core(), Notify::HostTempoChanged);
    EXPECT_FLOAT_EQ(display->getTempo(), 90.0f);
    // With a unit of 83.33 ms, 100 lies 16.67 above the first line and 66.67 below the second, so
    // it snaps down to the first.
    double time = 100.0;
    display->constrainTime(first, time);
    EXPECT_NEAR(time, 7500.0 / 90.0, 1e-6);
}

TEST_F(PitchEnvelopeDisplay, TheFlipMirrorsTheDrawnCurveAboutTheCentreLine)
{
    // A flat curve at the top: start and both points at full level.
    shape(1.0f, {{300.0, 1.0f}, {400.0, 1.0f}});
    // shape() went past the display, so the handle positions read below would still be those of
    // the old points without this call.
    display->syncFromEnvelope();
    auto straight = drawn();
    const Merra::CRect& a = display->getArea();
    // Halfway between the two points the flat curve is drawn without a handle on top of it. Handle
    // positions are relative to the area, so its left and top edges are added.
    const double x = a.left + (display->handles[1].x + display->handles[2].x) / 2.0;
    const double top = a.top + display->handles[1].y;
    // The mirrored row lies as far above the bottom as the curve lies below the top. In an area
    // 200 high with the curve at 10, it would be row 190 and the centre row 100.
    const double bottom = a.top + (a.getHeight() - display->handles[1].y);
    const double centre = a.top + a.getHeight() / 2.0;
    // The curve's colour is taken from the unflipped drawing, so the test does not depend on a
    // particular colour value.
    const Merra::CColor curve = straight->at(int(x), int(top));
    ASSERT_GT(curve.red + curve.green + curve.blue, 60) << "the curve is drawn at the top";
    EXPECT_FALSE(colourNear(*straight, x, bottom, curve));

    const struct {
        double flip;
        // A flip of f moves full level to 1 - f: 0.5 puts the flat curve on the centre line, and
        // 1.0 on the bottom row.
        double row;
    } cases[] = {{0.5, centre}, {1.0, bottom}};
    for (const auto& c : cases) {
        setPlain(flip, c.flip);
        auto canvas = drawn();
        EXPECT_FLOAT_EQ(display->getFlipAmount(), float(c.flip));
        EXPECT_TRUE(colourNear(*canvas, x, c.row, curve)) << c.flip;
        EXPECT_FALSE(colourNear(*canvas, x, top, curve)) << c.flip;
    }
    EXPECT_FLOAT_EQ(envelope->getPoint(0)->level, 1.0f) << "only the drawing mirrors";
}

TEST_F(PitchEnvelopeDisplay, TheDrawnFlipFollowsItsModulationWhileANoteIsHeld)
{
    mod_target_t* target = display->getFlipTarget();
    ASSERT_NE(target, nullptr);
    ASSERT_FALSE(target->perVoice) << "one value for all the module's voices";
    setPlain(flip, 0.2);
    holdNote(60);
    // The block runs before the amounts are written, and none runs inside the loop, so the values
    // set by hand are still there when the curve is drawn.
    blocks.process(core(), 512);
    // The amounts as the matrix writes them for the held voice.
    const struct {
        float scaled;
        float additive;
        // A positive amount covers part of the way to 1: 0.2 + 0.8 * 0.5 = 0.6. A negative one
        // covers part of the way to 0: 0.2 - 0.2 * 0.5 = 0.1. The additive 2.0 would give 2.2 and
        // is held at 1.
        float drawn;
    } cases[] = {
        {0.5f, 0.0f, 0.2f + 0.8f * 0.5f},  // up: towards 1
        {-0.5f, 0.0f, 0.1f},               // down: towards 0
        {0.0f, 2.0f, 1.0f},                // clamped
    };
    for (const auto& c : cases) {
        target->values[0] = c.scaled;
        // A target without offsets cannot take an additive amount, so a row that needs one is
        // skipped.
        if (target->offsets)
            target->offsets[0] = c.additive;
        else if (c.additive != 0.0f)
            continue;
        drawn();
        EXPECT_NEAR(display->getFlipAmount(), c.drawn, 1e-5) << c.scaled << " " << c.additive;
    }
    EXPECT_NEAR(flip->getNormalized(), 0.2, 1e-6) << "the parameter stays";
}

TEST_F(PitchEnvelopeDisplay, AMatrixRouteToTheFlipMovesTheDrawnCurveWhileANoteIsHeld)
{
    mod_target_t* target = display->getFlipTarget();
    ASSERT_NE(target, nullptr);
    shape(1.0f, {{300.0, 1.0f}, {400.0, 1.0f}});
    display->syncFromEnvelope();
    setPlain(flip, 0.2);
    // Routes velocity to the flip by the target's own name, so here the matrix supplies the amount
    // that the test before this one wrote by hand.
    setSlots({{0, "MMX_MIDI_VELO", target->name}});
    matrix().setSlotStrength(0, 1.0f);

    auto unrouted = drawn();
    EXPECT_NEAR(display->getFlipAmount(), 0.2f, 1e-5) << "no note, no modulation";
    const Merra::CRect& a = display->getArea();
    const double x = a.left + (display->handles[1].x + display->handles[2].x) / 2.0;
    const double top = display->handles[1].y;
    // Gives the row of a full-level curve for a flip amount: 0 is the curve's own row and 1 its
    // mirror row. With a height of 200 and top at 10, an amount of 0.2 gives 10 + 180 * 0.2 = 46.
    // Unlike in the mirror test, top is relative to the area here.
    const auto rowOf = [&](float amount) { return a.top + top + (a.getHeight() - 2.0 * top) * amount; };
    const Merra::CColor curve = unrouted->at(int(x), int(rowOf(0.2f)));
    ASSERT_GT(curve.red + curve.green + curve.blue, 60) << "the curve is drawn at the flip of 0.2";

    holdNote(60);
    for (int i = 0; i < 4; ++i)
        blocks.process(core(), 512);
    auto routed = drawn();
    // The exact amount is read back and only its range is asserted. The same value then tells
    // where the curve must be found on the canvas.
    const float amount = display->getFlipAmount();
    EXPECT_GT(amount, 0.5f) << "velocity 110 pushes the flip towards 1";
    EXPECT_LE(amount, 1.0f);
    EXPECT_TRUE(colourNear(*routed, x, rowOf(amount), curve)) << amount;
    EXPECT_FALSE(colourNear(*routed, x, rowOf(0.2f), curve)) << "the curve left the unmodulated row";
    EXPECT_NEAR(flip->getNormalized(), 0.2, 1e-6) << "the parameter stays";
}

TEST_F(PitchEnvelopeDisplay, AHeldNotesPlayMarkerMovesBetweenFrames)
{
    drawn();
    EXPECT_EQ(display->playPositionCount, 0) << "no voice, no marker";
    setPlain(parameter(CPitchModule::kEnvEnabled), 1.0);
    holdNote();
    blocks.process(core(), 512);
    drawn();
    ASSERT_EQ(display->playPositionCount, 1);
    // Kept as a copy, because the next drawing rewrites the display's positions and a reference
    // would compare the new phase with itself.
    const Merra::CNPointEnvelopeDisplay::PlayPosition before = display->playPositions[0];
    ASSERT_EQ(before.pointIndex, 0);
    // The marker has to stay on its way to the first point at 300 ms. Five blocks of 512 are 2560
    // samples, about 58 ms at 44.1 kHz, so the index remains 0 while the phase grows.
    for (int i = 0; i < 4; ++i)
        blocks.process(core(), 512);
    drawn();
    ASSERT_EQ(display->playPositionCount, 1);
    EXPECT_EQ(display->playPositions[0].pointIndex, 0);
    EXPECT_GT(display->playPositions[0].phase, before.phase);
}

TEST_F(PitchEnvelopeDisplay, AMiddleClickCentresAPointAndTheStartHandle)
{
    editortest::paintOnce(*frame);
    const Merra::CButtonState middle(Merra::kMButton);
    Merra::CPoint at;
    display->handles[1].handleRect.getCenter(at);
    display->onMouseDown(at, middle);
    display->onMouseUp(at, middle);
    EXPECT_FLOAT_EQ(envelope->getPoint(0)->level, 0.5f);
    EXPECT_FLOAT_EQ(envelope->startLevel, 1.0f) << "a point leaves the start alone";

    // The start handle is centred by calling the click's handler directly, without a mouse
    // position. Both the envelope and the handle's own level must follow.
    display->onPointMiddleClick(&display->handles[0]);
    EXPECT_FLOAT_EQ(envelope->startLevel, 0.5f);
    EXPECT_FLOAT_EQ(display->handles[0].level, 0.5f);
    EXPECT_FLOAT_EQ(envelope->getPoint(1)->level, 0.5f) << "untouched, already centred";
}

TEST_F(PitchEnvelopeDisplay, ResetEnvelopeLeavesACentredPointAsOneUndoStep)
{
    // 0.9 differs from the fixture's 1.0 and from the centred 0.5. Finding it again after the undo
    // shows that the step holds the state just before the reset.
    envelope->startLevel = 0.9f;
    envelope->updateAllPoints();
    display->resetEnvelope();
    EXPECT_FLOAT_EQ(envelope->startLevel, 0.5f);
    ASSERT_EQ(envelope->numPoints, 1);
    // The remaining point sits at 250 ms, or at the envelope's longest time if that is shorter.
    EXPECT_DOUBLE_EQ(envelope->getPoint(0)->timeMs, std::min(250.0, double(envelope->maxTime)));
    EXPECT_FLOAT_EQ(envelope->getPoint(0)->level, 0.5f);
    ASSERT_EQ(engine.undo().getStepCount(), 1);
    EXPECT_EQ(firstStepName(), "Edit Pitch-Envelope points");
    engine.undo().undoToStep(0);
    ASSERT_EQ(envelope->numPoints, 2);
    EXPECT_FLOAT_EQ(envelope->startLevel, 0.9f);
    EXPECT_DOUBLE_EQ(envelope->getPoint(1)->timeMs, 400.0);
}

TEST_F(PitchEnvelopeDisplay, ACopyIsAPitchDisplayOfTheSameModule)
{
    auto* copy = dynamic_cast<Merra::CPitchEnvelopeDisplay*>(display->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getIndex(), 0);
    // The copy works on the same envelope object and not on a duplicate, so an edit in either
    // display changes the one module.
    EXPECT_EQ(copy->getEnvelope(), envelope);
    EXPECT_EQ(copy->getFlipTarget(), display->getFlipTarget());
    for (const char* name : {"CPitchEnvelopeDisplay", "CNPointEnvelopeDisplay", "CView"})
        EXPECT_TRUE(copy->isTypeOf(name)) << name;
    EXPECT_STREQ(copy->getClassName(), "CPitchEnvelopeDisplay");
    // The copy was not added to a frame, so the test releases it.
    copy->forget();
}

}  // namespace pitchenvdisplaytest
