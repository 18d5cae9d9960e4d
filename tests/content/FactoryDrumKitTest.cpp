// The factory's drum kits and sequences as the built package holds them: every sound's level,
// DC and tail, every kit played through the drum kit by its own groove with each slot heard
// alone at its hit and on its side of the stereo field, and every sequence read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CORE/CResult.h"
#include "engine/CoreProcessTestSupport.h"
#include "ImportedFactoryLibrary.h"
#include "framework/MidiRecord.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/files/CWavFile.h"
#include "source/presets/CQuorvelPreset.h"

namespace factorydrumkittest {

namespace fs = std::filesystem;

constexpr int32_t kBlock = 512;
// The key goes down inside the first recorded block and not at its start, so the due frame of each
// hit has to include this offset.
constexpr int32_t kKeyFrame = 100;
constexpr float kTempo = 240.0f;
// 240 beats a minute are four a second, and 44100 / 4 = 11025. It has to change together with
// kTempo.
constexpr double kFramesPerBeat = 11025.0;  // at 44.1 kHz
const std::string kFactory = "#ID#763165/";

using factorytest::dbfs;

// What every shipped drum sound must meet: a peak between -12 and -0.3 dBFS, DC below -60 dBFS,
// and the last 2 ms below -70 dBFS.
void expectShippable(const float* samples, size_t frames)
{
    // A failure here leaves this helper before anything is measured, but does not end the calling
    // test, whose loop goes on with the next sound.
    ASSERT_GT(frames, 400u);
    const factorytest::SampleFigures figures = factorytest::measureSample(samples, frames);
    EXPECT_GT(figures.peak, -12.0);
    EXPECT_LT(figures.peak, -0.3);
    EXPECT_LT(figures.dc, -60.0);
    EXPECT_LT(figures.tail, -70.0);
}

using FactoryDrumKitTest = factorytest::ImportedFactoryLibrary;

// The sounds are measured twice: as files through the wave reader, then as the kit's slots hold
// them after loading, so that a fault on the way into the kit shows as well.
TEST_F(FactoryDrumKitTest, EveryDrumSampleAndKitSlotIsLevelledFreeOfDcAndDecaysToSilence)
{
    const std::vector<fs::path> wavs = filesBelow(root / "samples" / "Drums", ".wav");
    EXPECT_GE(wavs.size(), 6u * 12u);
    for (const fs::path& path : wavs) {
        SCOPED_TRACE(path.string());
        Core::CWavFile file(1);
        ASSERT_TRUE(file.loadFile(path.string().c_str())) << file.getErrorText();
        EXPECT_EQ(file.getSampleRate(), 44100.0f);
        expectShippable(file.getSampleBuffers()[0], file.getNumFrames());
    }

    enginetest::EngineTestHarness engine;
    CDrumKitModule& kit = *engine.core().getDrumKitModule();
    const std::vector<fs::path> kits = filesBelow(root / "drumkits", ".qvdk");
    EXPECT_GE(kits.size(), 6u);
    for (const fs::path& path : kits) {
        // Kits are loaded by their "#ID#" reference instead of their path on disk, so the lookup
        // of the expansion is part of the check.
        kit.loadKitFile((kFactory + "drumkits/" + path.filename().string()).c_str(), 8);
        for (int32_t slot = 0; slot < CDrumKitModule::kNumSlots; ++slot) {
            SCOPED_TRACE(path.filename().string() + " slot " + std::to_string(slot));
            const DrumKitSlot& record = kit.getSlot(slot);
            ASSERT_NE(record.left, nullptr);
            EXPECT_EQ(record.sampleRate, 44100.0f);
            expectShippable(record.left, size_t(record.length));
            // Both channels hold the same samples. The stereo test further down relies on this: a
            // difference between the sides there cannot come from the sound itself.
            EXPECT_TRUE(std::equal(record.left, record.left + record.length, record.right));
        }
    }
}

// A kit played by its own groove in an engine whose only sound is the drum kit.
class GrooveRig {
public:
    // Turns off the first oscillator and takes the master filter out of the path, so that neither
    // colours the levels measured later. One block is processed before the first render and is not
    // recorded.
    explicit GrooveRig(const std::string& kitName) : kitName_(kitName)
    {
        CQuorvel& core = engine_.core();
        enginetest::bypassMasterFilter(core);
        engine_.oscillator(0).setActive(false);
        core.setDrumKitRouteFlag(true);
        host_.process(core, kBlock, kTempo);
    }

    // The main pair with only the slot left in the kit, from a key press until 100 ms after the
    // slot's first hit, and the frame at which that hit is due; -1 when the groove never plays it.
    int64_t renderSolo(int32_t slot, std::vector<float>& left, std::vector<float>& right, float& pan)
    {
        CQuorvel& core = engine_.core();
        CDrumKitModule& kit = *core.getDrumKitModule();
        // The kit is loaded again on each call, because the call before has cleared all slots but
        // its own.
        kit.loadKitFile((kFactory + "drumkits/" + kitName_ + ".qvdk").c_str(), 8);
        for (int32_t other = 0; other < CDrumKitModule::kNumSlots; ++other)
            if (other != slot)
                kit.clearSlot(other);
        CDrumKitSequencer& sequencer = *core.getDrumKitSequencer();
        const std::string groove = kFactory + "drumsq/Grooves/" + kitName_ + ".qvsq";
        // This has to be an EXPECT: the ASSERT macros return without a value, which a function
        // returning int64_t does not allow.
        EXPECT_EQ(sequencer.loadSequenceFile(groove.c_str(), 0).code, 0);
        // The preset keeps the parameter in its stored form, and the descriptor turns it into the
        // plain value whose sign gives the side, negative for left and positive for right.
        pan = CDrumKitModule::descriptorTable()[2].toPlain(core.getPresetHolder()->drumKitParams[slot][2]);

        double first = -1.0;
        for (int32_t i = 0; i < sequencer.getNumEvents(); ++i) {
            const DrumSeqEvent* e = sequencer.getEvent(i);
            // The shuffle delay counts towards the time, and the events are not taken to be in
            // order of sounding: one at 0.5 with a delay of 0.1 comes after one at 0.55.
            if (e->slot == slot && (first < 0.0 || e->position + e->shuffleDelay < first))
                first = e->position + e->shuffleDelay;
        }
        if (first < 0.0)
            return -1;
        // The fraction of a frame is cut off: a first hit at beat 1.5 is due at 100 + 16537 =
        // 16637, the exact value being 16637.5.
        const int64_t hit = kKeyFrame + int64_t(first * kFramesPerBeat);
        Ostra::MidiList down({enginetest::midi(kKeyFrame, 0x90, 36, 127)});
        core.processMidi(down);
        left.clear();
        right.clear();
        // Whole blocks are recorded until 4410 frames, or 100 ms, follow the hit. For a hit at
        // 11125 that takes 31 blocks, 15872 frames, so the buffers may run longer than needed but
        // never shorter.
        while (int64_t(left.size()) < hit + 4410) {
            host_.process(core, kBlock, kTempo);
            left.insert(left.end(), host_.channel(0).begin(), host_.channel(0).begin() + kBlock);
            right.insert(right.end(), host_.channel(1).begin(), host_.channel(1).begin() + kBlock);
        }
        // The rig is used again for the next slot, so the key is released here and one more block,
        // which is not recorded, lets the engine handle the release.
        Ostra::MidiList up({enginetest::midi(0, 0x80, 36, 0)});
        core.processMidi(up);
        host_.process(core, kBlock, kTempo);
        return hit;
    }

private:
    std::string kitName_;
    enginetest::EngineTestHarness engine_;
    // Built with kBlock because renderSolo copies exactly that many frames from each channel.
    enginetest::HostBlocks host_{kBlock};
};

TEST_F(FactoryDrumKitTest, EveryKitsOwnGrooveSoundsEverySlotAtItsHitOnItsSide)
{
    const std::vector<fs::path> kits = filesBelow(root / "drumkits", ".qvdk");
    ASSERT_GE(kits.size(), 6u);
    for (const fs::path& path : kits) {
        const std::string name = path.stem().string();
        GrooveRig rig(name);
        for (int32_t slot = 0; slot < CDrumKitModule::kNumSlots; ++slot) {
            SCOPED_TRACE(name + " slot " + CDrumKitModule::getDrumSlotName(slot));
            std::vector<float> outLeft, outRight;
            float pan = 0.0f;
            const int64_t due = rig.renderSolo(slot, outLeft, outRight, pan);
            // Has to stop the test before the conversion below, where -1 would become a huge
            // unsigned frame number.
            ASSERT_GE(due, 0) << "the groove plays every slot";
            const size_t hit = size_t(due);
            float before = 0.0f, left = 0.0f, right = 0.0f;
            // The two frames before the hit are left out, as the due frame is rounded. The
            // addition on the left side avoids a subtraction that could wrap around in unsigned
            // arithmetic.
            for (size_t n = 0; n + 2 < hit; ++n)
                before = std::max({before, std::fabs(outLeft[n]), std::fabs(outRight[n])});
            for (size_t n = hit; n < hit + 4410; ++n) {
                left = std::max(left, std::fabs(outLeft[n]));
                right = std::max(right, std::fabs(outRight[n]));
            }
            EXPECT_LT(dbfs(before), -90.0) << "nothing sounds before the slot's first hit";
            EXPECT_GT(dbfs(std::max(left, right)), -30.0) << "the hit is heard within 100 ms";
            // Positive when the right side is louder. Pans within 0.05 of the centre must come out
            // even to half a decibel, and those beyond must lean to their side by more than that.
            const double balance = dbfs(right) - dbfs(left);
            if (pan > 0.05f) {
                EXPECT_GT(balance, 0.5);
            } else if (pan < -0.05f) {
                EXPECT_LT(balance, -0.5);
            } else {
                EXPECT_NEAR(balance, 0.0, 0.5);
            }
        }
    }
}

TEST_F(FactoryDrumKitTest, EverySequenceLoadsAsABarOfHits)
{
    enginetest::EngineTestHarness engine;
    CDrumKitSequencer& sequencer = *engine.core().getDrumKitSequencer();
    const std::vector<fs::path> sequences = filesBelow(root / "drumsq", ".qvsq");
    EXPECT_GE(sequences.size(), 12u + 6u);
    for (const char* group : {"Straight", "Broken", "Shuffled", "Fills", "Grooves"})
        EXPECT_GE(filesBelow(root / "drumsq" / group, ".qvsq").size(), 3u) << group;
    for (const fs::path& path : sequences) {
        SCOPED_TRACE(path.string());
        // Without the reset, a shuffle value left by the sequence before could pass for one that
        // this file failed to set.
        sequencer.resetToDefaults();
        // Makes a reference such as "#ID#763165/drumsq/Fills/" followed by the file name;
        // generic_string keeps the forward slashes that references use.
        const std::string reference = kFactory + fs::relative(path, root).generic_string();
        EXPECT_EQ(sequencer.loadSequenceFile(reference.c_str(), 0).code, 0);
        EXPECT_GE(sequencer.getNumEvents(), 8);
        EXPECT_EQ(sequencer.getPatternLength(), 4);
        if (path.parent_path().filename() == "Shuffled") {
            EXPECT_GT(sequencer.getShuffle(), 0.0f);
        }
    }
}

}  // namespace factorydrumkittest
