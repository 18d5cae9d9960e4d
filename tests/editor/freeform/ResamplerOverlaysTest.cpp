// The resampler's overlays as the freeform page's builder leaves them in an open editor, and the
// editor's side of them: its 'wtfm' display switch clicked through the fake window shows or
// hides the sample overlay with its controls, and a new current oscillator rebinds both.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../resampler/ResamplerFixtures.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CSimpleButtonBar.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/freeform/ResamplerOverlays.h"
#include "source/editor/resampler/CControlOverlay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/EditorFixtures.h"
#include "support/editor/RecordingEditorLayer.h"

namespace resampleroverlaysbuildtest {

using Merra::CPoint;
using Merra::CRect;

// Clicks go through the window to the switch, the switch tells the editor, and the editor passes
// the state on to the overlay and its controls. The tests look at both ends of that path: the
// messages the editor heard and what is visible afterwards.
class ResamplerOverlaysOfTheEditor : public resamplertest::ResamplerOverlayTest {
protected:
    Merra::CSimpleButtonBar* displaySwitch()
    {
        return dynamic_cast<Merra::CSimpleButtonBar*>(world->editor()->pages.resamplerOverlaySwitch);
    }
    // The count runs on through the whole test, so a single click is measured as the difference
    // between two readings.
    int32_t heardByEditor(const char* message) { return testsupport::editorCalls(*world->editor()).count(message); }
    // A point of a button of the switch, in frame coordinates.
    CPoint switchButton(int32_t button)
    {
        // The bar is split into two equal halves and the point is the middle of one. With a left
        // edge of 100 and a width of 40, button 0 gives x = 110 and button 1 gives x = 130.
        CRect r = displaySwitch()->getViewSize();
        Merra::convertRectToAncestor(nullptr, displaySwitch(), r);
        const double width = r.getWidth() / 2.0;
        return CPoint(r.left + width * (button + 0.5), (r.top + r.bottom) / 2.0);
    }
    void clickSwitch(int32_t button)
    {
        const CPoint p = switchButton(button);
        send(gui::RawInput::kButtonPress, p, 0, 1);
        // The release carries the button's mask because X reports the state just before the event,
        // when the button was still down.
        send(gui::RawInput::kButtonRelease, p, gui::kXButton1Mask, 1);
    }
    // Lets a running fade end: the paint after its time hides a faded-out overlay.
    void finishFade()
    {
        // Time alone does not hide the overlay, as it is the next paint that notices the fade is
        // over. The clock therefore goes one millisecond past the fade's length and the overlay is
        // painted once into a canvas of the frame's size. An overlay already hidden needs no
        // paint.
        advance(Merra::CWavetableSampleOverlay::kFadeOutMs + 1);
        displaytest::AggCanvas canvas(int(frame()->getViewSize().getWidth()), int(frame()->getViewSize().getHeight()));
        if (overlay->isVisible())
            overlay->drawRect(canvas.context(), overlay->getViewSize());
    }
    // Oscillators 0..count-1 active, with a resampled source each, shown in the oscillator tabs.
    void activateResamplerOscillators(int32_t count)
    {
        CModuleKeeper& keeper = *core().getModuleKeeper();
        for (int32_t i = 0; i < count; ++i) {
            keeper.setModuleActive(keeper.getModule(kModuleOscillator, i), true);
            // Every oscillator gets a length of its own, 4410, 8820 and 13230 frames for the first
            // three, so that a test can tell from the length whose sample is shown.
            showSource(i, 4410 * (i + 1));
        }
    }
    // The oscillator tab whose module is oscillator index; -1 when none is shown.
    int32_t tabOfOscillator(int32_t index)
    {
        // A tab's position need not equal the oscillator's index, so the tabs are searched for the
        // one that holds the module.
        CDynamicTabView* tabs = world->editor()->pages.oscillatorTabs;
        CBasicModule* module = core().getModuleKeeper()->getModule(kModuleOscillator, index);
        for (int32_t position = 0; position < int32_t(tabs->getOrder().size()); ++position)
            if (tabs->getTabModule(position) == module)
                return position;
        return -1;
    }
};

TEST_F(ResamplerOverlaysOfTheEditor, TheBuilderLeavesTheSwitchAndBothOverlaysInTheFrameFromTheSkin)
{
    const Merra::CSkinFile::freeform_layout_t& layout = Merra::getSkinFile()->freeformLayout;
    Merra::CSimpleButtonBar* bar = displaySwitch();
    ASSERT_NE(bar, nullptr) << "the editor keeps a two-button bar";
    EXPECT_EQ(bar->getTag(), kResamplerDisplaySwitchTag);
    // The tag is put together byte by byte because the value of a literal with several characters
    // is left to the compiler.
    EXPECT_EQ(kResamplerDisplaySwitchTag, int32_t('w') << 24 | int32_t('t') << 16 | int32_t('f') << 8 | int32_t('m'));
    EXPECT_EQ(bar->getButtonCount(), 2);
    EXPECT_EQ(bar->getValue(), 1.0f) << "set to show";
    EXPECT_EQ(bar->getListener(), world->editor());
    // Rectangles are compared as text, so a failure prints both of them.
    EXPECT_EQ(editortest::text(bar->getViewSize()), editortest::text(layout.overlay_display_switch.pos));
    EXPECT_NE(bar->getBackground(), nullptr) << "the skin's strip";

    EXPECT_EQ(overlay->getControlOverlay(), control);
    ASSERT_NE(world->editor()->pages.wavetableEditor, nullptr);
    EXPECT_EQ(world->editor()->pages.wavetableEditor->getWavetableSampleOverlay(), overlay)
        << "the page shows and hides it with its control sets";
    EXPECT_EQ(editortest::text(overlay->getViewSize()), editortest::text(layout.overlay_pos));
    EXPECT_EQ(editortest::text(control->getViewSize()), editortest::text(layout.controller_pos));
    for (const Merra::CView* view : {static_cast<const Merra::CView*>(bar), static_cast<const Merra::CView*>(control),
                                     static_cast<const Merra::CView*>(overlay)})
        EXPECT_TRUE(frame()->isChild(const_cast<Merra::CView*>(view))) << view->getClassName();
}

TEST_F(ResamplerOverlaysOfTheEditor, TheDisplaySwitchClickedHidesAndShowsTheSampleOverlayWithItsControls)
{
    activateResamplerOscillators(1);
    world->editor()->pages.oscillatorTabs->selectTab(tabOfOscillator(0));
    // A fade may still be running from selecting the tab; it has to end before the starting state
    // is checked.
    finishFade();
    ASSERT_TRUE(displaySwitch()->isVisible()) << "shown for a resampler oscillator";
    ASSERT_TRUE(overlay->isVisible());
    ASSERT_TRUE(control->isVisible());

    struct Click {
        int32_t button;
        float value;
        const char* message;
        bool shown;
    };
    // Button 0 is clicked twice: choosing the button that is already on still sends its message,
    // and the overlay stays hidden.
    const Click clicks[] = {
        {0, 0.0f, Notify::HideWaveTableSampleOverlay, false},
        {0, 0.0f, Notify::HideWaveTableSampleOverlay, false},
        {1, 1.0f, Notify::ShowWaveTableSampleOverlay, true},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.message);
        const int32_t shows = heardByEditor(Notify::ShowWaveTableSampleOverlay);
        const int32_t hides = heardByEditor(Notify::HideWaveTableSampleOverlay);
        clickSwitch(click.button);
        EXPECT_EQ(displaySwitch()->getValue(), click.value);
        EXPECT_EQ(heardByEditor(Notify::ShowWaveTableSampleOverlay) - shows, click.shown ? 1 : 0);
        EXPECT_EQ(heardByEditor(Notify::HideWaveTableSampleOverlay) - hides, click.shown ? 0 : 1);
        EXPECT_EQ(control->isVisible(), click.shown) << "the controls follow at once";
        // isShowing gives the wanted state and changes with the click, whereas isVisible stays
        // true until the fade-out has been painted to its end. That is why the latter is checked
        // after finishFade.
        EXPECT_EQ(overlay->isShowing(), click.shown);
        finishFade();
        EXPECT_EQ(overlay->isVisible(), click.shown) << "the overlay after its fade";
    }

    // The switch's state holds when the oscillator comes up again.
    clickSwitch(0);
    finishFade();
    // Updating the pages shows the current oscillator's views again, which must not bring back
    // what the user switched off.
    world->editor()->updateOscillatorEditorPages(frame());
    finishFade();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(control->isVisible());
    // And when the page shows its control sets again for a new preset or sample.
    for (const char* message : {Notify::PresetChanged, Notify::OscSampleChanged}) {
        SCOPED_TRACE(message);
        // Both messages make the page show its control set anew, and the sample overlay is part of
        // that. The switch's state must win over it.
        frame()->notify(nullptr, message);
        finishFade();
        EXPECT_FALSE(overlay->isVisible());
        EXPECT_FALSE(control->isVisible());
    }
    clickSwitch(1);
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_TRUE(overlay->isVisible()) << "switched on, a preset change shows it";
    EXPECT_TRUE(control->isVisible());
}

TEST_F(ResamplerOverlaysOfTheEditor, ANewCurrentOscillatorRebindsTheSampleOverlayAndItsControls)
{
    activateResamplerOscillators(3);
    // Only oscillator 2 plays in reverse, so the reverse button shows whether the controls were
    // read again from the new oscillator.
    processor(2)->setReverse(true);
    CDynamicTabView* tabs = world->editor()->pages.oscillatorTabs;
    // Going to 1 and back to 2 catches a binding that works the first time only, and a reverse
    // button that is set but never cleared.
    for (const int32_t index : {2, 1, 2}) {
        SCOPED_TRACE(index);
        ASSERT_GE(tabOfOscillator(index), 0);
        tabs->selectTab(tabOfOscillator(index));
        // The overlay, its controls and the sample view each keep an oscillator index of their
        // own, so they are checked one by one.
        EXPECT_EQ(overlay->getOscillator(), index);
        EXPECT_EQ(control->getOscillator(), index);
        EXPECT_EQ(view->getOscillatorIndex(), index);
        // At 44100 Hz, oscillator 1 has 8820 frames or 200 ms, and oscillator 2 has 13230 frames
        // or 300 ms.
        EXPECT_NEAR(view->getSampleLengthMs(), 100.0f * float(index + 1), 0.01f) << "that oscillator's source";
        EXPECT_EQ(control->getReverseButton()->getValue(), index == 2 ? 1.0f : 0.0f) << "its switches";
    }
}

}  // namespace resampleroverlaysbuildtest
