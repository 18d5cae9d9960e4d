// The modulation-envelope editor view on a real core: the level labels of the offset range (and
// of the modulated offset) on pixels, the snap grid of each SYNC setting, the host tempo through
// "Notify:HostTempoChanged", point edits as named undo steps, the width that follows its parent,
// and a copy with an offset control of its own.
#include "source/editor/modmatrix/CModEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ModMatrixPageFixtures.h"
#include "framework/IProcessContext.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"

namespace modenvdisplaytest {

// Puts a display for envelope 0 into the frame of the page fixture. Every test starts with offset
// and sync at 0, a start level of 0 and two points: level 1 at 300 ms and level 0.5 at 400 ms.
class ModEnvelopeDisplay : public mmxpagetest::MatrixPage {
public:
    // scale() and the marker test create their canvases with the literal size 400 by 210, which
    // has to stay equal to this rectangle.
    const Merra::CRect kRect{0, 0, 400, 210};

    void SetUp() override
    {
        MatrixPage::SetUp();
        // The drag test expects exactly one undo step, so the history has to be empty when a test
        // begins.
        engine.undo().clear();
        module = core().getModEnvelope(0);
        envelope = &module->getEnvelope();
        envelope->clearPoints();
        envelope->startLevel = 0.0f;
        envelope->updateAllPoints();
        // Inserting at -1 appends, so the point at 300 ms gets index 0 and the one at 400 ms index
        // 1. The tests rely on these indices.
        for (const auto& [time, level] : std::vector<std::pair<double, float>>{{300.0, 1.0f}, {400.0, 0.5f}}) {
            libFX::NPoint point;
            point.timeMs = time;
            point.level = level;
            envelope->insertPoint(-1, point);
        }
        offset = parameter(CModEnvelope::kOffset);
        sync = parameter(CModEnvelope::kSync);
        setPlain(offset, 0.0);
        setPlain(sync, 0.0);
        display = new Merra::CModEnvelopeDisplay(kRect, frame.get(), &core(), 0);
        frame->addView(display);
    }
    void TearDown() override
    {
        // This has to come before the base class's TearDown, because it still looks up the
        // modulation target of a parameter that belongs to the core.
        clearModulation();
        MatrixPage::TearDown();
    }

    CQuorvelParam* parameter(int32_t number) { return core().getModuleParam(kParamKindModEnvelope, 0, number); }
    static void setPlain(CQuorvelParam* p, double plain) { p->setNormalized(p->toNormalized(plain), 2); }
    void clearModulation()
    {
        // The modulated-offset test writes the shown values straight into the target, so they are
        // put back here. An offset without a target has nothing to reset.
        if (mod_target_t* target = Merra::findModTargetOfParameter(offset)) {
            target->shownPeakValue = target->shownPeakOffset = -1000.0f;
            target->lastShownOffset = target->lastShownValue = 0.0f;
        }
    }

    // The scale drawn alone into a canvas of the view's size; the area as the display lays it out.
    std::unique_ptr<displaytest::Canvas> scale()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 400, 210);
        // The black background is what lets inkAt treat brightness as a sign that something was
        // drawn.
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        canvas->context()->setClipRect(kRect);
        display->drawLevelGrid(canvas->context(), display->getArea());
        canvas->finish();
        return canvas;
    }
    // The row where the level line of p (in percent) lies for a range.
    double rowOf(int32_t p, float top, float bottom)
    {
        // The fraction is the height of the level within the range. For the range -1 to 1, level 0
        // gives 0.5 and so the middle row, and level 80 gives 0.9, a tenth of the height below the
        // top. floor turns the position into a pixel row.
        const Merra::CRect& a = display->getArea();
        return std::floor(a.bottom - (a.bottom - a.top) * ((p / 100.0 - bottom) / (top - bottom)));
    }
    static bool inkAt(const displaytest::Canvas& canvas, double x, double y)
    {
        const Merra::CColor c = canvas.at(int(x), int(y));
        // The threshold on the sum of the three channels ignores faint traces, such as the weak
        // edge of an antialiased line.
        return c.red + c.green + c.blue > 30;
    }
    static bool inkIn(const displaytest::Canvas& canvas, const Merra::CRect& r)
    {
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                if (inkAt(canvas, x, y))
                    return true;
        return false;
    }
    // For each of -80..80: whether its line and its label are drawn.
    std::vector<int32_t> drawnLevels(const displaytest::Canvas& canvas, float top, float bottom)
    {
        std::vector<int32_t> drawn;
        const Merra::CRect& a = display->getArea();
        for (int32_t p = -80; p <= 80; p += 20) {
            const double y = rowOf(p, top, bottom);
            // A level outside the range gives a row outside the area and is skipped. The bottom
            // edge itself counts as outside: for the range 0 to 1, level 0 has the fraction 0 and
            // falls exactly there if the edge is a whole number.
            if (y < a.top || y >= a.bottom)
                continue;
            // The line is sampled 30 pixels in from the right edge, far away from the labels,
            // which are looked for in a strip 8 pixels high at the left edge.
            const bool line = inkAt(canvas, a.right - 30, y);
            const bool label = inkIn(canvas, Merra::CRect(a.left + 1, y - 4, a.left + 15, y + 4));
            // A line without its label, or a label without its line, fails here, so the returned
            // list can stand for both.
            EXPECT_EQ(line, label) << p;
            if (line)
                drawn.push_back(p);
        }
        return drawn;
    }

    CModEnvelope* module = nullptr;
    libFX::CNPointEnvelope* envelope = nullptr;
    CQuorvelParam* offset = nullptr;
    CQuorvelParam* sync = nullptr;
    Merra::CModEnvelopeDisplay* display = nullptr;
};

TEST_F(ModEnvelopeDisplay, TheLevelLabelsFollowTheOffsetRange)
{
    const std::vector<int32_t> all = {-80, -60, -40, -20, 0, 20, 40, 60, 80};
    auto canvas = scale();
    EXPECT_EQ(drawnLevels(*canvas, 1.0f, -1.0f), all);
    EXPECT_FLOAT_EQ(display->getRangeTop(), 1.0f);
    EXPECT_FLOAT_EQ(display->getRangeBottom(), -1.0f);

    // Offset 1 lifts the bottom of the range from -1 to 0, while the top stays at 1. Offset -1
    // further down does the reverse and lowers the top to 0.
    setPlain(offset, 1.0);
    canvas = scale();
    EXPECT_FLOAT_EQ(display->getRangeTop(), 1.0f);
    EXPECT_FLOAT_EQ(display->getRangeBottom(), 0.0f);
    EXPECT_EQ(drawnLevels(*canvas, 1.0f, 0.0f), (std::vector<int32_t>{20, 40, 60, 80}));
    const Merra::CRect& a = display->getArea();
    EXPECT_FALSE(inkAt(*canvas, a.right - 30, a.bottom - 2)) << "no 0 line at the bottom edge";

    setPlain(offset, -1.0);
    canvas = scale();
    // Level 0 lies on the top edge here. rowOf puts it inside the area, so it is looked for, and
    // the expected list says that nothing is drawn for it.
    EXPECT_EQ(drawnLevels(*canvas, 0.0f, -1.0f), (std::vector<int32_t>{-80, -60, -40, -20}));
}

TEST_F(ModEnvelopeDisplay, AModulatedOffsetMovesTheLabelsWhileTheParameterStays)
{
    mod_target_t* target = Merra::findModTargetOfParameter(offset);
    ASSERT_NE(target, nullptr);
    const double before = offset->getNormalized();
    // The matrix's amount for the offset, as the audio thread posts it: half the range up.
    ASSERT_TRUE(target->perVoice);
    target->shownPeakValue = 0.0f;
    target->shownPeakOffset = 0.5f;
    auto canvas = scale();
    EXPECT_DOUBLE_EQ(offset->getNormalized(), before) << "the parameter stays";
    EXPECT_GT(display->getDisplayedOffset(), 0.5f);
    EXPECT_GT(display->getRangeBottom(), -0.5f);
    const std::vector<int32_t> drawn = drawnLevels(*canvas, display->getRangeTop(), display->getRangeBottom());
    // With the bottom above -0.5, at least the levels -80 and -60 are out of range, so no more
    // than seven of the nine can remain. The top level, 80, has to be among them.
    EXPECT_LT(drawn.size(), 9u) << "fewer labels fit the raised range";
    EXPECT_EQ(drawn.back(), 80);
    EXPECT_FLOAT_EQ(display->readoutBias, display->getDisplayedOffset()) << "point readouts use the same range";
}

TEST_F(ModEnvelopeDisplay, TheSyncSettingChoosesTheSnapGrid)
{
    // The expected times in the table hold for this tempo alone: 7500 / 120 = 62.5 ms.
    ASSERT_FLOAT_EQ(display->getTempo(), 120.0f);
    // Handle 1 belongs to envelope point 0, so handle indices run one ahead of point indices.
    Merra::EnvelopePointView* first = &display->handles[1];
    ASSERT_NE(first->point, nullptr);
    // A time of 85 ms tells the modes apart. The straight grid has lines at 62.5 and 125, and 62.5
    // is nearer, by 22.5 against 40. The triplet grid has its first line at 83.33, which is nearer
    // still. Without snapping, 85 comes back unchanged.
    const struct {
        double plain;
        int32_t mode;
        double snapped;
    } cases[] = {
        {0.0, 0, 85.0},                  // no snapping
        {1.0, 1, 62.5},                  // 7500 / 120 ms
        {2.0, 2, 62.5 * 1.33333333},     // the triplet grid
    };
    for (const auto& c : cases) {
        setPlain(sync, c.plain);
        display->updateFromParameter(sync);
        EXPECT_EQ(display->syncMode, c.mode) << c.plain;
        // constrainTime changes the time it is given, so each round starts again from 85.
        double time = 85.0;
        first->point->timeMs = 300.0;
        display->constrainTime(first, time);
        EXPECT_NEAR(time, c.snapped, 1e-6) << c.plain;
    }
    // Another parameter leaves the snap mode alone.
    setPlain(sync, 0.0);
    display->updateFromParameter(offset);
    // The sync parameter is back at 0, but the view keeps the mode of the last case: it takes over
    // a new mode when updateFromParameter is called with the sync parameter, not when the value
    // changes.
    EXPECT_EQ(display->syncMode, 2);
}

TEST_F(ModEnvelopeDisplay, AHostTempoChangeReachesTheViewThroughItsNotification)
{
    // The context holds bare pointers into these buffers, one per channel and 64 samples long, so
    // they have to stay alive until process has returned.
    std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(64));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 64);
    context.tempo = 90.0f;
    core().process(&context);
    ASSERT_FLOAT_EQ(core().getTempo(), 90.0f);
    // The view holds a tempo of its own. The core is already at 90 here, and the view follows when
    // the notification arrives.
    EXPECT_FLOAT_EQ(display->getTempo(), 120.0f);
    display->notify(&core(), Notify::HostTempoChanged);
    EXPECT_FLOAT_EQ(display->getTempo(), 90.0f);
}

TEST_F(ModEnvelopeDisplay, APointDragIsOneNamedStepThatUndoPutsBack)
{
    // The handle rectangles come from drawing, so the view has to be painted once before the
    // centre of one can be used as a mouse position.
    editortest::paintOnce(*frame);
    Merra::CPoint at;
    display->handles[1].handleRect.getCenter(at);
    // Moving down lowers the level, which starts at 1.0, and moving right makes the time later.
    // The undo therefore has both to restore.
    Merra::CPoint moved(at.x + 30, at.y + 40);
    const Merra::CButtonState left(Merra::kLButton);
    EXPECT_EQ(display->onMouseDown(at, left), Merra::kMouseEventHandled);
    display->onMouseMoved(moved, left);
    display->onMouseUp(moved, left);
    ASSERT_LT(envelope->getPoint(0)->level, 0.95f);
    ASSERT_EQ(engine.undo().getStepCount(), 1);
    const char* name = nullptr;
    engine.undo().getStepName(0, &name);
    EXPECT_STREQ(name, "Edit Mod.Envelope points");
    engine.undo().undoToStep(0);
    EXPECT_FLOAT_EQ(envelope->getPoint(0)->level, 1.0f);
    EXPECT_DOUBLE_EQ(envelope->getPoint(0)->timeMs, 300.0);
    // Point 1 was not dragged itself, but it is checked too, so that a side effect of the drag on
    // the following point would be noticed.
    EXPECT_DOUBLE_EQ(envelope->getPoint(1)->timeMs, 400.0);
}

TEST_F(ModEnvelopeDisplay, EverySoundingVoiceGetsAPlayMarker)
{
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 400, 210);
    display->draw(canvas->context());
    EXPECT_EQ(display->playPositionCount, 0) << "no voice, no marker";
    ASSERT_FALSE(module->isSelectionValid()) << "per voice";
    core().getModuleKeeper()->setModuleActive(module, true);
    setPlain(parameter(CModEnvelope::kEnabled), 1.0);
    ASSERT_TRUE(module->isEnabled());
    for (int32_t voice : {3, 7})
        module->noteOn(voice, 0);
    ASSERT_EQ(module->getNumActiveVoices(), 2);
    // No process call runs in this test, so nothing else moves the counter on before renderBlock
    // is called directly.
    ++*core().getSubBlockCounter();  // a new sub-block, as the dispatcher counts them
    module->renderBlock(64);
    display->draw(canvas->context());
    ASSERT_EQ(display->playPositionCount, 2);
    for (int32_t i = 0; i < 2; ++i) {
        // Both voices have just started. 64 samples are about 1.3 ms at 48 kHz, far short of the
        // first point at 300 ms, so each marker is in the first segment with a small phase above
        // 0.
        EXPECT_EQ(display->playPositions[i].pointIndex, 0) << i;
        EXPECT_GT(display->playPositions[i].phase, 0.0f) << i;
    }
}

TEST_F(ModEnvelopeDisplay, TheViewTakesItsParentsWidthAndReachesFivePixelsPastItsSides)
{
    auto* parent = new Merra::CViewContainer(Merra::CRect(0, 0, 300, 220), frame.get(), nullptr);
    frame->addView(parent);
    auto* view = new Merra::CModEnvelopeDisplay(Merra::CRect(0, 0, 300, 200), frame.get(), &core(), 1);
    parent->addView(view);
    // The view follows the width alone: it goes from 300 to 900 with its parent but keeps its own
    // height of 200, not the parent's 220. The mouse area then runs from 0 - 5 to 900 + 5.
    parent->setViewSize(Merra::CRect(0, 0, 900, 220), true);
    EXPECT_EQ(view->getViewSize().getWidth(), 900.0);
    EXPECT_EQ(view->getViewSize().getHeight(), 200.0);
    const Merra::CRect mouse = view->getMouseableArea();
    EXPECT_EQ(mouse.left, -5.0);
    EXPECT_EQ(mouse.right, 905.0);
}

TEST_F(ModEnvelopeDisplay, ACopyKeepsTheEnvelopeAndMakesItsOwnOffsetControl)
{
    auto* copy = dynamic_cast<Merra::CModEnvelopeDisplay*>(display->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getIndex(), 0);
    EXPECT_EQ(copy->getEnvelope(), envelope);
    ASSERT_NE(copy->getOffsetModControl(), nullptr);
    // The two controls are different objects bound to the same host parameter. A shared control
    // would be at risk as soon as one of the two views goes away.
    EXPECT_NE(copy->getOffsetModControl(), display->getOffsetModControl());
    EXPECT_EQ(copy->getOffsetModControl()->getHostParam(), offset);
    EXPECT_TRUE(copy->isTypeOf("CNPointEnvelopeDisplay"));
    EXPECT_STREQ(copy->getClassName(), "CModEnvelopeDisplay");
    // The copy was not added to a container, so the test gives up the reference itself. Drawing
    // the original afterwards shows that it did not depend on anything that went with the copy.
    copy->forget();
    // The original still draws with its own control.
    auto canvas = scale();
    EXPECT_FALSE(drawnLevels(*canvas, 1.0f, -1.0f).empty());
}

}  // namespace modenvdisplaytest
