#pragma once

// The spectral editor page as the open editor built it, over the built factory skin, in a fake
// window: the centre tab on "EDITOR", six oscillators in use and the page on oscillator 2; input
// by window events in GUI units, the filter read back from the engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EditorResponseFixtures.h"
#include "TopBarFixtures.h"
#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/content/CContentInstallationGuide.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/spectral/CSpectralBinEditor.h"
#include "source/editor/spectral/CSpectralEditor.h"
#include "source/editor/spectral/CSpectralHarmonicEditor.h"
#include "source/editor/spectral/CWaveTable_SpectralEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CUndoManager.h"
#include "support/FakeWindowInput.h"
#include "support/ScratchConfig.h"

namespace spectraltest {

class SpectralPageTest : public testing::Test {
protected:
    static constexpr int32_t kShown = 2;

    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        windows = std::make_unique<testsupport::FakeWindowInput>();
        fake = windows->system();
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        CModuleKeeper* keeper = core().getModuleKeeper();
        while (keeper->countActiveModules(kModuleOscillator) < 6)
            ASSERT_NE(keeper->activateFirstInactive(kModuleOscillator), nullptr);
        // No factory library here: its installation guide would lie over every page.
        for (int32_t i = 0; i < frame()->getNbViews(); ++i)
            if (auto* guide = dynamic_cast<Merra::CContentInstallationGuide*>(frame()->getView(i)))
                guide->setVisible(false);
        page = world->editor()->pages.spectralEditor;
        ASSERT_NE(page, nullptr);
        if (CDynamicTabView* centre = world->editor()->pages.centerTabs)
            centre->selectTab(0);
        page->setVisible(true);
        page->switchParameters(kShown);
        setKind(Merra::CSpectralEditor::kFree);
        core().getUndoManager()->clear();
    }
    void TearDown() override
    {
        world.reset();
        windows.reset();
    }

    CQuorvel& core() { return world->core(); }
    Merra::CFrame* frame() { return world->frame(); }
    COscillator& oscillator(int32_t i) { return *core().getOscillator(i); }

    // Through the page's own kind button, as a click would.
    void setKind(int32_t kind)
    {
        Merra::Merra_ActionButton* button = page->getKindButton(kind);
        button->setValue(1.0f);
        page->valueChanged(button);
    }
    std::vector<float> gains(int32_t osc)
    {
        std::vector<float> out(2048);
        oscillator(osc).manipulator.readSpectrum(out.data());
        return out;
    }
    void writeGains(int32_t osc, float value)
    {
        std::vector<float> all(2048, value);
        oscillator(osc).manipulator.writeSpectrum(all.data());
    }

    // GUI units in, window pixels out (the editor's zoom).
    void send(gui::RawInput::Type type, double guiX, double guiY, uint32_t state, uint32_t button)
    {
        windows->sendInFrame(*frame(), type, Merra::CPoint(guiX, guiY), button, state);
    }
    // A press, moves through the points and the release at the last; modifiers held throughout.
    void drag(const std::vector<Merra::CPoint>& points, uint32_t modifiers = 0, uint32_t button = 1)
    {
        const uint32_t held = button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask;
        send(gui::RawInput::kButtonPress, points.front().x, points.front().y, modifiers, button);
        for (size_t i = 1; i < points.size(); ++i)
            send(gui::RawInput::kMotion, points[i].x, points[i].y, modifiers | held, 0);
        send(gui::RawInput::kButtonRelease, points.back().x, points.back().y, modifiers | held, button);
    }
    void hover(const Merra::CPoint& p) { send(gui::RawInput::kMotion, p.x, p.y, 0, 0); }

    // A point in a view's parent's coordinates, in frame coordinates.
    static Merra::CPoint inFrame(const Merra::CView* view, Merra::CPoint p)
    {
        Merra::CRect r(p.x, p.y, p.x + 1, p.y + 1);
        Merra::convertRectToAncestor(nullptr, view, r);
        return Merra::CPoint(r.left, r.top);
    }

    // The hint line's text.
    std::string hint()
    {
        auto* hack = dynamic_cast<CFrameHack*>(frame());
        const char* text = hack && hack->getReadout() ? hack->getReadout()->getText() : nullptr;
        return text ? text : "";
    }
    int32_t steps() { return core().getUndoManager()->getStepCount(); }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<testsupport::FakeWindowInput> windows;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    Merra::CSpectralEditor* page = nullptr;
};

}  // namespace spectraltest
