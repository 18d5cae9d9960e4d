#pragma once

// The resampler's sample overlay and control overlay over an open editor on the built factory
// skin, in a fake window: sources written as WAV and ".table" files, input scripted as window
// events, the tick driven by hand and the animation tick by a test clock.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EditorResponseFixtures.h"
#include "TopBarFixtures.h"
#include "framework/IPluginParameter.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/resampler/CControlOverlay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/editor/resampler/CWavetableSampleZoomView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/WavWriter.h"
#include "source/files/wavetable_data_t.h"
#include "support/DisplayCanvas.h"
#include "support/FakeWindowInput.h"
#include "support/PngFile.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

namespace resamplertest {

using Merra::CWavetableSampleZoomView;

// The animation tick the fades and the trail read.
inline uint32_t& resamplerTestTick()
{
    static uint32_t tick = 100000;
    return tick;
}
inline uint32_t resamplerTestTickSource() { return resamplerTestTick(); }

// A stereo WAV at 44.1 kHz: a slow sine (or silence), so the waveform is known.
inline std::string writeResamplerTestWav(const std::filesystem::path& folder, const char* name, int32_t frames,
                                         float amplitude)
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

// A ".table" file of waves of waveSize samples, each a ramp of its own height.
inline std::string writeResamplerTestTable(const std::filesystem::path& folder, const char* name, uint32_t waveSize,
                                           uint32_t waves)
{
    std::vector<float> samples(size_t(waveSize) * waves);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float((i % waveSize)) / float(waveSize) * (0.2f + 0.1f * float(i / waveSize));
    wavetable_data_t record(false);
    record.data = samples.data();
    record.numSamples = uint32_t(samples.size());
    record.waveSize = waveSize;
    record.numWaves = waves;
    record.transpose = 0;
    const std::string path = (folder / name).string();
    EXPECT_TRUE(writeQrvlWavetable(record, path.c_str()));
    return path;
}

inline Ostra::IPluginParameter* resamplerParameter(CQuorvel& core, int32_t osc, int32_t index)
{
    return core.getModuleParameter(3, osc, index);
}

class ResamplerOverlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        windows = std::make_unique<testsupport::FakeWindowInput>();
        fake = windows->system();
        Merra::installTickCountSource(&resamplerTestTickSource);
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        folder = testsupport::makeTemporaryFolder("resampler-overlay");
        // Its display switch set to show: the editor repeats the switch's state as the show or
        // hide notification whenever the oscillator's source changes.
        if (Merra::CControl* toggle = world->editor()->pages.resamplerOverlaySwitch)
            toggle->setValue(1.0f);
        // The editor's own overlays, as the freeform page's builder made them in the frame with
        // the control overlay given to the sample overlay; both shown and in front.
        overlay = world->editor()->pages.resamplerOverlay;
        ASSERT_NE(overlay, nullptr);
        control = overlay->getControlOverlay();
        ASSERT_NE(control, nullptr);
        overlay->setVisible(true);
        frame()->bringToFront(overlay);
        frame()->bringToFront(control);
        view = overlay->getSampleView();
    }
    void TearDown() override
    {
        world.reset();
        Merra::installTickCountSource(nullptr);
        windows.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    CQuorvel& core() { return world->core(); }
    Merra::CFrame* frame() { return world->frame(); }
    COscillator* osc(int32_t index = 0) { return core().getOscillator(index); }
    CWaveTableProcessor* processor(int32_t index = 0) { return osc(index)->tableProcessor.get(); }
    Ostra::IPluginParameter* parameter(int32_t index, int32_t oscIndex = 0)
    {
        return resamplerParameter(core(), oscIndex, index);
    }
    void advance(uint32_t ms) { resamplerTestTick() += ms; }

    // A resampled source of frames on the oscillator, shown by the overlay.
    void showSource(int32_t index, int32_t frames, float amplitude = 0.5f)
    {
        osc(index)->setWaveSourceKind(2);
        const std::string path =
            writeResamplerTestWav(folder, ("osc" + std::to_string(index) + ".wav").c_str(), frames, amplitude);
        ASSERT_TRUE(processor(index)->loadResamplerFile(path.c_str()));
        overlay->setOscillator(index);
    }

    // The sample view alone on a black canvas, in the overlay's coordinates.
    std::unique_ptr<displaytest::AggCanvas> drawView()
    {
        auto canvas = std::make_unique<displaytest::AggCanvas>(440, 170);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        view->draw(canvas->context());
        canvas->finish();
        if (const char* keep = std::getenv("QV_KEEP_RESAMPLER_PNG")) {
            testsupport::RgbaImage image;
            image.width = canvas->width;
            image.height = canvas->height;
            for (int y = 0; y < canvas->height; ++y)
                for (int x = 0; x < canvas->width; ++x) {
                    const Merra::CColor c = canvas->at(x, y);
                    image.pixels.insert(image.pixels.end(), {c.red, c.green, c.blue, 255});
                }
            testsupport::writePng(std::string(keep) + "/" + std::to_string(keptPictures_++) + ".png", image);
        }
        return canvas;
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
    // In the overlay's coordinates; button 1 left, 2 middle, 3 right.
    void press(double x, double y, uint32_t state = 0, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonPress, inFrame(x, y), state, button);
    }
    void moveTo(double x, double y, uint32_t state = gui::kXButton1Mask)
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
    Merra::CPoint displayCentre() const
    {
        const Merra::CRect& d = view->getDisplayRect();
        return Merra::CPoint((d.left + d.right) / 2.0, (d.top + d.bottom) / 2.0);
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<testsupport::FakeWindowInput> windows;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    std::filesystem::path folder;
    Merra::CWavetableSampleOverlay* overlay = nullptr;
    Merra::CControlOverlay* control = nullptr;
    CWavetableSampleZoomView* view = nullptr;

private:
    int keptPictures_ = 0;
};

}  // namespace resamplertest
