/*
 * Renders blocks through the wrapper's audio callback and checks both what the fake core was
 * handed and what ends up in the host's output buffers. SetUp lets the wrapper describe two
 * effects; a test then picks one of their components, builds an AAXRenderDriver on it, adds
 * instances and calls render. The fake core records its calls as snapshots, which the tests read
 * afterwards. The fixture's lastCore and refuseCores are shared by all instances of a test, so the
 * order of addInstance calls and of reads from lastCore matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AAXRenderDriver.h"
#include "AAXWrapperFixture.h"
#include "platform/aax/AAX_CCollection.h"

namespace {

using Ostra::Ostra_AAX_Wrapper;

// Block length of every render here, which makes 63 the last valid frame offset for a MIDI packet.
constexpr int32_t kFrames = 64;
constexpr float kRate = 44100.0f;

// Builds a three-byte message. The frame goes into timeStamp, which the tests expect back from the
// core's event list as frameOffset.
AAX_MidiPacket packet(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2)
{
    AAX_MidiPacket midi;
    midi.timeStamp = frame;
    midi.length = 3;
    midi.data[0] = status;
    midi.data[1] = data1;
    midi.data[2] = data2;
    return midi;
}

// Every frame of the channel holds what the core wrote for core channel c.
::testing::AssertionResult holdsCoreChannel(const std::vector<float>& channel, int32_t c, int32_t frames)
{
    // The comparison is exact, so any gain or rounding between core and host buffer fails. It
    // stops at the first wrong frame, and the channel must hold at least the given number of
    // frames.
    for (int32_t frame = 0; frame < frames; ++frame)
        if (channel[static_cast<size_t>(frame)] != AAXFakeCore::marker(c, frame))
            return ::testing::AssertionFailure() << "frame " << frame << " holds " << channel[size_t(frame)]
                                                 << ", not core channel " << c;
    return ::testing::AssertionSuccess();
}

// Starts from the product's own record, so fields not set here keep the product's values. The same
// record has to be used for describing the effect and for constructing its wrapper, or the
// component layout and the instance would disagree.
Ostra::PluginInfo effectRecord(bool sidechain)
{
    Ostra::PluginInfo record = Ostra::productPluginInfo();
    record.name = "Grain Delay";
    record.uniqueId = AAX_FourCC("GrDl");
    record.kind = 1;
    record.inputPairs = 1;
    record.outputPairs = 1;
    record.hasSidechain = sidechain ? 1 : 0;
    return record;
}

}  // namespace

struct Ostra_AAX_WrapperRenderTest : AAXWrapperFixture {
    // The components as the module describes them.
    AAX_CCollection product;
    AAX_CCollection effect;

    void SetUp() override
    {
        // The test framework calls only this override, so the base fixture has to be set up from
        // here, before anything is described.
        AAXWrapperFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // descriptions having succeeded.
        ASSERT_EQ(Ostra_AAX_Wrapper::describe(&product), kAAX_Success);
        Ostra::PluginInfoList list;
        list.add(effectRecord(true));
        ASSERT_EQ(Ostra_AAX_Wrapper::describeRecords(&effect, list), kAAX_Success);
    }
    // The reference points into the product collection and stays usable as long as that collection
    // is not changed. An empty effect list throws here.
    const AAX_SEffectRecord& productEffect() { return product.effects().at(0); }
};

TEST_F(Ostra_AAX_WrapperRenderTest, MidiAndTransportReachEveryInstanceCore)
{
    AAXRenderDriver driver(productEffect().components.at(0), kFrames, kRate);  // mono to stereo
    // 34 channels are 17 stereo pairs: the main pair and 16 auxiliary pairs.
    ASSERT_EQ(driver.outputChannels(), 34);
    AAXRenderDriver::Instance& first = driver.addInstance(productEffect());
    // lastCore moves on with the next instance, so each core is saved directly after its
    // addInstance call.
    AAXFakeCore* firstCore = lastCore;
    AAXRenderDriver::Instance& second = driver.addInstance(productEffect());
    AAXFakeCore* secondCore = lastCore;
    ASSERT_NE(firstCore, secondCore);

    // The offsets cover the first frame, one in the middle and the last frame of the block.
    first.midi = {packet(0, 0x90, 60, 100), packet(17, 0x80, 60, 0), packet(63, 0xB3, 1, 64)};
    first.controller.transportState.tempo = 90.0;
    first.controller.transportState.playing = true;
    first.controller.transportState.sampleLocation = 44100;
    second.midi = {packet(5, 0xE1, 0, 64)};
    driver.render(kFrames);

    ASSERT_EQ(firstCore->midiBatches.size(), 1u);
    const Ostra::MidiList& events = firstCore->midiBatches[0];
    ASSERT_EQ(events.size(), 3u);
    const int32_t offsets[] = {0, 17, 63};
    // The kind is the status byte without its channel: 0xB3 becomes 0xB0, while bytes[0] keeps
    // 0xB3. Only the third packet shows the difference, since the other two are on channel 0.
    const int32_t kinds[] = {0x90, 0x80, 0xB0};
    const uint8_t statuses[] = {0x90, 0x80, 0xB3};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frameOffset, offsets[i]);
        EXPECT_EQ(events[i].kind, kinds[i]);
        EXPECT_EQ(events[i].bytes[0], statuses[i]);
        EXPECT_EQ(events[i].note, 0) << "the core decodes the rest";
        EXPECT_EQ(events[i].velocity, 0.0f);
    }
    EXPECT_EQ(events[0].bytes[1], 60);
    EXPECT_EQ(events[0].bytes[2], 100);
    EXPECT_EQ(events[2].bytes[1], 1);
    EXPECT_EQ(events[2].bytes[2], 64);
    EXPECT_EQ(firstCore->calls, (std::vector<std::string>{"midi", "process"})) << "MIDI comes before the block";

    ASSERT_EQ(firstCore->processed.size(), 1u);
    // This refers into a container that the second render below appends to, so it must not be read
    // after that call.
    const AAXFakeCore::ProcessSnapshot& block = firstCore->processed[0];
    EXPECT_EQ(block.frames, kFrames);
    // The component has a mono input, yet the product's core is offered no input pair.
    EXPECT_EQ(block.inputPairs, 0);
    EXPECT_EQ(block.outputPairs, 17);
    EXPECT_FLOAT_EQ(block.tempo, 90.0f);
    EXPECT_TRUE(block.playing);
    EXPECT_EQ(block.samplePosition, 44100.0);
    // One second at 90 BPM is one and a half beats.
    EXPECT_DOUBLE_EQ(block.ppqPosition, 1.5);
    EXPECT_TRUE(block.hasSidechain) << "the side-chain pair is always passed";
    EXPECT_EQ(block.sidechain[0], nullptr);
    EXPECT_EQ(block.sidechain[1], nullptr);
    for (int32_t c = 0; c < 34; ++c)
        EXPECT_TRUE(holdsCoreChannel(first.outputs[size_t(c)], c, kFrames)) << "host channel " << c;

    // The second instance has its own packet and an untouched transport, so anything leaking over
    // from the first would show up as a wrong kind, offset, tempo or playing flag.
    ASSERT_EQ(secondCore->midiBatches.size(), 1u);
    EXPECT_EQ(secondCore->midiBatches[0][0].kind, 0xE0);
    EXPECT_EQ(secondCore->midiBatches[0][0].frameOffset, 5);
    ASSERT_EQ(secondCore->processed.size(), 1u);
    EXPECT_FLOAT_EQ(secondCore->processed[0].tempo, 120.0f) << "a transport without a tempo means 120 BPM";
    EXPECT_FALSE(secondCore->processed[0].playing);
    for (int32_t c = 0; c < 34; ++c)
        EXPECT_TRUE(holdsCoreChannel(second.outputs[size_t(c)], c, kFrames));

    // The next block without MIDI brings no MIDI call.
    driver.render(kFrames);
    EXPECT_EQ(firstCore->midiBatches.size(), 1u);
    EXPECT_EQ(firstCore->processed.size(), 2u);
}

TEST_F(Ostra_AAX_WrapperRenderTest, WithoutAuxiliaryStemsTheCoreRendersOnePair)
{
    AAXRenderDriver driver(productEffect().components.at(1), kFrames, kRate);  // stereo to stereo
    ASSERT_EQ(driver.outputChannels(), 2);
    AAXRenderDriver::Instance& instance = driver.addInstance(productEffect());
    driver.render(kFrames);
    ASSERT_EQ(lastCore->processed.size(), 1u);
    // Two host channels make one pair, so the core is not asked for the 16 auxiliary pairs.
    EXPECT_EQ(lastCore->processed[0].outputPairs, 1);
    EXPECT_EQ(lastCore->processed[0].inputPairs, 0);
    EXPECT_TRUE(holdsCoreChannel(instance.outputs[0], 0, kFrames));
    EXPECT_TRUE(holdsCoreChannel(instance.outputs[1], 1, kFrames));
}

TEST_F(Ostra_AAX_WrapperRenderTest, TransportPositionsAreNeverNegativeOrUndefined)
{
    struct Case {
        const char* label;
        bool transport;
        std::optional<int64_t> location;
        float rate;
        double samplePosition, ppqPosition;
    };
    // At the default 120 BPM, 88200 samples at 44100 Hz are two seconds and so four beats. Without
    // a sample rate the sample position is still passed on, but no beat position can be derived
    // and it stays 0. A negative location gives 0 for both.
    const Case cases[] = {
        {"before the song start", true, -512, kRate, 0.0, 0.0},
        {"two seconds in", true, 88200, kRate, 88200.0, 4.0},
        {"no location", true, std::nullopt, kRate, 0.0, 0.0},
        {"no transport", false, 1000, kRate, 0.0, 0.0},
        {"no sample rate", true, 88200, 0.0f, 88200.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new driver and instance, so exactly one block is expected in the new
        // core.
        AAXRenderDriver driver(productEffect().components.at(1), kFrames, c.rate);
        AAXRenderDriver::Instance& instance = driver.addInstance(productEffect());
        // The location is set even when the transport is then taken away; the 1000 of that case
        // must not reach the core.
        instance.controller.transportState.sampleLocation = c.location;
        if (!c.transport)
            instance.fields[Ostra_AAX_Wrapper::kFieldTransport] = nullptr;
        driver.render(kFrames);
        ASSERT_EQ(lastCore->processed.size(), 1u);
        EXPECT_EQ(lastCore->processed[0].samplePosition, c.samplePosition);
        EXPECT_DOUBLE_EQ(lastCore->processed[0].ppqPosition, c.ppqPosition);
        EXPECT_FLOAT_EQ(lastCore->processed[0].tempo, 120.0f);
        EXPECT_FALSE(lastCore->processed[0].playing);
    }
}

TEST_F(Ostra_AAX_WrapperRenderTest, MonoStemsStandForBothChannelsOfAPair)
{
    const AAX_SEffectRecord& grainDelay = effect.effects().at(0);
    ASSERT_EQ(grainDelay.components.size(), 3u);
    // The loop index picks the component and is also compared with the wrapper's layout constants,
    // so the order in which components are described is part of what is tested.
    for (int32_t layout = 0; layout < 3; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        AAXRenderDriver driver(grainDelay.components[size_t(layout)], kFrames, kRate);
        ASSERT_TRUE(driver.hasSidechain());
        AAXRenderDriver::Instance& instance =
            driver.addInstance(std::make_unique<Ostra_AAX_Wrapper>(effectRecord(true)));
        ASSERT_EQ(instance.initResult, kAAX_Success);
        driver.render(kFrames);
        ASSERT_EQ(lastCore->processed.size(), 1u);
        const AAXFakeCore::ProcessSnapshot& block = lastCore->processed[0];
        ASSERT_EQ(block.inputPairs, 1);
        ASSERT_EQ(block.outputPairs, 1);
        // Input is mono in every layout but stereo to stereo, and output is mono only in mono to
        // mono.
        const bool monoIn = layout != Ostra_AAX_Wrapper::kStereoToStereo;
        const bool monoOut = layout == Ostra_AAX_Wrapper::kMonoToMono;
        // Pointers are compared, not samples: the core works directly on the host's buffers. With
        // a mono stem both entries of a pair are the same buffer, so a core writing left and right
        // writes to one place.
        EXPECT_EQ(block.inputs[0], instance.inputPointers[0]);
        EXPECT_EQ(block.inputs[1], instance.inputPointers[monoIn ? 0 : 1]);
        EXPECT_EQ(block.outputs[0], instance.outputPointers[0]);
        EXPECT_EQ(block.outputs[1], instance.outputPointers[monoOut ? 0 : 1]);
        // The side-chain channel follows the main inputs; both sides read it.
        EXPECT_EQ(block.sidechain[0], instance.inputPointers[monoIn ? 1 : 2]);
        EXPECT_EQ(block.sidechain[1], block.sidechain[0]);
        EXPECT_TRUE(lastCore->midiBatches.empty()) << "an effect without MIDI gets none";
    }
}

TEST_F(Ostra_AAX_WrapperRenderTest, ASidechainIndexOfZeroOrBelowGivesNoSidechainChannel)
{
    const AAX_SEffectRecord& grainDelay = effect.effects().at(0);
    // Index 0 is the first main input, so it cannot name a side chain as well.
    for (int32_t index : {0, -3}) {
        SCOPED_TRACE(index);
        AAXRenderDriver driver(grainDelay.components.at(2), kFrames, kRate);
        AAXRenderDriver::Instance& instance =
            driver.addInstance(std::make_unique<Ostra_AAX_Wrapper>(effectRecord(true)));
        instance.sidechainChannel = index;
        driver.render(kFrames);
        ASSERT_EQ(lastCore->processed.size(), 1u);
        // The flag stays true although there is no channel, so a core has to test the pointers
        // before reading the side chain.
        EXPECT_TRUE(lastCore->processed[0].hasSidechain);
        EXPECT_EQ(lastCore->processed[0].sidechain[0], nullptr);
    }
}

TEST_F(Ostra_AAX_WrapperRenderTest, ContextsWithoutAWrapperOrCoreAreSkipped)
{
    // The two unusable contexts come before the working one, so the test also shows that the
    // callback carries on past them instead of stopping.
    AAXRenderDriver driver(productEffect().components.at(1), kFrames, kRate);
    AAXRenderDriver::Instance& unset = driver.addInstance(productEffect());
    AAXFakeCore* unsetCore = lastCore;
    // The host never handed this context's instance field to the effect.
    std::fill(unset.privateData[Ostra_AAX_Wrapper::kFieldInstance].begin(),
              unset.privateData[Ostra_AAX_Wrapper::kFieldInstance].end(), 0);
    // Affects only the instance added next; it is reset before the working one is created.
    refuseCores = true;
    AAXRenderDriver::Instance& coreless = driver.addInstance(productEffect());
    // Gives the context an event that has no core to receive it.
    coreless.midi = {packet(0, 0x90, 64, 90)};
    refuseCores = false;
    AAXRenderDriver::Instance& working = driver.addInstance(productEffect());
    AAXFakeCore* workingCore = lastCore;

    driver.render(kFrames);
    EXPECT_TRUE(unsetCore->processed.empty());
    // The driver's marker is still in the buffer, which means that a skipped context's output is
    // left untouched, not silenced.
    EXPECT_EQ(unset.outputs[0][0], AAXRenderDriver::kOutputMarker);
    EXPECT_EQ(coreless.outputs[0][0], AAXRenderDriver::kOutputMarker);
    ASSERT_EQ(workingCore->processed.size(), 1u);
    EXPECT_TRUE(holdsCoreChannel(working.outputs[1], 1, kFrames));
}
