// The slot response-shape editor on a real matrix: the title fitted to the row, the fill up to
// the source's present value on pixels, the menu's Copy and Paste between slots (one process-wide
// store), "Reset Envelope" as one undo step, the "remap: " hints, and the read-only default line
// shown without a slot.
#include "ShapeEditorFixtures.h"

#include <algorithm>
#include <cmath>

#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorFonts.h"
#include "source/modmatrix/ModRecords.h"

namespace shapeeditortest {

namespace {

// A neutral grey such as (40, 40, 40) fails the second condition, so a grey pixel does not pass as
// fill.
bool isFillColour(const Merra::CColor& c)
{
    // The skin's modulation colour at alpha 50..110 over black: blue dominates, never black.
    return c.blue > 20 && c.blue > c.red;
}

// The value slot the editor reads for a source.
float& presentValueOf(mod_source_t* source)
{
    // A source without a voiceIndex, or with a negative one, is read at value 0, so the index
    // never goes below the array. The caller gets a reference and can write the value the editor
    // will show next.
    const int32_t voice = source->voiceIndex ? std::max(*source->voiceIndex, 0) : 0;
    return source->values[voice];
}

}  // namespace

// The title may take 70 percent of the editor's width. Rather than repeat the search, the test
// checks its result from both sides: the chosen size fits and one point more does not.
TEST_F(ShapeEditorTest, TheTitleShrinksOnePointAtATimeUntilItFitsOrReachesEight)
{
    setSlots({{0, "MMX_MIDI_VELO", "FLT_ 1_Cutoff"}});
    const std::string title = source("MMX_MIDI_VELO")->displayName;
    ASSERT_FALSE(title.empty());
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 40, 40);
    const auto widthAt = [&](int32_t size) {
        // The font has to be set before each measurement, because getStringWidth measures with the
        // font the context currently holds. The width is cut to whole pixels.
        canvas->context()->setFont(&Merra::kFontOswald, double(size), 0);
        return double(int32_t(canvas->context()->getStringWidth(title.c_str())));
    };
    const double at30 = widthAt(30);
    ASSERT_GT(at30, widthAt(8));
    // Wide: size 30 fits; a little narrower than 30 needs: fitted; far too narrow: 8.
    const struct {
        // The widths are worked back from the title's own width at 30, so they hold for another
        // name or font. If it needs 140 pixels at 30, the first three cases are 210, 150 and 80
        // wide and leave room for 147, 105 and 56.
        double width;
    } cases[] = {{at30 / 0.7 + 10.0}, {at30 / 0.7 * 0.75}, {at30 / 0.7 * 0.4}, {5.0}};
    for (const auto& c : cases) {
        // The new size is set before the slot and the paint, so the font size read afterwards
        // belongs to this width and not to the previous case.
        shapeEditor->setViewSize(Merra::CRect(0, 0, c.width, 100));
        shapeEditor->setSlot(0);
        paint();
        const int32_t size = shapeEditor->getTitleFontSize();
        EXPECT_EQ(shapeEditor->getTitle(), title);
        const double room = 0.7 * c.width;
        ASSERT_GE(size, 8);
        ASSERT_LE(size, 30);
        // At 8 the title may still be wider than its room, so the upper limit is checked only
        // above that. At 30 there is no larger size to rule out, hence the matching condition
        // below.
        if (size > 8) {
            EXPECT_LE(widthAt(size), room) << "width " << c.width;
        }
        if (size < 30) {
            EXPECT_GT(widthAt(size + 1), room) << "one point larger would not fit, width " << c.width;
        }
        // Comparing doubles exactly is fine here, since c.width is the literal from the table and
        // not a computed value.
        if (c.width == 5.0) {
            EXPECT_EQ(size, 8) << "still too wide at 8 is drawn at 8";
        }
    }
}

TEST_F(ShapeEditorTest, TheFillUnderTheCurveReachesTheSourcesPresentValue)
{
    setSlots({{0, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"}});
    shapeEditor->setSlot(0);
    // This refers to the source's live value, so each assignment in the loop changes what the next
    // paint reads.
    float& value = presentValueOf(source("MMX_MIDI_CC1"));
    const Merra::CRect& area = display().getArea();
    // The probes sit low in the box because the fill ends at the curve. An eighth of the way
    // along, the straight line has risen only an eighth of the height, and a higher row would miss
    // the fill there.
    const double y = area.bottom - 12.0;
    const double leftX = area.left + area.getWidth() * 0.125, rightX = area.right - 3.0;
    // These two probes lie on either side of the middle, so an input of 0.5 must colour the one at
    // 0.375 and leave the one at 0.625 alone.
    const double middleLeft = area.left + area.getWidth() * 0.375, middleRight = area.left + area.getWidth() * 0.625;
    const struct {
        float value;
        bool left, middleLeft, middleRight, right;
    } cases[] = {
        {0.0f, false, false, false, false},
        {0.5f, true, true, false, false},
        {1.0f, true, true, true, true},
        {-1.0f, true, true, true, true},  // the magnitude is shown
    };
    for (const auto& c : cases) {
        value = c.value;
        auto canvas = paint();
        EXPECT_EQ(isFillColour(canvas->at(int(leftX), int(y))), c.left) << c.value;
        EXPECT_EQ(isFillColour(canvas->at(int(middleLeft), int(y))), c.middleLeft) << c.value;
        EXPECT_EQ(isFillColour(canvas->at(int(middleRight), int(y))), c.middleRight) << c.value;
        EXPECT_EQ(isFillColour(canvas->at(int(rightX), int(y))), c.right) << c.value;
        EXPECT_FLOAT_EQ(display().getInputValue(), std::fabs(c.value));
    }
    value = 0.0f;
}

TEST_F(ShapeEditorTest, ResetGivesTheStraightLineAsOneStepWhoseUndoRestoresTheSlotsPoints)
{
    // Using slot 3 leaves slots 0 to 2 as untouched neighbours, which the end of the test checks
    // after the undo.
    setSlots({{3, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"}});
    setShape(*shape(3), 0.4f, {{0.3, 0.1f}, {0.7, 0.9f, 2.0f}});
    shapeEditor->setSlot(3);
    choose("Reset Envelope");
    EXPECT_FLOAT_EQ(shape(3)->startLevel, 0.0f);
    std::vector<ShapePoint> reset = pointsOf(*shape(3));
    // The start level is kept apart from the points, so a straight line is start level 0 plus a
    // single point at time 1 and level 1.
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_DOUBLE_EQ(reset[0].time, 1.0);
    EXPECT_FLOAT_EQ(reset[0].level, 1.0f);
    EXPECT_FLOAT_EQ(reset[0].curve, 0.0f);
    EXPECT_TRUE(shape(3)->isLinear());
    // The points and the lookup are checked separately: correct points with a table still rendered
    // from the old shape would pass everything above.
    EXPECT_NEAR(shape(3)->lookup(0.3), 0.3f, 0.01f) << "the engine's table follows";
    ASSERT_EQ(engine.undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "Edit Mod.Envelope points");

    // Going back to step 0 takes back the one step recorded by the reset.
    engine.undo().undoToStep(0);
    EXPECT_FLOAT_EQ(shape(3)->startLevel, 0.4f);
    const std::vector<ShapePoint> back = pointsOf(*shape(3));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_DOUBLE_EQ(back[0].time, 0.3);
    EXPECT_FLOAT_EQ(back[1].level, 0.9f);
    EXPECT_FLOAT_EQ(back[1].curve, 2.0f);
    EXPECT_NEAR(shape(3)->lookup(0.0), 0.4f, 0.01f) << "the undo renders the table again";
    for (int32_t other : {0, 1, 2})
        EXPECT_TRUE(shape(other)->isLinear()) << "undo writes into the slot's shape only";
}

TEST_F(ShapeEditorTest, ACopiedShapePastedIntoAnotherSlotGivesEqualPointsAndLookups)
{
    setSlots({{2, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"}, {5, "MMX_LFO_1", "FLT_ 2_Cutoff"}});
    setShape(*shape(2), 0.2f, {{0.25, 0.8f, -3.0f}, {0.75, 0.5f}});
    ASSERT_TRUE(shape(5)->isLinear());

    shapeEditor->setSlot(2);
    ASSERT_NE(menuEntry("Paste"), nullptr);
    // The store belongs to the process and not to the editor, so this line needs it to be empty
    // when the test begins. A shape left by a Copy elsewhere would enable Paste.
    EXPECT_FALSE(menuEntry("Paste")->isEnabled()) << "nothing copied in the process yet";
    choose("Copy");
    EXPECT_TRUE(Merra::CStaticEnvelopeDisplay::clipboardHoldsShape());
    EXPECT_TRUE(menuEntry("Paste")->isEnabled());

    shapeEditor->setSlot(5);
    paint();
    // The count is taken just before the paste and compared after it, so steps recorded earlier
    // would not disturb the check.
    const int32_t steps = engine.undo().getStepCount();
    Merra::CPoint oldHandle;
    // This is the end of slot 5's straight line, which has two handles: the start level and one
    // point. The pasted shape has two points and so three handles.
    display().handles.back().handleRect.getCenter(oldHandle);
    choose("Paste");
    // The handles follow before any draw: a move over the old handle reads only live points.
    EXPECT_EQ(display().handles.size(), 3u);
    shapeEditor->onMouseMoved(oldHandle, Merra::CButtonState(0));
    expectSameShape(*shape(5), *shape(2));
    EXPECT_FLOAT_EQ(shape(5)->startLevel, 0.2f);
    for (double x : {0.0, 0.1, 0.5, 0.9, -0.6})
        EXPECT_FLOAT_EQ(shape(5)->lookup(x), shape(2)->lookup(x)) << x;
    // Equal lookups would also hold if both slots were straight. At 0.5 the copied curve runs
    // between level 0.8 and level 0.5, so it must differ from the line.
    EXPECT_GT(std::fabs(shape(5)->lookup(0.5) - 0.5f), 0.05f) << "no longer the straight line";
    EXPECT_EQ(engine.undo().getStepCount(), steps) << "copy and paste record no step";

    // A second editor (another row or instance) sees the same store.
    Merra::CModMatrixShapeEditor other(&core());
    other.setViewSize(kEditorRect);
    other.setSlot(1);
    Merra::CCustomOptionMenu* menu = other.getDisplay()->getMenu();
    // Emptying the menu first makes sure that the Paste found below was put there by this call.
    menu->removeAllEntries();
    other.getDisplay()->prepareContextMenu(Merra::CPoint(60, 60), menu);
    ASSERT_NE(menu->findItemByTitle("Paste"), nullptr);
    EXPECT_TRUE(menu->findItemByTitle("Paste")->isEnabled());
}

TEST_F(ShapeEditorTest, TheMenuOffersCopyAndPasteBeforeTheEnvelopeEntries)
{
    setSlots({{0, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"}});
    shapeEditor->setSlot(0);
    ASSERT_NE(menuEntry("Copy"), nullptr);
    Merra::CCustomOptionMenu* menu = display().getMenu();
    std::vector<std::string> titles;
    // Separators are written as "-", which puts their places under test together with the order of
    // the titles.
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        titles.push_back(menu->getEntry(i)->isSeparator() ? "-" : menu->getEntry(i)->getTitle());
    const std::vector<std::string> expected = {"Copy", "Paste", "-", "Delete Point", "-",
                                               "Flip Envelope", "Reverse", "Reset Envelope"};
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(menu->getEntry(0)->getTag(), 0x637079);
    EXPECT_EQ(menu->getEntry(1)->getTag(), 0x70737465);
}

TEST_F(ShapeEditorTest, HoveringAndDraggingHandlesShowRemapHints)
{
    setSlots({{0, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"}});
    // Two points share time 0.5, which makes a vertical step from 0.5 to 1.0. With the start level
    // that gives three handles, and handle 1 is the lower end of the step.
    setShape(*shape(0), 0.25f, {{0.5, 0.5f}, {0.5, 1.0f}});
    shapeEditor->setSlot(0);
    paint();
    ASSERT_EQ(display().handles.size(), 3u);
    const auto centreOf = [this](int32_t handle) {
        Merra::CPoint c;
        // The centre is copied out by value, and it is asked for again after the drag and repaint
        // instead of being kept.
        display().handles[size_t(handle)].handleRect.getCenter(c);
        return c;
    };
    const Merra::CButtonState none(0), left(Merra::kLButton);

    // Point 0 of the shape: the start level at input 0, dragged up.
    Merra::CPoint at = centreOf(0);
    // Old hints are dropped so that the check below can only be met by a hint from this drag.
    editor.hints.clear();
    EXPECT_EQ(shapeEditor->onMouseDown(at, left), Merra::kMouseEventHandled);
    Merra::CPoint higher(at.x, at.y - 20);
    shapeEditor->onMouseMoved(higher, left);
    shapeEditor->onMouseUp(higher, left);
    ASSERT_FALSE(editor.hints.empty());
    // Only the beginning is compared, since the output percentage depends on how much level 20
    // pixels are worth. The input must stay at 0% because the start cannot move sideways.
    EXPECT_EQ(editor.hints.back().rfind("remap:  0% -> ", 0), 0u) << editor.hints.back();
    EXPECT_GT(shape(0)->startLevel, 0.3f) << "the drag moved the start level";
    EXPECT_EQ(engine.undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "Edit Mod.Envelope points");

    // The middle point: its input position and output level.
    paint();
    at = centreOf(1);
    // No button is held, so this is a plain hover: the hint must appear without an edit.
    shapeEditor->onMouseMoved(at, none);
    ASSERT_FALSE(editor.hints.empty());
    EXPECT_EQ(editor.hints.back(), "remap: 50.00% -> 50.00%");
}

TEST_F(ShapeEditorTest, WithoutASlotTheDefaultLineIsShownAndNoEditChangesAnything)
{
    setSlots({{0, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"}});
    setShape(*shape(0), 0.1f, {{1.0, 0.6f}});
    shapeEditor->setSlot(0);
    // The copy fills the store with a bent shape. Without it the Paste further down would have
    // nothing to insert and would prove nothing.
    choose("Copy");
    shapeEditor->setSlot(-1);
    ASSERT_TRUE(shapeEditor->showsDefaultShape());
    paint();

    Merra::CPoint at;
    display().handles.back().handleRect.getCenter(at);
    // The move is large enough that an editable end point would visibly bend the line and fail the
    // isLinear check.
    Merra::CPoint lower(at.x - 40, at.y + 40);
    const Merra::CButtonState left(Merra::kLButton);
    shapeEditor->onMouseDown(at, left);
    shapeEditor->onMouseMoved(lower, left);
    shapeEditor->onMouseUp(lower, left);
    choose("Reset Envelope");
    choose("Paste");

    auto* shown = static_cast<CModMatrixShapeEnv*>(shapeEditor->getShownShape());
    EXPECT_TRUE(shown->isLinear()) << "the editor's default line stays";
    EXPECT_EQ(engine.undo().getStepCount(), 0);
    EXPECT_FLOAT_EQ(shape(0)->startLevel, 0.1f) << "the slot last shown keeps its shape";
    EXPECT_EQ(shape(1), nullptr) << "no shape was handed to an unused slot";

    // Another editor's default is its own.
    Merra::CModMatrixShapeEditor other(&core());
    // This editor was given no slot, so both show their defaults, and the differing addresses
    // prove that the line is not shared.
    EXPECT_NE(other.getShownShape(), shapeEditor->getShownShape());
}

TEST_F(ShapeEditorTest, UndoStepsAcceptOnlyThisInstancesShapesUnderTheModEnvelopeKind)
{
    CUndoHandler& handler = *core().getUndoHandler();
    setSlots({{0, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"}});
    // The arguments are the kind, the index and the shape. The refusals below change one of them
    // at a time, so each shows which argument decides.
    EXPECT_TRUE(handler.isOwnEnvelope(10, 0, shape(0)));
    EXPECT_TRUE(handler.isOwnEnvelope(10, 200, matrix().getShape(200))) << "a shape no slot holds yet";
    EXPECT_FALSE(handler.isOwnEnvelope(18, 0, shape(0))) << "only under the modulation-envelope kind";
    EXPECT_FALSE(handler.isOwnEnvelope(9, 0, shape(0)));
    enginetest::EngineTestHarness second;
    // Kind and index match those accepted above and only the object differs, so ownership cannot
    // be judged by the index alone.
    EXPECT_FALSE(handler.isOwnEnvelope(10, 0, second.matrix().getSlot(0)->shape)) << "another instance's shape";
    CModMatrixShapeEnv loose;
    // A shape outside the matrix yields null instead of captured points, so nothing is left for an
    // undo to write into it later.
    EXPECT_EQ(handler.captureEnvelopePoints(10, 0, &loose), nullptr);
}

}  // namespace shapeeditortest
