// The drum sample editor page on a slot with a sample and a negative delay, and the drum
// sequencer's grid, trigger keyboard, edit-mode switch and flam menu over generated events, a
// muted slot and a playing sequencer.
#include <vector>

#include "KeyCoverage.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/drumkit/CDrumKitSampleEditorContainer.h"
#include "source/editor/drumseq/CDrumKitSeqeuncerMidiView.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/editor/drumseq/CEditModeControl.h"
#include "source/editor/drumseq/CFlamOptionMenu.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildDrumSampleEditorPage(Merra::CDrawContext& canvas)
{
    // The samples outlive the engine, which only borrows them.
    std::vector<float> wave(4410);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = (i % 40) < 20 ? 0.5f : -0.5f;
    float* pair[2] = {wave.data(), wave.data()};
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelEditor* editor = core.getQuorvelEditor();
    core.getDrumKitModule()->setSlotSampleData(2, pair, int32_t(wave.size()), 44100, false);
    if (Ostra::IPluginParameter* delay = core.getModuleParameter(4, 2, 4))
        delay->setNormalized(0.45, 4);
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        Merra::CDrumKitSampleEditorContainer* page = CreateDrumKitSampleEditor(&core, &frame);
        frame.addView(page);
        page->setVisible(true);
        page->setDrumSlot(2);
        frame.draw(&canvas);
    }
    editor->pages = CQuorvelEditor::PageViews{};
}

void buildDrumSequencerGrid(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelEditor* editor = core.getQuorvelEditor();
    CDrumKitSequencer* sequencer = core.getDrumKitSequencer();
    const int32_t flams[] = {0, 3, -1, -2};
    for (int32_t i = 0; i < 16; ++i) {
        DrumSeqEvent* e = sequencer->addEvent(0.25 * i, i % 12, 0.3f + 0.04f * float(i));
        e->flam = flams[i % 4];
    }
    core.setSoloMute(4, 5, 1, -1);
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        auto* grid = new Merra::CDrumKitSequencerView(Merra::CRect(0, 0, 734, 316), &frame, &core);
        frame.addView(grid);
        auto* keys = new Merra::CDrumKitSeqeuncerMidiView(Merra::CRect(740, 16, 780, 256), &core);
        frame.addView(keys);
        auto* mode = new Merra::CEditModeControl(Merra::CRect(740, 260, 780, 300), grid);
        frame.addView(mode);
        auto* flam = new Merra::CFlamOptionMenu(Merra::CRect(740, 310, 840, 330), &frame);
        flam->setGrid(grid);
        flam->setCore(&core);
        frame.addView(flam);
        grid->getCells()[1].selected = true;
        sequencer->onKeyDown(60, 1.0f);
        keys->slotTriggered(3);
        frame.draw(&canvas);
        sequencer->onKeyUp(60);
    }
    editor->pages = CQuorvelEditor::PageViews{};
}

}  // namespace

QV_COVERAGE_PAGE("drum sample editor page", buildDrumSampleEditorPage);
QV_COVERAGE_PAGE("drum sequencer grid and side controls", buildDrumSequencerGrid);
