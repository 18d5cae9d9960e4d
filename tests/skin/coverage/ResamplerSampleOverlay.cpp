// The resampler's sample overlay over a fresh core's first oscillator with a generated source:
// the overlay with its sample view and scrollbar, and the control overlay with its three
// switches, drawn once.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/resampler/CControlOverlay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/files/WavWriter.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildResamplerSampleOverlay(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("resampler-coverage");
    COscillator* oscillator = engine.core().getOscillator(0);
    // The source kind is set before the file is loaded into the oscillator's table processor
    // further down.
    oscillator->setWaveSourceKind(2);
    // Half a second at 44100 Hz. With 441 samples to a cycle, the 22050 samples hold fifty full
    // cycles of a 100 Hz sine at half scale.
    std::vector<float> left(22050);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.5f * float(std::sin(6.283185307 * double(i) / 441.0));
    // Both channels point at the same buffer, so the file has identical sides without a second
    // copy.
    float* channels[2] = {left.data(), left.data()};
    const std::string wav = (folder / "source.wav").string();
    Core::writeWavStereo16(wav.c_str(), channels, int32_t(left.size()), 44100.0f, nullptr, 0);
    // The file has to be on disk by now, and the load comes before the overlays are created so
    // that they are built over an oscillator that already has its source.
    oscillator->tableProcessor->loadResamplerFile(wav.c_str());
    {
        const Merra::CSkinFile::freeform_layout_t& layout = Merra::getSkinFile()->freeformLayout;
        // This frame has no editor; the overlays get the frame and the core directly.
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, nullptr);
        auto* overlay = new Merra::CWavetableSampleOverlay(layout.overlay_pos, &frame, &engine.core());
        frame.addView(overlay);
        auto* control = new Merra::CControlOverlay(layout.controller_pos, &frame, &engine.core());
        frame.addView(control);
        // The overlay is given its control view once both exist, and is made visible after that,
        // ahead of the single draw.
        overlay->setControlOverlay(control);
        overlay->setVisible(true);
        frame.draw(&canvas);
    }
    std::error_code error;
    // The folder goes last, after the views are destroyed. The error code overload does not throw,
    // so a failed removal is ignored.
    std::filesystem::remove_all(folder, error);
}

}  // namespace

QV_COVERAGE_PAGE("resampler sample overlay", buildResamplerSampleOverlay);
