// Drops on the resampler sample view: ".table" files load as a wavetable and WAV files as a
// sample, each as one undo step that restores the old source; modulation sources light the zone
// under them and route to that envelope value, and nothing is routed without a source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "ResamplerFixtures.h"
#include "platform/gui/dnd/DragData.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/resampler/CWavetableSampleZoomView.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CUndoManager.h"

namespace resamplerdroptest {

using Merra::CPoint;
using Merra::CRect;
using resamplertest::ResamplerOverlayTest;
using View = Merra::CWavetableSampleZoomView;

constexpr int32_t fourCharacters(const char (&code)[5])
{
    return int32_t((uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                   (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
}

class ResamplerSampleViewDropTest : public ResamplerOverlayTest {
protected:
    // Undoable steps: an undone step is dropped by the next one.
    int32_t undoSteps() { return core().getUndoManager()->getCurrentIndex() + 1; }
    std::string lastStepName()
    {
        const char* name = nullptr;
        core().getUndoManager()->getStepName(core().getUndoManager()->getCurrentIndex(), &name);
        return name ? name : "";
    }
    bool dropFile(const std::string& path)
    {
        gui::MemoryDragData data;
        data.addFile(path.c_str());
        Merra::CDragContainer drag(&data);
        const CPoint c = displayCentre();
        return frame()->onDrop(&drag, inFrame(c.x, c.y));
    }
    CModHandler* matrix() { return core().getModHandler(); }
    bool routes(const mod_source_t* source, const mod_target_t* target)
    {
        for (int32_t i = 0; i < matrix()->getNumSlots(); ++i)
            if (matrix()->getSlot(i)->source == source && matrix()->getSlot(i)->target == target)
                return true;
        return false;
    }
};

TEST_F(ResamplerSampleViewDropTest, TableAndWavDropsReplaceTheSourceAsOneUndoStepThatRestoresIt)
{
    showSource(0, 44100);
    const float firstSample = processor()->tableData[100];
    struct DropCase {
        const char* name;
        std::string path;
        int32_t frames;   // the new source's
        int32_t waveSize; // 0: the loader's default for a sample
    };
    const std::vector<DropCase> cases = {
        {"a wavetable file", resamplertest::writeResamplerTestTable(folder, "Ramps.table", 1024, 8), 8 * 1024, 1024},
        {"a sample", resamplertest::writeResamplerTestWav(folder, "Short.wav", 22050, 0.25f), 22050, 0},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t steps = undoSteps();
        EXPECT_TRUE(dropFile(c.path));
        EXPECT_EQ(processor()->sampleCount, c.frames);
        if (c.waveSize > 0) {
            EXPECT_EQ(processor()->waveSize, c.waveSize) << "the table's own geometry";
            EXPECT_EQ(processor()->loadedWaves, 8);
        }
        EXPECT_NEAR(view->getSampleLengthMs(), float(c.frames) / 44.1f, 0.01f) << "the view shows the new source";
        ASSERT_EQ(undoSteps(), steps + 1) << "one step";
        EXPECT_EQ(lastStepName(), "Resampler Sample dropped");

        core().getUndoManager()->undoToStep(core().getUndoManager()->getCurrentIndex());
        EXPECT_EQ(processor()->sampleCount, 44100) << "undo brings the old source back";
        EXPECT_FLOAT_EQ(processor()->tableData[100], firstSample);
    }

    // A file that is none of the four kinds is not taken as a source.
    const int32_t steps = undoSteps();
    const std::string text = (folder / "notes.txt").string();
    testsupport::writeFileBytes(text, {'x'});
    dropFile(text);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(processor()->sampleCount, 44100);
}

TEST_F(ResamplerSampleViewDropTest, AModulationSourceLightsTheZoneUnderItAndRoutesToTheEndLevel)
{
    showSource(0, 44100);
    // A few waves spread over the display, so that the handles lie in it.
    processor()->setIncrementMode(CWaveTableProcessor::kSubdivide);
    parameter(View::kNumWavesIndex)->setNormalized(0.02, 4);
    overlay->setOscillator(0);
    processor()->setEnvEndLevel(0.5f);
    drawView();
    ASSERT_LT(view->getHandlePoint(3).x, view->getDisplayRect().right + 1);
    mod_source_t* velocity = matrix()->findSourceByName("MMX_MIDI_VELO");
    ASSERT_NE(velocity, nullptr);
    mod_target_t* endLevel = matrix()->findTarget(3, 0, fourCharacters("VoEl"));
    ASSERT_NE(endLevel, nullptr);
    matrix()->clearAllSlots();
    matrix()->rebuildRouteTable();

    const CPoint handle = view->getHandlePoint(3);
    Merra::CModDragContainer* drag = Merra::CModDragContainer::create(velocity, CPoint(0, 0));
    frame()->onDragEnter(drag, inFrame(handle.x - 2, handle.y));
    frame()->onDragMove(drag, inFrame(handle.x - 2, handle.y));
    EXPECT_TRUE(view->hasHighlightedZone()) << "the end-level zone lights";
    const CRect lit = view->getHighlightedZoneRect();
    EXPECT_DOUBLE_EQ((lit.left + lit.right) / 2.0, handle.x);
    EXPECT_TRUE(frame()->onDrop(drag, inFrame(handle.x - 2, handle.y)));
    drag->forget();
    EXPECT_TRUE(routes(velocity, endLevel)) << "a route to 'VoEl'";

    // Without source data the view refuses modulation: no zone lights and nothing is routed.
    matrix()->clearAllSlots();
    matrix()->rebuildRouteTable();
    processor()->releaseTables();
    overlay->setOscillator(0);
    drawView();
    ASSERT_FALSE(view->getEnabled());
    drag = Merra::CModDragContainer::create(velocity, CPoint(0, 0));
    view->onDragMove(drag, handle);
    EXPECT_FALSE(view->hasHighlightedZone());
    EXPECT_TRUE(view->onDrop(drag, handle)) << "taken and ignored";
    drag->forget();
    EXPECT_EQ(matrix()->getNumSlots(), 0);
}

}  // namespace resamplerdroptest
