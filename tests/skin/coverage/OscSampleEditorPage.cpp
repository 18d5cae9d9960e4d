// The oscillator sample editor over an oscillator with a two-layer stack of WAV samples: the
// main page, then the second layer's page with its loop box, each drawn once.
#include "KeyCoverage.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/sample/COscSampleEditorContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace {

// Writes a tenth of a second of stereo sine and returns the path for the loader. One cycle spans
// 441 samples, so 4410 samples at 44100 Hz hold exactly ten cycles of 100 Hz, peaking at 0.5.
std::string writeCoverageSampleWav(const std::filesystem::path& folder, const char* name)
{
    std::vector<float> left(4410);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.5f * float(std::sin(6.283185307 * double(i) / 441.0));
    // The writer takes one pointer per channel; the copy gives the right channel its own buffer.
    std::vector<float> right = left;
    float* channels[2] = {left.data(), right.data()};
    const std::string path = (folder / name).string();
    Core::writeWavStereo16(path.c_str(), channels, int32_t(left.size()), 44100.0f, nullptr, 0);
    return path;
}

void buildOscSampleEditorPage(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("sample-editor-coverage");
    // Layer 0 loads a.wav and layer 1 loads b.wav, so the second file does not overwrite the first
    // in the shared folder.
    for (int32_t layer = 0; layer < 2; ++layer) {
        const std::string path = writeCoverageSampleWav(folder, layer ? "b.wav" : "a.wav");
        (void)core.getPresetHolder()->loadOscillatorSample(0, path.c_str(), layer, -1, -1, 2);
    }
    core.getOscillator(0)->setGeneratorMode(1);
    {
        // The inner scope destroys the frame while the engine and its editor, which the frame
        // points to, still exist.
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, core.getQuorvelEditor());
        Merra::COscSampleEditorContainer* page = CreateOscSampleEditor(&core, &frame, true, 0);
        frame.addView(page);
        frame.draw(&canvas);
        // The first draw covered the page as created. Index 1 then picks the second layer, which
        // exists because the loop above loaded two.
        page->setPageMode(1);
        page->selectStackerSample(1);
        frame.draw(&canvas);
    }
    // Emptied only after the frame has gone, so the editor keeps no page entries from this run.
    if (CQuorvelEditor* editor = core.getQuorvelEditor())
        editor->pages = CQuorvelEditor::PageViews{};
    // With an error code the removal reports failure without throwing, and the result is ignored,
    // so a leftover folder does not stop the run.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

}  // namespace

QV_COVERAGE_PAGE("oscillator sample editor page", buildOscSampleEditorPage);
