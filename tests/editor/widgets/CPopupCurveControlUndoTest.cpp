// The pop-up curve control in an open editor on a real core, input through the fake window
// system: a drag of a module's curve value is one "Velocity curve changed" step that undo and
// redo put back; with a parameter bound the host sees a gesture and no curve step is made; a
// curve step whose pointer is not one of the instance's curve cells writes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PopupCurveFixtures.h"
#include "editor/EditorResponseFixtures.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CUndoManager.h"
#include "support/PlainWindow.h"
#include "support/ScratchConfig.h"

namespace popupcurveundotest {

namespace {

class PopupCurveUndo : public testing::Test {
protected:
    void SetUp() override
    {
        // Window points are frame points only at 100 % (an earlier test may have left another).
        CQuorvel::writeRegistryString("EditorScale", "100");
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        control = new Merra::CPopupCurveControl("test.curve", world->frame());
        world->frame()->addView(control);
        undo().clear();
        world->host.calls.clear();
    }
    void TearDown() override
    {
        world.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }
    CUndoManager& undo() { return *world->core().getUndoManager(); }
    CUndoHandler& handler() { return *world->core().getUndoHandler(); }
    std::string stepName(int32_t index)
    {
        const char* name = nullptr;
        undo().getStepName(index, &name);
        return name ? name : "";
    }
    int32_t curveSteps()
    {
        int32_t n = 0;
        for (int32_t i = 0; i < undo().getStepCount(); ++i)
            n += stepName(i) == "Velocity curve changed" ? 1 : 0;
        return n;
    }
    // A press on the button, one move dy pixels down (negative is up), the release.
    void dragButton(int dy)
    {
        world->press(210, 128);
        world->move(210, 128 + dy);
        world->release(210, 128 + dy);
        fake->pump();
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"default_tab_style.default_tab_width=75\n" + popupcurvetest::curveSkinText()};
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    Merra::CPopupCurveControl* control = nullptr;
};

TEST_F(PopupCurveUndo, ADragOfAModuleCurveIsOneStepThatUndoAndRedoPutBack)
{
    float* cell = world->core().getFilterModule(0)->getVelocityCurveCell(1);
    ASSERT_NE(cell, nullptr);
    *cell = 0.0f;
    control->setCurveValue(cell);
    dragButton(-60);
    EXPECT_FALSE(control->isOpen());
    const float bent = *cell;
    ASSERT_NE(bent, 0.0f);
    ASSERT_EQ(undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "Velocity curve changed");
    EXPECT_EQ(world->host.calls.size(), 0u) << "no host gesture without a parameter";

    undo().undoToStep(undo().getCurrentIndex());
    EXPECT_EQ(*cell, 0.0f);
    EXPECT_EQ(world->core().getFilterModule(0)->getVelocityCurve(1), 0.0f);
    undo().applyStep(0);
    EXPECT_EQ(*cell, bent);

    // A drag that ends where it began records nothing.
    dragButton(0);
    EXPECT_EQ(undo().getStepCount(), 1);
}

TEST_F(PopupCurveUndo, WithAParameterTheHostSeesBeginAutomateEndAndNoCurveStep)
{
    float cell = 0.0f;
    control->setCurveValue(&cell);
    CQuorvelParam* parameter = world->core().getModuleParam(kParamKindGlobal, 0, 1);
    ASSERT_NE(parameter, nullptr);
    parameter->setNormalized(0.5, 2);
    control->setParameter(parameter);
    world->host.calls.clear();
    dragButton(-40);
    ASSERT_GE(world->host.calls.size(), 3u);
    EXPECT_EQ(world->host.calls.front().kind, "beginEdit");
    EXPECT_EQ(world->host.calls.front().index, parameter->hostIndex);
    EXPECT_EQ(world->host.calls[1].kind, "automate");
    EXPECT_EQ(world->host.calls.back().kind, "endEdit");
    // The parameter carries the bend as (1 + bend) / 2; the module's float is not touched.
    EXPECT_NEAR(parameter->getNormalized(), (1.0 + control->getBend()) / 2.0, 1e-3);
    EXPECT_NE(control->getBend(), 0.0f);
    EXPECT_EQ(cell, 0.0f);
    EXPECT_EQ(curveSteps(), 0);
    control->setParameter(nullptr);
}

TEST_F(PopupCurveUndo, ACurveStepWritesOnlyThroughTheInstancesOwnCurveCells)
{
    // A float that is not the instance's, gone before the step is undone: the step must not
    // write through its pointer (ASan would see it).
    auto stray = std::make_unique<float>(0.25f);
    handler().beginVelocityCurveChange(stray.get());
    *stray = 0.75f;
    handler().endVelocityCurveChange(stray.get());
    ASSERT_EQ(undo().getStepCount(), 1);
    stray.reset();
    undo().undoToStep(undo().getCurrentIndex());
    undo().applyStep(0);

    // An oscillator's curve is a cell; the end with another pointer, or an unchanged or null
    // one, records nothing.
    float* oscCurve = &world->core().getOscillator(2)->velocityCurve;
    *oscCurve = 0.1f;
    handler().beginVelocityCurveChange(oscCurve);
    *oscCurve = 0.1f;
    handler().endVelocityCurveChange(oscCurve);
    float other = 1.0f;
    handler().endVelocityCurveChange(&other);
    handler().endVelocityCurveChange(nullptr);
    EXPECT_EQ(undo().getStepCount(), 1);
    *oscCurve = -0.4f;
    handler().endVelocityCurveChange(oscCurve);
    ASSERT_EQ(undo().getStepCount(), 2);
    undo().undoToStep(undo().getCurrentIndex());
    EXPECT_EQ(*oscCurve, 0.1f);
    EXPECT_TRUE(handler().isCurveCell(oscCurve));
    EXPECT_FALSE(handler().isCurveCell(&other));
}

}  // namespace

}  // namespace popupcurveundotest
