#pragma once

// The drum-kit page of the oscillator area in an open editor over the built factory skin, in a
// fake window: slot clicks and drags by window events, generated WAV files to drop and load.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "osc/OscAreaFixtures.h"
#include "source/files/WavWriter.h"
#include "framework/IPluginParameter.h"
#include "framework/IProcessContext.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/drumkit/CDrumKitContainer.h"
#include "source/editor/drumkit/CDrumKitSlotView.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "support/TestSupport.h"

namespace drumkittest {

using Merra::CPoint;
using Merra::CRect;

class DrumKitPageTest : public oscareatest::OscAreaTest {
protected:
    void SetUp() override
    {
        OscAreaTest::SetUp();
        ASSERT_NE(tabs, nullptr);
        tabs->selectTab(lastTab());
        findPanel();
        ASSERT_NE(panel, nullptr);
        folder = testsupport::makeTemporaryFolder("qv-drumkit-page");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        OscAreaTest::TearDown();
    }
    void findPanel()
    {
        panel = nullptr;
        for (int32_t index = 0; index < 32; ++index) {
            Merra::CViewContainer* page = tabs->getTabPage(index);
            for (int32_t i = 0; page && i < page->getNbViews(); ++i)
                if (auto* p = dynamic_cast<Merra::CDrumKitContainer*>(page->getView(i)))
                    panel = p;
        }
    }

    Merra::CDrumKitSlotView* slot(int32_t n) { return panel->getSlotView(n); }
    CDrumKitModule& kit() { return *core().getDrumKitModule(); }
    Ostra::IPluginParameter* slotParameter(int32_t slotIndex, int32_t k)
    {
        return core().getModuleParameter(4, slotIndex, k);
    }

    // The centre of a view, in frame coordinates.
    CPoint centreOf(const Merra::CView* view)
    {
        const CRect r = inFrame(view, view->getViewSize());
        return CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
    }
    // A point on the slot's name, which takes no clicks itself: the slot view gets them.
    CPoint slotPoint(int32_t n) { return centreOf(slot(n)->getLabel()); }

    // A click with the modifier bits of the window system held (shift, control).
    void clickWith(const CPoint& p, uint32_t modifiers, uint32_t button = 1)
    {
        const uint32_t held = button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask;
        send(gui::RawInput::kButtonPress, int(p.x), int(p.y), modifiers, button);
        send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), modifiers | held, button);
    }
    // A vertical drag by dy GUI units (negative is up) with the left button.
    void dragBy(const CPoint& p, int dy, uint32_t modifiers = 0)
    {
        send(gui::RawInput::kButtonPress, int(p.x), int(p.y), modifiers, 1);
        for (int step = 1; step <= 4; ++step)
            send(gui::RawInput::kMotion, int(p.x), int(p.y) + dy * step / 4, modifiers | gui::kXButton1Mask, 0);
        send(gui::RawInput::kButtonRelease, int(p.x), int(p.y) + dy, modifiers | gui::kXButton1Mask, 1);
    }

    // One audio block of the host.
    void renderBlock(int32_t frames)
    {
        std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(static_cast<size_t>(frames)));
        std::vector<float*> outputs;
        for (std::vector<float>& buffer : buffers)
            outputs.push_back(buffer.data());
        Ostra::CProcessContext context(nullptr, 0, outputs.data(), int32_t(outputs.size()), nullptr, frames);
        core().process(&context);
    }

    std::vector<int32_t> selection()
    {
        std::vector<int32_t> out;
        for (Merra::CDrumKitSlotView* view : panel->getSelection())
            out.push_back(view->getSlotIndex());
        return out;
    }

    // A short stereo tone as a WAV file in the test folder.
    std::string writeWav(const std::string& name, float level = 0.5f, int32_t frames = 4410)
    {
        const std::string path = (folder / name).string();
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i)
            left[size_t(i)] = right[size_t(i)] = level * float(std::sin(0.0628 * double(i)));
        float* channels[2] = {left.data(), right.data()};
        Core::writeWavStereo16(path.c_str(), channels, frames, 44100.0f, nullptr, 0);
        return path;
    }

    Merra::CDrumKitContainer* panel = nullptr;
    std::filesystem::path folder;
};

}  // namespace drumkittest
