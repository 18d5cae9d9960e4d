/*
 * Calls the dispatcher of a voice engine directly and checks what reaches the effects. Probe
 * effects are placed in slots of the effect manager, record the notes and side-chain frames they
 * are given, and are compared with the calls made. Probes have to be in place before the first
 * call, since they record only what arrives afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "VoiceModuleDoubles.h"
#include "framework/MidiRecord.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/fx/CFXManager.h"
#include "support/FXTestEffects.h"

using namespace enginetest;

namespace {

using fxtest::placeEffect;
using fxtest::ProbeEffect;

class EffectNotes : public testing::Test {
protected:
    CModuleDispatcher& dispatcher() { return voices.dispatcher(); }
    CFXManager& fx() { return *dispatcher().getFXManager(); }
    ProbeEffect* put(int32_t bus, int32_t slot)
    {
        // The test never deletes the probe; the returned pointer serves only to look at what it
        // recorded.
        auto* probe = new ProbeEffect();
        placeEffect(fx(), bus, slot, probe, 32);
        return probe;
    }

    VoiceEngine voices;
};

TEST_F(EffectNotes, NotesReachEveryEffectWithTheirSources)
{
    // Inactive buses and the send rack hear notes too.
    std::vector<ProbeEffect*> probes = {put(0, 0), put(3, 7), put(CFXManager::kSendRack, 2)};
    voices.engine.keeper().setModuleActive(dispatcher().getOscillator(2), true);
    // The expected mask is built from the engine's own state, as other oscillators may be on too:
    // with 0 and 2 active it is 1 + 4 = 5. Oscillator 2 was switched on above, so bit 2 must be
    // set.
    uint64_t oscillators = 0;
    for (int32_t g = 0; g < 8; ++g)
        if (dispatcher().getOscillator(g)->isActive())
            oscillators |= uint64_t(1) << g;
    ASSERT_NE(oscillators & 4u, 0u);

    dispatcher().noteOn(60, 0.5f, 12, 0);
    EXPECT_EQ(fx().getRetriggerCountdown(), 12) << "the first key splits the next bus pass";
    dispatcher().noteOn(64, 0.75f, 20, 0);
    EXPECT_EQ(fx().getRetriggerCountdown(), 12) << "a second held key does not";
    dispatcher().noteOff(60, 3, 0);

    route_t* table = voices.engine.presets().oscRouteTable[0];
    // The route is switched on before the table is rebuilt, and both come before the arpeggiator's
    // note, which is expected to reach the effects through it.
    table[0].flag.on = 1;  // the default table's arpeggiator route, index 0
    dispatcher().rebuildRoutingTable();
    dispatcher().onArpNoteOn(0, 67, 1.0f, 5, -1, false);
    dispatcher().onArpNoteOff(0, 67, 9, -1);

    // One row per dispatcher call, in call order. Played keys carry the active oscillators in bits
    // 0 to 7, the arpeggiator's note carries bit 8 (256), and releases carry velocity 0 and an
    // empty mask.
    struct Expected {
        int32_t kind, note, frame;
        float velocity;
        uint64_t mask;
    };
    const Expected expected[] = {
        {0x90, 60, 12, 0.5f, oscillators},
        {0x90, 64, 20, 0.75f, oscillators},
        {0x80, 60, 3, 0.0f, 0},
        {0x90, 67, 5, 1.0f, uint64_t(1) << 8},
        {0x80, 67, 9, 0.0f, 0},
    };
    for (ProbeEffect* probe : probes) {
        // The equal count also rules out extra notes, and it keeps the index into expected within
        // bounds.
        ASSERT_EQ(probe->notes.size(), std::size(expected));
        for (size_t i = 0; i < probe->notes.size(); ++i) {
            SCOPED_TRACE(i);
            const ProbeEffect::Note& note = probe->notes[i];
            EXPECT_EQ(note.record.kind, expected[i].kind);
            EXPECT_EQ(note.record.bytes[0], expected[i].kind);
            EXPECT_EQ(note.record.note, expected[i].note);
            EXPECT_EQ(note.record.frameOffset, expected[i].frame);
            EXPECT_EQ(note.record.velocity, expected[i].velocity);
            EXPECT_EQ(note.mask, expected[i].mask);
        }
    }
}

TEST_F(EffectNotes, TheFirstDrumSlotDrivesTheSideChainsEvenWithTheKitOff)
{
    // The flag is set inside the hook, so the effect already asks for a side chain when
    // createEffect gets it. The hook makes nothing but probes, which is what makes the cast below
    // valid.
    fx().setEffectConstructor([](uint32_t, CQuorvel*) {
        auto* probe = new ProbeEffect();
        probe->wantsSideChain = true;
        return probe;
    });
    auto* user = static_cast<ProbeEffect*>(fx().createEffect(5));
    // Clears the hook so that it builds no further effects.
    fx().setEffectConstructor({});
    ASSERT_NE(user, nullptr);
    placeEffect(fx(), 2, 0, user, 5);
    ProbeEffect* other = put(0, 0);

    dispatcher().getDrumKitModule()->setActive(false);
    // Slot 0 at frame 17 counts although the kit is off, slot 4 at frame 30 does not, and slot 0
    // at frame 40 counts with the kit on, which leaves 17 and 40.
    dispatcher().onDrumStep(0, 1.0f, 0.0f, 0.0f, 1.0f, 17, false, 0, 0.0f);
    dispatcher().onDrumStep(4, 1.0f, 0.0f, 0.0f, 1.0f, 30, false, 0, 0.0f);
    dispatcher().getDrumKitModule()->setActive(true);
    dispatcher().onDrumStep(0, 1.0f, 0.0f, 0.0f, 1.0f, 40, false, 0, 0.0f);
    EXPECT_EQ(user->sideChainValues, (std::vector<int32_t>{17, 40}));
    EXPECT_TRUE(other->sideChainValues.empty()) << "only the effects that asked for a side chain";
}

}  // namespace
