#pragma once

// The freeform wave editor, its rendered-wave display and its split strip over an open editor
// on the built factory skin, in a fake window: placed in the frame at known rectangles and fed
// scripted window events.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "EditorResponseFixtures.h"
#include "TopBarFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/freeform/CFilterSectionController.h"
#include "source/editor/freeform/CFreeWaveEditor.h"
#include "source/editor/freeform/CFreeformWaveDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"
#include "support/FakeWindowInput.h"
#include "support/MessageRecorderView.h"
#include "support/ScratchConfig.h"

namespace freeformtest {

// Inner rectangle (101, 101)-(613, 301): 512 pixels for 2048 samples, the centre row 201.
inline const Merra::CRect kFreeformEditorRect(100, 100, 614, 302);
inline const Merra::CRect kFreeformSplitRect(100, 310, 614, 326);

class FreeformViewsTest : public testing::Test {
protected:
    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        windows = std::make_unique<testsupport::FakeWindowInput>();
        fake = windows->system();
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        osc()->setWaveSourceKind(1);
        ASSERT_EQ(processor()->getTableKind(), 0) << "a freeform source";
        recorder = new testsupport::MessageRecorderView();
        frame()->addView(recorder);
        if (!ownViews)
            return;

        display = new Merra::CFreeformWaveDisplay(kFreeformEditorRect, frame(), &core());
        display->setOscillator(oscIndex);
        display->setProcessor(processor());
        editorView = new Merra::CFreeWaveEditor(kFreeformEditorRect, frame(), &core());
        editorView->setOscillator(oscIndex);
        editorView->setProcessor(processor());
        split = new Merra::CFilterSectionController(kFreeformSplitRect, frame(), &core());
        split->setOscillator(oscIndex);
        split->setProcessor(processor());
        editorView->setSplitController(split);
        for (Merra::CView* v : {static_cast<Merra::CView*>(display), static_cast<Merra::CView*>(editorView),
                                static_cast<Merra::CView*>(split)}) {
            frame()->addView(v);
            frame()->bringToFront(v);
        }
    }
    void TearDown() override
    {
        world.reset();
        windows.reset();
    }

    CQuorvel& core() { return world->core(); }
    Merra::CFrame* frame() { return world->frame(); }
    COscillator* osc() { return core().getOscillator(oscIndex); }
    CWaveTableProcessor* processor() { return osc()->tableProcessor.get(); }
    Ostra::IPluginParameter* splitParameter()
    {
        return core().getModuleParameter(3, oscIndex, Merra::CFilterSectionController::kSplitParameter);
    }
    int32_t undoSteps() { return core().getUndoManager()->getCurrentIndex() + 1; }
    std::string lastStepName()
    {
        const char* name = nullptr;
        core().getUndoManager()->getStepName(core().getUndoManager()->getCurrentIndex(), &name);
        return name ? name : "";
    }

    // Frame coordinates in, window pixels out (the editor's zoom).
    // gapMs after the previous event: under the double-click time two presses make a double click.
    void send(gui::RawInput::Type type, double x, double y, uint32_t state, uint32_t button, uint64_t gapMs = 700)
    {
        windows->sendInFrame(*frame(), type, Merra::CPoint(x, y), button, state, gapMs);
    }
    // Button 1 left, 3 right.
    static uint32_t buttonMask(uint32_t button) { return button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask; }
    void press(double x, double y, uint32_t button = 1) { send(gui::RawInput::kButtonPress, x, y, 0, button); }
    void moveTo(double x, double y, uint32_t button = 1) { send(gui::RawInput::kMotion, x, y, buttonMask(button), 0); }
    void release(double x, double y, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonRelease, x, y, buttonMask(button), button);
    }

    // The oscillator the views edit; a derived fixture may choose another before SetUp.
    int32_t oscIndex = 3;
    // False: no views of the fixture's own, the editor's page is tested.
    bool ownViews = true;
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<testsupport::FakeWindowInput> windows;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    Merra::CFreeformWaveDisplay* display = nullptr;
    Merra::CFreeWaveEditor* editorView = nullptr;
    Merra::CFilterSectionController* split = nullptr;
    testsupport::MessageRecorderView* recorder = nullptr;
};

}  // namespace freeformtest
