#include "source/engine/oscillator/CGranularEnvelope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "CORE/Lock.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/engine/OscillatorVoiceRig.h"

namespace {

// The editor switches the grain-position recording on and off (keeping or discarding what was
// recorded) while the audio thread renders a granular voice under the processing lock, as the
// core's block does: the envelope's points never change under a block that plays them, and
// the level stays a number.
TEST(CGranularEnvelopeThreads, RecordingSwitchWhileTheVoiceRenders)
{
    enginetest::OscillatorVoiceRig rig;
    rig.prepare(0);
    COscillator& osc = rig.oscillator(0);
    osc.setGeneratorMode(2);
    voice_t* voice = rig.startVoice(0, 60);
    ASSERT_NE(voice, nullptr);
    const int32_t v = voice->poolPosition;
    Core::Threads::Lock* processing = rig.engine().core().getProcessingLock();

    std::atomic<bool> finite{true};
    std::thread audio([&] {
        for (int32_t block = 0; block < 300; ++block) {
            Core::Threads::ScopedLock guard(processing);
            rig.renderBlock();
            if (!std::isfinite(osc.granularEnvValues[v]))
                finite = false;
        }
    });
    for (int32_t i = 0; i < 200; ++i) {
        osc.setRecording(true, false);
        osc.setRecording(false, (i & 1) != 0);
    }
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_EQ(osc.recording, 0);
    EXPECT_GE(osc.granularEnvelope->envelope.numPoints, 1);
}

}  // namespace
