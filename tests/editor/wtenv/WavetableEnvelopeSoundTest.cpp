// What the step view's edits do to a held note: the oscillator plays a wavetable whose position
// the envelope's sequencer drives, and the envelope's rendered output for the note follows a
// step's mode chosen in the step view.
#include <gtest/gtest.h>

#include "WavetableEnvelopeFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "support/engine/MidiRecords.h"

namespace {

using Merra::CPoint;
using wtenvtest::WavetableEnvelopePage;

class WavetableEnvelopeSound : public WavetableEnvelopePage {
public:
    void SetUp() override
    {
        WavetableEnvelopePage::SetUp();
        oscillator = core().getOscillator(kOsc);
        engine.keeper().setModuleActive(oscillator, true);
        oscillator->setWaveSourceKind(3);
        setPlain(parameter(120), 1.0);
        setPlain(parameter(121), 1.0);
        setPlain(parameter(131), 0.0);
        // One step: the sequence is step 0 over and over.
        setPlain(parameter(130), 1.0);
        page->setOscillator(kOsc);
        settle();
    }
    // The envelope's rendered output for the newest voice after some blocks: the level, 0..1,
    // that moves the voice's table position.
    float heldPosition(int32_t blocks)
    {
        for (int32_t b = 0; b < blocks; ++b)
            host.process(core(), 256);
        const int32_t voice = oscillator->getNewestVoiceOrNone();
        return voice >= 0 ? oscillator->envSequencerOutValues[voice] : -1.0f;
    }
    void chooseStepMode(const char* entry)
    {
        const CPoint at = inWindow(steps(), centreOf(steps()->getStepRow()));
        click(at, 3);
        Merra::CCustomOptionMenu* menu = steps()->getStepModeMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr);
        menu->closePopup();
        chooseEntry(menu, entry);
    }

    COscillator* oscillator = nullptr;
    enginetest::HostBlocks host{256};
};

TEST_F(WavetableEnvelopeSound, TheHeldNotesEnvelopeOutputFollowsTheEditedStepMode)
{
    Ostra::MidiList notes({enginetest::midi(0, 0x90, 60, 127)});
    core().processMidi(notes);
    const float first = heldPosition(4);
    ASSERT_GE(oscillator->getNewestVoiceOrNone(), 0) << "the note sounds";
    // The rising shape in a normal step: the output climbs while the step plays.
    EXPECT_GT(heldPosition(8), first);
    ASSERT_EQ(oscillator->envSequencerPerVoice, 1);

    chooseStepMode("High (H)");
    ASSERT_EQ(seq()->steps[0].mode, CEnvelopeSequencer::kStepFull);
    const float high = heldPosition(8);
    chooseStepMode("Low (L)");
    ASSERT_EQ(seq()->steps[0].mode, CEnvelopeSequencer::kStepFirst);
    const float low = heldPosition(8);
    EXPECT_NEAR(high, 1.0f, 0.05f) << "the top of the table at full strength";
    EXPECT_NEAR(low, 0.0f, 0.05f) << "the start of the table";
    chooseStepMode("High (H)");
    EXPECT_NEAR(heldPosition(8), high, 0.05f) << "and back";
}

}  // namespace
