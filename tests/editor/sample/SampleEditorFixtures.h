#pragma once

// The editor's own oscillator sample editor over an open editor on the built factory skin, in a
// fake window: samples written as WAV files and loaded into the oscillator's stack, input
// scripted as window events.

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
#include "source/content/CContentInstallationGuide.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/drumkit/CDrumKitSampleEditorContainer.h"
#include "source/editor/sample/CLoopDisplay.h"
#include "source/editor/sample/COscSampleEditorContainer.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/editor/spectral/CSpectralEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/files/CMultiSample.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/FakeWindowInput.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

namespace sampleeditortest {

constexpr int32_t kOscModule = 3;

// A stereo WAV of frames at 44.1 kHz: a sine of the period, so the waveform is visible.
inline std::string writeSampleEditorWav(const std::filesystem::path& folder, const std::string& name, int32_t frames,
                                        float amplitude = 0.5f, double period = 441.0)
{
    std::vector<float> left(size_t(std::max(frames, 1)), 0.0f);
    for (int32_t i = 0; i < frames; ++i)
        left[size_t(i)] = amplitude * float(std::sin(6.283185307 * i / period));
    std::vector<float> right = left;
    float* channels[2] = {left.data(), right.data()};
    const std::string path = (folder / name).string();
    Core::writeWavStereo16(path.c_str(), channels, frames, 44100.0f, nullptr, 0);
    return path;
}

class SampleEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        windows = std::make_unique<testsupport::FakeWindowInput>();
        fake = windows->system();
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        // No factory library here: its installation guide would lie over every page.
        for (int32_t i = 0; i < frame()->getNbViews(); ++i)
            if (auto* guide = dynamic_cast<Merra::CContentInstallationGuide*>(frame()->getView(i)))
                guide->setVisible(false);
        if (CDynamicTabView* centre = world->editor()->pages.centerTabs)
            centre->selectTab(0);
        folder = testsupport::makeTemporaryFolder("sample-editor");
        page = world->editor()->pages.sampleEditor;
        ASSERT_NE(page, nullptr);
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
    COscillator* osc(int32_t o = 0) { return core().getOscillator(o); }
    Ostra::IPluginParameter* parameter(int32_t index, int32_t o = 0) { return core().getModuleParameter(kOscModule, o, index); }

    // WAV samples of these lengths in the oscillator's first layers, as a sample player.
    void loadStack(const std::vector<int32_t>& frames, int32_t o = 0)
    {
        for (size_t n = 0; n < frames.size(); ++n) {
            const std::string name = "osc" + std::to_string(o) + "layer" + std::to_string(n) + ".wav";
            const std::string path = writeSampleEditorWav(folder, name, frames[n]);
            ASSERT_EQ(core().getPresetHolder()->loadOscillatorSample(o, path.c_str(), int32_t(n), -1, -1, 2).code, 0);
        }
        osc(o)->setGeneratorMode(1);
    }
    // The page shown over every other page of the centre area, showing the oscillator.
    void showPage(int32_t o = 0)
    {
        CQuorvelEditor::PageViews& p = world->editor()->pages;
        Merra::CView* others[] = {p.spectralEditor, p.wavetableEditor, p.drumKitSampleEditor, p.granularEditor};
        for (Merra::CView* other : others)
            if (other)
                other->setVisible(false);
        page->setVisible(true);
        page->switchParameters(o);
        frame()->notify(nullptr, Notify::OscSampleChanged);
    }
    // The zone the sample editor edits, of the layer's multisample.
    sample_zone_t* zoneOf(int32_t layer, int32_t o = 0)
    {
        CMultiSample* sample = osc(o)->stackSlots[layer];
        return sample ? sample->getZone(60, 1.0f, 0.0f) : nullptr;
    }

    // A point of the view's parent in frame coordinates.
    Merra::CPoint inFrame(const Merra::CView* view, double x, double y) const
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
    // In the coordinates of the view's parent.
    void press(const Merra::CView* view, double x, double y, uint32_t state = 0, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonPress, inFrame(view, x, y), state, button);
    }
    void dragTo(const Merra::CView* view, double x, double y, uint32_t state = gui::kXButton1Mask)
    {
        send(gui::RawInput::kMotion, inFrame(view, x, y), state, 0);
    }
    void release(const Merra::CView* view, double x, double y, uint32_t state = gui::kXButton1Mask, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonRelease, inFrame(view, x, y), state, button);
    }
    void click(const Merra::CView* view, double x, double y, uint32_t button = 1)
    {
        const uint32_t mask = button == 2 ? gui::kXButton2Mask : button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask;
        press(view, x, y, 0, button);
        release(view, x, y, mask, button);
    }
    void wheel(const Merra::CView* view, double x, double y, bool up, uint32_t state = 0)
    {
        send(gui::RawInput::kButtonPress, inFrame(view, x, y), state, up ? 4 : 5);
        send(gui::RawInput::kButtonRelease, inFrame(view, x, y), state, up ? 4 : 5);
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<testsupport::FakeWindowInput> windows;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    std::filesystem::path folder;
    Merra::COscSampleEditorContainer* page = nullptr;
};

}  // namespace sampleeditortest
