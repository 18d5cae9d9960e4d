/*
 * Drives an engine from the test harness through the two interfaces its core offers, one for voice
 * modules and one for oscillators. Both are references to the same core, so a write through an
 * interface shows up in the core's preset holder, and a setter on the core shows up through the
 * interface.
 */
#include <gtest/gtest.h>

#include <string>

#include "source/engine/CQuorvel.h"
#include "source/engine/voices/CVoicePool.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

using enginetest::EngineTestHarness;

namespace {

TEST(CQuorvelServicesTest, TheCoreAnswersTheVoiceModules)
{
    EngineTestHarness engine;
    IVoiceModuleServices& services = engine.core();

    EXPECT_EQ(services.getAmpEnvelopeIndex(2), 2) << "amplifier k starts on envelope k";
    services.setAmpEnvelopeIndex(2, 9);
    EXPECT_EQ(engine.presets().ampEnvelopeSource[2], 9) << "kept in the preset holder";
    services.setAmpEnvelopeIndex(4, 1);  // no such amplifier
    EXPECT_EQ(services.getAmpEnvelopeIndex(4), -1);

    // A 100-character label is cut to kLabelCapacity - 1 characters, which leaves room for the
    // terminating zero.
    const std::string longLabel(100, 'x');
    services.setAmpLabel(1, longLabel.c_str());
    EXPECT_EQ(std::string(services.getAmpLabel(1)), longLabel.substr(0, IVoiceModuleServices::kLabelCapacity - 1));
    services.setPitchPresetName(7, "Glide Up");
    EXPECT_STREQ(services.getPitchPresetName(7), "Glide Up");
    // An entry not written here must read as an empty string; EXPECT_STREQ would fail on null.
    EXPECT_STREQ(services.getPitchPresetName(8), "");

    voice_t* first = engine.startNote(0, 60, 32);
    voice_t* second = engine.startNote(0, 64, 32);
    // The modules differ so that finishing those on module 3 must end the first voice and leave
    // the second, on module 1, running.
    first->pitchModule = 3;
    second->pitchModule = 1;
    voice_t** list = services.getVoiceList();
    EXPECT_EQ(list[0], first);
    EXPECT_EQ(list[1], second);
    EXPECT_EQ(list[2], nullptr);
    services.finishVoicesOfPitchModule(3);
    EXPECT_EQ(first->finished, 1);
    EXPECT_EQ(second->finished, 0);
}

}  // namespace

namespace {

TEST(CQuorvelServicesTest, TheOscillatorsAskTheCore)
{
    EngineTestHarness engine;
    EXPECT_EQ(engine.oscillator(3).getServices(), static_cast<IOscillatorServices*>(&engine.core()));
    IOscillatorServices& services = engine.core();
    EXPECT_EQ(services.getKeytrackLowNote(), 0);
    EXPECT_EQ(services.getKeytrackCenterNote(), 31);
    EXPECT_EQ(services.getKeytrackHighNote(), 96);
    engine.core().setKeytrackCenterNote(60);
    EXPECT_EQ(services.getKeytrackCenterNote(), 60);
    Ostra::IPluginParameter* position = services.getModuleParameter(3, 2, 139);
    ASSERT_NE(position, nullptr);
    EXPECT_STREQ(position->getInternalName()->get(), "OSC_ 2_GrainPosition");
    services.notify("Notify:OSCExternalFMChanged");
    EXPECT_EQ(testsupport::coreMessages(engine.core()).count("Notify:OSCExternalFMChanged"), 1);
}

}  // namespace
