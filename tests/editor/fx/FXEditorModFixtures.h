#pragma once

// A clipper in a slot of a core, its parameters registered as modulation targets, a root frame
// in a fake window over which a velocity dropper sits, and an effect editor shown in the frame:
// for the tests of the effect editors' building operations and shared controls. The skin is the
// modulation widgets' test skin with the controls' items added.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../widgets/ModWidgetFixtures.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CFXClipper.h"
#include "support/FXTestEffects.h"
#include "support/FakeWindowInput.h"

namespace fxmodtest {

constexpr int32_t kBus = 1;
constexpr int32_t kSlot = 4;
const Merra::CColor kTextColour(255, 255, 0, 255);
const Merra::CColor kBoxFill(40, 0, 40, 255);

// Dial at (120, 40) 40 x 40, value box and menu at y 100, range slider at the top right, button
// below it; the velocity dropper of the modulation skin sits at (10, 150).
inline std::string fxControlsSkinText()
{
    return modwidgettest::modSkinText() +
           "kDisplayColor4=(255,0,0,255)\n"
           "fx.insertfx.default.textbox.style=1\n"
           "fx.insertfx.default.textbox.line_width=1\n"
           "fx.insertfx.default.textbox.frame_color=(0,90,0,255)\n"
           "fx.insertfx.default.textbox.fill_color=(40,0,40,255)\n"
           "fx.insertfx.probe.dial.drive.pos=(120,40),(40,40)\n"
           "fx.insertfx.probe.dial.drive.use_macro_dial=2\n"
           "fx.insertfx.probe.dial.drive.line_width=4\n"
           "fx.insertfx.probe.dial.drive.corona_color=(0,200,0,255)\n"
           "fx.insertfx.probe.dial.drive.corona_bg=(90,0,0,255)\n"
           "fx.insertfx.probe.dial.drive.style=1\n"
           "fx.insertfx.probe.dial.drive.inner.color=(0,0,200,255)\n"
           "fx.insertfx.probe.dial.drive.inner.size=20\n"
           "fx.insertfx.probe.dial.drive.controller_offset=(-4,-4)\n"
           "fx.insertfx.probe.textbox.drive.pos=(110,100),(60,16)\n"
           "fx.insertfx.probe.textbox.drive.font.color=(255,255,0,255)\n"
           "fx.insertfx.probe.textbox.drive.font.size=12\n"
           "fx.insertfx.probe.textbox.drive.font.face=0\n"
           "fx.insertfx.probe.textbox.mode.pos=(200,100),(80,16)\n"
           "fx.insertfx.probe.textbox.mode.font.color=(255,255,0,255)\n"
           "fx.insertfx.probe.textbox.mode.font.size=12\n"
           "fx.insertfx.probe.textbox.mode.font.face=0\n"
           "fx.insertfx.probe.slider.freq.pos=(190,10),(200,20)\n"
           "fx.insertfx.probe.slider.freq.bg_color=(0,0,0,255)\n"
           "fx.insertfx.probe.slider.freq.bar_color=(0,0,255,255)\n"
           "fx.insertfx.probe.slider.freq.handle_color=(0,100,0,255)\n"
           "fx.insertfx.probe.slider.freq.frame_color=(0,0,0,255)\n"
           "fx.insertfx.probe.button.on.bitmap_path=none.png\n"
           "fx.insertfx.probe.button.on.pos=(300,60),(30,16)\n"
           "fx.insertfx.probe.button.on.color=(0,220,0,255)\n";
}

class FXEditorModTest : public modwidgettest::ModWidgetTest {
protected:
    FXEditorModTest()
    {
        std::map<std::string, std::string> files = modwidgettest::modSkinFiles();
        files["editor/skin.txt"] = fxControlsSkinText();
        skin.load(files);
    }
    void SetUp() override
    {
        ModWidgetTest::SetUp();
        CFXManager& fx = *core->getFXManager();
        clipper = fx.createEffect(32);
        ASSERT_NE(clipper, nullptr);
        fxtest::placeEffect(fx, kBus, kSlot, clipper, 32);
        fx.registerSlotTargets(kBus, kSlot, clipper);
        frame = makeFrame(&hostWindow);
        ASSERT_TRUE(input.attach(*frame));
        dropper = new Merra::CModulationSourceDropper("main.mod.velocity", frame.get(), core, velocity(), true);
        frame->addView(dropper);
        area = new Merra::CViewContainer(Merra::CRect(0, 0, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight));
        area->setTransparency(true);
        frame->addView(area);
        editor = new CFXGenericEditor(clipper);
        editor->attachToContainer(area);
    }
    void TearDown() override
    {
        if (editor) {
            editor->detachFromContainer();
            editor->forget();
            editor = nullptr;
        }
        frame.reset();
        input.pump();
        if (clipper)
            core->getFXManager()->removeEffect(kBus, kSlot);
        ModWidgetTest::TearDown();
    }

    static mod_source_t* velocity() { return source("MMX_MIDI_VELO"); }
    Ostra::ParameterProperty* parameter(int32_t index) { return clipper->getProperty(index); }
    mod_target_t* targetOf(int32_t index)
    {
        return static_cast<mod_target_t*>(parameter(index)->getValueLabel(CFXManager::kTargetLabelKey));
    }
    // What the matrix adds to the parameter (normalised), as the audio thread leaves it.
    void setModulationOffset(int32_t index, float offset) { clipper->getParameter(index)[1] = offset; }

    void send(gui::RawInput::Type type, int x, int y, uint32_t button = 0, uint32_t state = 0, uint64_t gap = 700)
    {
        input.send(type, x, y, button, state, gap);
    }
    void click(int x, int y)
    {
        send(gui::RawInput::kButtonPress, x, y, 1);
        send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
    }
    void drag(int fromX, int fromY, int toX, int toY)
    {
        send(gui::RawInput::kButtonPress, fromX, fromY, 1);
        send(gui::RawInput::kMotion, (fromX + toX) / 2, (fromY + toY) / 2, 0, testsupport::FakeWindowInput::kLeftHeld);
        send(gui::RawInput::kMotion, toX, toY, 0, testsupport::FakeWindowInput::kLeftHeld);
        send(gui::RawInput::kButtonRelease, toX, toY, 1, testsupport::FakeWindowInput::kLeftHeld);
    }
    // The velocity source dragged from its dropper and let go at the point.
    void dropVelocityAt(int x, int y)
    {
        send(gui::RawInput::kButtonPress, 50, 160, 1);
        send(gui::RawInput::kMotion, 50, 120, 0, testsupport::FakeWindowInput::kLeftHeld);
        send(gui::RawInput::kMotion, x, y, 0, testsupport::FakeWindowInput::kLeftHeld);
        send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
    }
    // The velocity source dragged from its dropper and held over the point.
    void holdVelocityOver(int x, int y)
    {
        send(gui::RawInput::kButtonPress, 50, 160, 1);
        send(gui::RawInput::kMotion, 50, 120, 0, testsupport::FakeWindowInput::kLeftHeld);
        send(gui::RawInput::kMotion, x, y, 0, testsupport::FakeWindowInput::kLeftHeld);
    }
    void releaseAt(int x, int y)
    {
        send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
    }
    std::unique_ptr<displaytest::Canvas> paint() { return modwidgettest::paintFrameCanvas(*frame); }

    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    std::unique_ptr<CFrameHack> frame;
    Merra::CModulationSourceDropper* dropper = nullptr;
    Merra::CViewContainer* area = nullptr;
    CInsertFX* clipper = nullptr;
    CFXGenericEditor* editor = nullptr;
};

}  // namespace fxmodtest
