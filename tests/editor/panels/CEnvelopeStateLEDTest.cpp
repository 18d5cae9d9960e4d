// The envelope light: the lit frame blended over the unlit one at 255 x level squared, polled
// only while its page is shown, redrawn through the GUI event loop only on a change.
#include "source/editor/panels/CEnvelopeStateLED.h"

#include <gtest/gtest.h>

#include <memory>

#include "PanelFixtures.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CViewContainer.h"
#include "support/TimerStepper.h"

namespace envelopeledtest {

using Merra::CEnvelopeStateLED;
using Merra::CRect;

int brightness(const Merra::CColor& c) { return c.red + c.green + c.blue; }

TEST(CEnvelopeStateLED, LitAlphaIsTheSquareLawTruncated)
{
    struct Row {
        float level;
        int32_t alpha;
    };
    for (const Row& row : {Row{0.0f, 0}, Row{-0.5f, 0}, Row{0.1f, 2}, Row{0.5f, 63}, Row{1.0f, 255}, Row{2.0f, 255}})
        EXPECT_EQ(CEnvelopeStateLED::litAlpha(row.level), row.alpha) << row.level;
}

class LedInWindow : public testing::Test {
protected:
    void SetUp() override
    {
        page = new Merra::CViewContainer(CRect(100, 100, 200, 160), world.frame());
        world.frame()->addView(page);
        led = new CEnvelopeStateLED(CRect(20, 20, 34, 34), kModuleAmp, 0, &world.core());
        page->addView(led);
    }
    // The light alone on a canvas; the pixel at its middle.
    Merra::CColor middlePixel()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 60, 60);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        led->draw(canvas->context());
        canvas->finish();
        return canvas->at(27, 27);
    }
    // The picture's frame at full opacity in the light's place.
    Merra::CColor framePixel(Merra::CBitmap* bitmap, int frame)
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 60, 60);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        bitmap->draw(canvas->context(), led->getViewSize(), Merra::CPoint(0, frame * 14));
        canvas->finish();
        return canvas->at(27, 27);
    }
    void tick()
    {
        led->onTimer(5);
        world.window.fake->pump();
    }

    mixertest::MixerWindow world;
    Merra::CViewContainer* page = nullptr;
    CEnvelopeStateLED* led = nullptr;
};

TEST_F(LedInWindow, WithANoteHeldTheLitFrameFollowsTheSquareOfTheLevel)
{
    Merra::CBitmap* bitmap = Merra::getSkinFile()->getBitmap("amp.led.bitmap_path");
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->getHeight(), 28) << "two frames of 14";
    EXPECT_EQ(brightness(middlePixel()), 0) << "no picture set: nothing drawn";
    led->setBitmap(bitmap);
    const Merra::CColor unlit = framePixel(bitmap, 0);
    const Merra::CColor lit = framePixel(bitmap, 1);
    ASSERT_GT(std::abs(int(lit.blue) - int(unlit.blue)), 60) << "the frames differ";
    tick();
    EXPECT_EQ(led->getLevel(), 0.0f);
    EXPECT_EQ(brightness(middlePixel()), brightness(unlit)) << "silent: the unlit frame only";

    // A slow attack: the level is on its way up after two blocks.
    Ostra::IPluginParameter* attack = world.core().getModuleParameter(kParamKindAnalogEnvelope, 0, 0);
    attack->setNormalized(0.6, 1);
    paneltest::NotePlayer player(world.core());
    player.render(1);
    player.noteOn();
    // Until the level is well on its way up, within half a second.
    for (int32_t b = 0; b < 40 && led->getLevel() < 0.3f; ++b) {
        player.render(1);
        tick();
    }
    const float level = led->getLevel();
    EXPECT_FLOAT_EQ(level, world.core().queryModuleDisplayValue(kModuleAmp, 0));
    ASSERT_GT(level, 0.3f);
    ASSERT_LT(level, 0.999f) << "a level between the ends tells the law from a switch";
    const Merra::CColor shown = middlePixel();
    const double measured = double(int(shown.blue) - int(unlit.blue)) / double(int(lit.blue) - int(unlit.blue));
    // One step of 8-bit blending either way.
    EXPECT_NEAR(measured, CEnvelopeStateLED::litAlpha(level) / 255.0, 2.5 / 255.0) << "level " << level;
}

TEST_F(LedInWindow, OnlyAChangeRedrawsAndOnlyThroughTheEventLoop)
{
    led->setBitmap(Merra::getSkinFile()->getBitmap("amp.led.bitmap_path"));
    tick();
    led->setDirty(false);
    led->onTimer(5);
    world.window.fake->pump();
    EXPECT_FALSE(led->isDirty()) << "the same level: no redraw";

    paneltest::NotePlayer player(world.core());
    player.render(1);
    player.noteOn();
    player.render(2);
    led->onTimer(5);
    EXPECT_GT(led->getLevel(), 0.0f);
    EXPECT_FALSE(led->isDirty()) << "not before the event loop runs";
    world.window.fake->pump();
    EXPECT_TRUE(led->isDirty());
}

// Under the timer thread's own passes: a hidden light's entry rests, and a shown one reads its
// level without the frame lock until some view tree changes.
TEST_F(LedInWindow, OnTheTimerThreadAHiddenLightRestsAndAShownOneNeedsNoFrameLock)
{
    const auto resting = [this] {
        for (const Merra::TimerEntry& entry : Merra::getTimerEntries())
            if (entry.object == led)
                return entry.restingAt != 0;
        ADD_FAILURE() << "the light has no timer entry";
        return false;
    };
    testsupport::TimerStepper stepper;
    // The stepper stopped the thread the light started; its registration starts the stepped one.
    Merra::CTimerObject::registerTimer(led, CEnvelopeStateLED::kPollIntervalMs, false);
    page->setVisible(false);
    stepper.passes(2);
    EXPECT_TRUE(resting()) << "hidden: its calls are skipped";

    page->setVisible(true);
    stepper.passes(2);
    EXPECT_FALSE(resting()) << "a change of the tree wakes it";

    // Shown and known to show: a held frame lock does not keep the new level out. A slow attack
    // keeps the level moving.
    world.core().getModuleParameter(kParamKindAnalogEnvelope, 0, 0)->setNormalized(0.6, 1);
    paneltest::NotePlayer player(world.core());
    player.render(1);
    player.noteOn();
    player.render(2);
    ASSERT_GT(world.core().queryModuleDisplayValue(kModuleAmp, 0), 0.0f);
    {
        Merra::CFrameLock held(world.frame());
        stepper.passes(1);
    }
    EXPECT_GT(led->getLevel(), 0.0f);

    // After a tree change it asks again, under the lock it only tries: a held lock skips the tick.
    player.render(4);
    const float before = led->getLevel();
    ASSERT_NE(world.core().queryModuleDisplayValue(kModuleAmp, 0), before);
    page->setViewSize(CRect(100, 100, 201, 160));
    {
        Merra::CFrameLock held(world.frame());
        stepper.passes(1);
    }
    EXPECT_EQ(led->getLevel(), before);
    stepper.passes(1);
    EXPECT_EQ(led->getLevel(), world.core().queryModuleDisplayValue(kModuleAmp, 0));
}

// With no voice a dark light's entry rests, so that the thread has nothing to wake for; the
// voice of a note ends the rest and the light turns on at its next pass, one period later.
TEST_F(LedInWindow, OnTheTimerThreadADarkLightRestsUntilAVoiceStartsAndThenTurnsOnAtItsNextPass)
{
    const auto restingForSound = [this] {
        for (const Merra::TimerEntry& entry : Merra::getTimerEntries())
            if (entry.object == led)
                return entry.restingUntilSoundStart != 0;
        ADD_FAILURE() << "the light has no timer entry";
        return false;
    };
    testsupport::TimerStepper stepper;
    Merra::CTimerObject::registerTimer(led, CEnvelopeStateLED::kPollIntervalMs, false);
    stepper.passes(2);
    EXPECT_TRUE(restingForSound()) << "no voice: nothing can light it";
    EXPECT_EQ(led->getLevel(), 0.0f);

    paneltest::NotePlayer player(world.core());
    player.render(1);
    player.noteOn();
    player.render(2);
    ASSERT_GT(world.core().queryModuleDisplayValue(kModuleAmp, 0), 0.0f);
    stepper.passes(1);
    EXPECT_GT(led->getLevel(), 0.0f) << "lit at the first pass after the voice started";
    EXPECT_FALSE(restingForSound()) << "a lit light follows its envelope";
    player.render(1);
    stepper.passes(1);
    EXPECT_EQ(led->getLevel(), world.core().queryModuleDisplayValue(kModuleAmp, 0)) << "every pass while it sounds";
}

TEST_F(LedInWindow, AHiddenPageAsksNothingAndKeepsItsLastLevel)
{
    page->setVisible(false);
    paneltest::NotePlayer player(world.core());
    player.render(1);
    player.noteOn();
    player.render(2);
    ASSERT_GT(world.core().queryModuleDisplayValue(kModuleAmp, 0), 0.0f);
    tick();
    EXPECT_EQ(led->getLevel(), 0.0f) << "a hidden light reads no level";
    page->setVisible(true);
    tick();
    EXPECT_GT(led->getLevel(), 0.0f) << "refreshed on the first tick shown";

    // A copy starts where the light is.
    Merra::CBitmap* bitmap = Merra::getSkinFile()->getBitmap("amp.led.bitmap_path");
    led->setBitmap(bitmap);
    std::unique_ptr<CEnvelopeStateLED, void (*)(CEnvelopeStateLED*)> copy(
        static_cast<CEnvelopeStateLED*>(led->newCopy()), [](CEnvelopeStateLED* l) { l->forget(); });
    EXPECT_EQ(copy->getLevel(), led->getLevel());
    EXPECT_EQ(copy->getBitmap(), bitmap);
    EXPECT_EQ(copy->getModuleType(), kModuleAmp);
    EXPECT_TRUE(copy->isTypeOf("CEnvelopeStateLED"));
    EXPECT_TRUE(copy->isTypeOf("CView"));
    EXPECT_FALSE(copy->isTypeOf("CControl"));
}

}  // namespace envelopeledtest
