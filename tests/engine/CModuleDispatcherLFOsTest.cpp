/*
 * Checks the four shared LFOs through the dispatcher: the shape tables and tempo they use, their
 * restarts on note-ons and their voice slots as voices start and end. An LFO parameter is first
 * written in normalised form to the preset holder; setLFOParam then gets just the LFO and the row
 * and takes the value from there, so that order matters. Each test builds an engine of its own.
 */
#include <gtest/gtest.h>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using enginetest::EngineTestHarness;

void setMode(EngineTestHarness& engine, int32_t lfo, int32_t mode)
{
    engine.presets().lfoParams[lfo][CMMX_LFO::kMode] =
        CMMX_LFO::descriptorTable()[CMMX_LFO::kMode].toNormalized(float(mode));
    engine.dispatcher().setLFOParam(lfo, CMMX_LFO::kMode);
}

TEST(CModuleDispatcherLFOs, TheFourLFOsReadTheThreeShapesAndFollowTheTempo)
{
    EngineTestHarness engine;
    for (int32_t l = 0; l < 4; ++l) {
        CMMX_LFO* lfo = engine.dispatcher().getLFO(l);
        ASSERT_NE(lfo, nullptr);
        EXPECT_EQ(engine.core().getLFO(l), lfo);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(lfo->getCustomShape(i), engine.core().getCustomLFOShape(i)->getShapeTable());
    }
    EXPECT_EQ(engine.dispatcher().getLFO(4), nullptr);
    engine.dispatcher().setTempo(100.0f);
    EXPECT_EQ(engine.dispatcher().getLFO(2)->getTempo(), 100.0f);

    engine.presets().lfoParams[1][CMMX_LFO::kSync] = 1.0f;
    engine.dispatcher().setLFOParam(1, CMMX_LFO::kSync);
    // The top of the normalised range selects mode 3; LFO 0 stays at 0, and an index with no LFO
    // behind it reads 0 too.
    EXPECT_EQ(engine.core().getLFOSyncMode(1), 3);
    EXPECT_EQ(engine.core().getLFOSyncMode(0), 0);
    EXPECT_EQ(engine.core().getLFOSyncMode(9), 0);
}

TEST(CModuleDispatcherLFOs, NoteOnsRestartTheSharedLFOsAsTheirModesSay)
{
    EngineTestHarness engine;
    setMode(engine, 0, kModulationMode_FirstNote);
    setMode(engine, 1, kModulationMode_LastNote);
    setMode(engine, 2, kModulationMode_Free);
    CModuleDispatcher& d = engine.dispatcher();
    EXPECT_TRUE(d.getLFO(0)->isActive());
    for (int32_t l = 1; l < 3; ++l)
        d.getLFO(l)->setActive(true);
    // It gets the same mode as LFO 1, so its being inactive is the sole reason it isn't restarted.
    d.getLFO(3)->setActive(false);
    setMode(engine, 3, kModulationMode_LastNote);
    // The second key comes while the first is still held and so belongs to the same phrase.
    d.noteOn(60, 1.0f, 17, 0);
    d.noteOn(64, 1.0f, 23, 0);
    EXPECT_EQ(d.getLFO(0)->getSlot(0).startOffset, 17) << "only the phrase's first key";
    EXPECT_EQ(d.getLFO(1)->getSlot(0).startOffset, 23) << "every key";
    EXPECT_EQ(d.getLFO(2)->getSlot(0).startOffset, -1) << "never";
    EXPECT_EQ(d.getLFO(3)->getSlot(0).startOffset, -1) << "an inactive LFO hears nothing";
}

TEST(CModuleDispatcherLFOs, VoiceStartsAndEndsReachAPerVoiceLFO)
{
    EngineTestHarness engine;
    setMode(engine, 0, kModulationMode_Oscillator);
    CModuleDispatcher& d = engine.dispatcher();
    CMMX_LFO* lfo = d.getLFO(0);
    d.noteOn(60, 1.0f, 5, 0);
    ASSERT_GT(engine.pool().getActiveCount(), 0) << "the note starts a voice";
    EXPECT_EQ(lfo->getNumActiveSlots(), engine.pool().getActiveCount());
    voice_t* voice = engine.pool().getActiveList().items[0];
    EXPECT_GE(lfo->getSlot(voice->poolPosition).startOffset, 5) << "the voice's own delay comes on top";

    // Marking the voices doesn't end them: the next sub-block collects them and takes them out of
    // the LFO.
    for (int32_t i = 0; i < engine.pool().getActiveCount(); ++i)
        engine.pool().getActiveList().items[i]->finished = 1;
    engine.renderSubBlock();
    EXPECT_EQ(engine.pool().getActiveCount(), 0);
    EXPECT_EQ(lfo->getNumActiveVoices(), 0) << "the ended voices left the LFO";
}

}  // namespace
