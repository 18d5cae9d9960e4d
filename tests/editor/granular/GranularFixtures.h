#pragma once

// A granular oscillator's sample and the overlay over an open editor on the built factory skin,
// in a fake window: samples written as WAV files, input scripted as window events.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EditorResponseFixtures.h"
#include "TopBarFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/granular/CGranularSampleOverlay.h"
#include "source/editor/granular/CGranularSampleZoomView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/FakeWindowInput.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

namespace granulartest {

constexpr int32_t kRangeStartParameter = 158;
constexpr int32_t kRangeEndParameter = 159;
constexpr int32_t kPositionParameter = 139;
constexpr int32_t kGrainSizeParameter = 142;

// A mono-looking stereo WAV of frames at 44.1 kHz: a slow sine, so the waveform is visible.
inline std::string writeGranularTestWav(const std::filesystem::path& folder, const char* name, int32_t frames,
                                        float amplitude = 0.5f)
{
    std::vector<float> left(size_t(std::max(frames, 1)), 0.0f);
    for (int32_t i = 0; i < frames; ++i)
        left[size_t(i)] = amplitude * float(std::sin(6.283185307 * i / 2205.0));
    std::vector<float> right = left;
    float* channels[2] = {left.data(), right.data()};
    const std::string path = (folder / name).string();
    Core::writeWavStereo16(path.c_str(), channels, frames, 44100.0f, nullptr, 0);
    return path;
}

// Loads the file as the oscillator's granular sample; true when the load worked.
inline bool loadGranularTestSample(CQuorvel& core, int32_t osc, const std::string& path)
{
    const Core::CResult result = core.getPresetHolder()->loadOscillatorSample(osc, path.c_str(), 0, -1, -1, 3);
    core.getOscillator(osc)->setGeneratorMode(2);
    return result.code == 0;
}

inline Ostra::IPluginParameter* oscParameter(CQuorvel& core, int32_t osc, int32_t index)
{
    return core.getModuleParameter(3, osc, index);
}

class GranularOverlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        windows = std::make_unique<testsupport::FakeWindowInput>();
        fake = windows->system();
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        folder = testsupport::makeTemporaryFolder("granular-overlay");
        // The editor's own overlay, shown and in front as the granular page shows it.
        overlay = world->editor()->pages.granularOverlay;
        ASSERT_NE(overlay, nullptr);
        overlay->setVisible(true);
        frame()->bringToFront(overlay);
        view = overlay->getSampleView();
    }
    void TearDown() override
    {
        world.reset();
        windows.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    CQuorvel& core() { return world->core(); }
    Merra::CFrame* frame() { return world->frame(); }

    // A sample of frames on the oscillator, shown by the overlay.
    void showSample(int32_t osc, int32_t frames, float amplitude = 0.5f)
    {
        const std::string path =
            writeGranularTestWav(folder, ("osc" + std::to_string(osc) + ".wav").c_str(), frames, amplitude);
        ASSERT_TRUE(loadGranularTestSample(core(), osc, path));
        overlay->setOscillator(osc);
    }

    // A point of the sample view's parent (the overlay) in frame coordinates.
    Merra::CPoint inFrame(double x, double y) const
    {
        Merra::CRect r(x, y, x + 1, y + 1);
        Merra::convertRectToAncestor(nullptr, view, r);
        return Merra::CPoint(r.left, r.top);
    }
    // Frame coordinates in, window pixels out (the editor's zoom).
    void send(gui::RawInput::Type type, const Merra::CPoint& p, uint32_t state, uint32_t button)
    {
        windows->sendInFrame(*frame(), type, p, button, state);
    }
    // In the overlay's coordinates.
    void press(double x, double y, uint32_t state = 0, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonPress, inFrame(x, y), state, button);
    }
    void dragTo(double x, double y, uint32_t state = gui::kXButton1Mask)
    {
        send(gui::RawInput::kMotion, inFrame(x, y), state, 0);
    }
    void release(double x, double y, uint32_t state = gui::kXButton1Mask, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonRelease, inFrame(x, y), state, button);
    }
    // One wheel notch: button 4 is up (zoom in), 5 down.
    void wheel(double x, double y, bool up, uint32_t state = 0)
    {
        send(gui::RawInput::kButtonPress, inFrame(x, y), state, up ? 4 : 5);
        send(gui::RawInput::kButtonRelease, inFrame(x, y), state, up ? 4 : 5);
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<testsupport::FakeWindowInput> windows;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    std::filesystem::path folder;
    Merra::CGranularSampleOverlay* overlay = nullptr;
    Merra::CGranularSampleZoomView* view = nullptr;
};

}  // namespace granulartest
