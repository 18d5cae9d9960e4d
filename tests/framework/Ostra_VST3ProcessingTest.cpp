#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Vst3TestSupport.h"
#include "framework/vst3/OstraVST3Parameter.h"
#include "framework/vst3/Ostra_VST3.h"
#include "platform/vst3/ProcessContext.h"

namespace {

using vst3test::patternSample;
using vst3test::seams;

constexpr float kMarker = -7.0f;
constexpr vst3::ParamID kBypassId = 0x4D427970;
constexpr vst3::ParamID kFirstController = 0x43303030;

vst3::ParamID controllerId(int32_t channel, int32_t controller) { return kFirstController + vst3::ParamID(channel * 130 + controller); }

// Counts the changes a framework parameter reports.
struct ChangeCounter : Ostra::ParameterChangeListener {
    void parameterChanged(Ostra::ParameterProperty*) override { ++changes; }
    int changes = 0;
};

struct Ostra_VST3ProcessingTest : vst3test::WrapperTest {
    // One block for the wrapper: host buses per the counts, optional changes, events and transport.
    struct Block {
        int32_t frames = 64;
        std::vector<int32_t> inputs;
        std::vector<int32_t> outputs = std::vector<int32_t>(17, 2);
        vst3test::ParameterChanges* changes = nullptr;
        vst3test::EventList* events = nullptr;
        vst3test::EventList* outputEvents = nullptr;
        vst3::ProcessContext* transport = nullptr;
    };

    vst3::tresult run(const Block& block, vst3test::HostBuffers* keepOutputs = nullptr,
                      vst3test::HostBuffers* keepInputs = nullptr)
    {
        vst3test::HostBuffers outputs(block.outputs, block.frames, kMarker);
        vst3test::HostBuffers inputs(block.inputs, block.frames, 0.25f);
        vst3test::HostBuffers& out = keepOutputs ? *keepOutputs : outputs;
        vst3test::HostBuffers& in = keepInputs ? *keepInputs : inputs;
        vst3::ProcessData data;
        data.numSamples = block.frames;
        data.numInputs = in.busCount();
        data.inputs = in.busCount() ? in.buses() : nullptr;
        data.numOutputs = out.busCount();
        data.outputs = out.busCount() ? out.buses() : nullptr;
        data.inputParameterChanges = block.changes;
        data.inputEvents = block.events;
        data.outputEvents = block.outputEvents;
        data.processContext = block.transport;
        return wrapper->process(data);
    }

    void setup(int32_t block, double rate = 44100.0)
    {
        vst3::ProcessSetup processSetup{vst3::kRealtime, vst3::kSample32, block, rate};
        ASSERT_EQ(wrapper->setupProcessing(processSetup), vst3::kResultOk);
    }

    static testing::AssertionResult holdsPattern(vst3test::HostBuffers& buffers, size_t buses, int32_t frames)
    {
        for (size_t bus = 0; bus < buses; ++bus)
            for (size_t side = 0; side < 2; ++side)
                for (int32_t frame = 0; frame < frames; ++frame) {
                    const float expected = patternSample(int32_t(2 * bus + side), frame);
                    const float sample = buffers.channel(bus, side)[size_t(frame)];
                    if (sample != expected)
                        return testing::AssertionFailure() << "bus " << bus << " channel " << side << " frame "
                                                           << frame << " holds " << sample;
                }
        return testing::AssertionSuccess();
    }
};

TEST_F(Ostra_VST3ProcessingTest, SetupProcessingTellsTheCoreOnlyWhatChanged)
{
    createAndInitialize();
    core()->sampleRates.clear();
    core()->blockSizes.clear();
    setup(1024, 44100.0);
    EXPECT_TRUE(core()->sampleRates.empty()) << "the stored set-up already says so";
    EXPECT_TRUE(core()->blockSizes.empty());

    setup(333, 48000.0);
    EXPECT_EQ(core()->sampleRates, (std::vector<double>{48000.0}));
    EXPECT_EQ(core()->blockSizes, (std::vector<int32_t>{333}));
    EXPECT_EQ(wrapper->getOutputBuffer().getFrameCount(), 333u);
    EXPECT_EQ(wrapper->getOutputBuffer().getChannelCount(), 34u);

    vst3::ProcessSetup doubles{vst3::kRealtime, vst3::kSample64, 128, 96000.0};
    EXPECT_EQ(wrapper->setupProcessing(doubles), vst3::kResultFalse) << "64-bit samples are refused";
    EXPECT_EQ(core()->sampleRates.back(), 96000.0) << "after the core has been told";
    EXPECT_EQ(wrapper->getProcessSetup().maxSamplesPerBlock, 128);
    EXPECT_EQ(wrapper->canProcessSampleSize(vst3::kSample32), vst3::kResultTrue);
    EXPECT_EQ(wrapper->getTailSamples(), 576000000u);
    EXPECT_EQ(wrapper->setProcessing(true), vst3::kNotImplemented);
    EXPECT_EQ(wrapper->getLatencySamples(), 0u);
    core()->callback->setLatency(480);
    EXPECT_EQ(wrapper->getLatencySamples(), 480u);
}

TEST_F(Ostra_VST3ProcessingTest, SeventeenPairsRenderAtCommonRatesAndBlockSizes)
{
    createAndInitialize();
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (int32_t largest : {1, 64, 333, 1024, 4096}) {
            setup(largest, rate);
            for (int32_t frames : {largest, largest / 2 + 1, 1}) {
                SCOPED_TRACE(std::to_string(rate) + " Hz, largest " + std::to_string(largest) + ", frames " +
                             std::to_string(frames));
                Block block;
                block.frames = frames;
                vst3test::HostBuffers outputs(block.outputs, frames, kMarker);
                ASSERT_EQ(run(block, &outputs), vst3::kResultOk);
                ASSERT_FALSE(core()->blocks.empty());
                EXPECT_EQ(core()->blocks.back().frames, frames);
                EXPECT_EQ(core()->blocks.back().outputPairs, 17);
                EXPECT_EQ(core()->blocks.back().inputPairs, 0);
                EXPECT_TRUE(holdsPattern(outputs, 17, frames));
            }
        }
    }
    Block empty;
    empty.frames = 0;
    EXPECT_EQ(run(empty), vst3::kResultOk) << "a block of no frames is no error";
}

TEST_F(Ostra_VST3ProcessingTest, HostOutputBusesTakeWhatTheyHaveRoomFor)
{
    createAndInitialize();
    setup(32);
    Block block;
    block.frames = 32;
    block.outputs = {2, 1, 0, 2};
    block.outputs.resize(18, 2);  // one more bus than the plug-in has
    vst3test::HostBuffers outputs(block.outputs, 32, kMarker);
    outputs.buses()[3].channelBuffers32 = nullptr;
    ASSERT_EQ(run(block, &outputs), vst3::kResultOk);
    EXPECT_EQ(outputs.channel(0, 1)[31], patternSample(1, 31));
    EXPECT_EQ(outputs.channel(1, 0)[5], patternSample(2, 5)) << "a mono bus gets the left channel";
    EXPECT_EQ(outputs.channel(3, 0)[0], kMarker) << "a bus without pointers is left alone";
    EXPECT_EQ(outputs.channel(16, 1)[0], patternSample(33, 0));
    EXPECT_EQ(outputs.channel(17, 0)[0], kMarker) << "beyond the plug-in's pairs";
    EXPECT_EQ(outputs.buses()[0].silenceFlags, 0u) << "silence flags are not touched";
}

TEST_F(Ostra_VST3ProcessingTest, ABlockLongerThanAnnouncedDeliversTheMidiOnly)
{
    createAndInitialize();
    setup(1024);
    vst3test::EventList events;
    events.events = {vst3test::noteOn(5, 0, 60, 0.8f)};
    Block block;
    block.frames = 2048;
    block.events = &events;
    vst3test::HostBuffers outputs(block.outputs, 2048, kMarker);
    EXPECT_EQ(run(block, &outputs), vst3::kResultFalse);
    EXPECT_EQ(core()->midiBatches.size(), 1u) << "processMidi runs";
    EXPECT_TRUE(core()->blocks.empty()) << "process does not";
    EXPECT_EQ(outputs.channel(0, 0)[0], kMarker);
    block.frames = -1;
    EXPECT_EQ(run(block), vst3::kResultFalse);
}

TEST_F(Ostra_VST3ProcessingTest, WithoutBusesTheRecordsWaitForTheNextBlock)
{
    createAndInitialize();
    setup(64);
    vst3test::ParameterChanges changes;
    changes.add(controllerId(0, 7), {{3, 1.0}});
    vst3test::EventList events;
    events.events = {vst3test::noteOn(0, 0, 60, 1.0f)};
    Block block;
    block.outputs = {};
    block.changes = &changes;
    block.events = &events;
    EXPECT_EQ(run(block), vst3::kResultOk);
    EXPECT_TRUE(core()->midiBatches.empty());
    EXPECT_TRUE(core()->blocks.empty());

    ASSERT_EQ(run(Block()), vst3::kResultOk);
    ASSERT_EQ(core()->midiBatches.size(), 1u);
    ASSERT_EQ(core()->midiBatches[0].size(), 1u) << "the controller built before the early return, not the event";
    EXPECT_EQ(core()->midiBatches[0][0].bytes[0], 0xB0);
    EXPECT_EQ(core()->midiBatches[0][0].frameOffset, 3);
}

TEST_F(Ostra_VST3ProcessingTest, OnlyTheLastPointOfAQueueReachesTheFrameworkParameter)
{
    createAndInitialize();
    setup(64);
    ChangeCounter counter;
    core()->parameter(2).addListener(&counter, false);
    vst3test::ParameterChanges changes;
    changes.add(1, {{0, 0.1}, {20, 0.9}, {40, 0.4}});
    Block block;
    block.changes = &changes;
    ASSERT_EQ(run(block), vst3::kResultOk);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_FLOAT_EQ(core()->parameter(2).getNormalizedValue(), 0.4f);
    EXPECT_EQ(wrapper->getParamNormalized(1), double(core()->parameter(2).getNormalizedValue()))
        << "the host reads back what the parameter took";

    // The same value once more: nothing is called.
    changes.queues[0].points = {{0, double(core()->parameter(2).getNormalizedValue())}};
    run(block);
    EXPECT_EQ(counter.changes, 1);

    // Not a number always counts as a change.
    changes.queues[0].points = {{0, std::numeric_limits<double>::quiet_NaN()}};
    run(block);
    EXPECT_EQ(counter.changes, 2);

    // Queues without points and ids of no parameter change nothing.
    changes.queues = {};
    changes.add(1, {});
    changes.add(77, {{0, 0.5}});
    run(block);
    EXPECT_EQ(counter.changes, 2);
    core()->parameter(2).removeListener(&counter);
}

TEST_F(Ostra_VST3ProcessingTest, HostAutomationWaitsWhileTheUserDragsTheControl)
{
    createAndInitialize();
    setup(64);
    core()->parameter(0).setNormalizedAndNotify(0.2f);
    ASSERT_EQ(core()->callback->beginEdit(0), 0) << "no component handler yet";
    vst3test::ParameterChanges changes;
    changes.add(0, {{0, 0.7}});
    Block block;
    block.changes = &changes;
    run(block);
    EXPECT_FLOAT_EQ(core()->parameter(0).getNormalizedValue(), 0.2f) << "the drag wins";
    EXPECT_EQ(wrapper->getParamNormalized(0), 0.0) << "the adapter's value stays too";
    core()->callback->endEdit(0);
    run(block);
    EXPECT_FLOAT_EQ(core()->parameter(0).getNormalizedValue(), 0.7f);
}

TEST_F(Ostra_VST3ProcessingTest, ControllerParametersBecomeMidiRecords)
{
    createAndInitialize();
    setup(64);
    const struct {
        int32_t channel, controller;
        double value;
        uint8_t status, data1, data2;
    } cases[] = {
        {0, 7, 1.0, 0xB0, 7, 127},        {15, 1, 0.5, 0xBF, 1, 63},     {5, 128, 1.0, 0xD5, 127, 127},
        {2, 129, 0.5, 0xE2, 0x7F, 0x3F},  {0, 129, 0.0, 0xE0, 0, 0},     {9, 129, 1.0, 0xE9, 0x7F, 0x7F},
        {4, 64, 0.0, 0xB4, 64, 0},
    };
    vst3test::ParameterChanges changes;
    for (const auto& row : cases)
        changes.add(controllerId(row.channel, row.controller), {{0, 0.0}, {11, row.value}});
    vst3test::EventList events;
    events.events = {vst3test::noteOn(2, 0, 48, 1.0f)};
    Block block;
    block.changes = &changes;
    block.events = &events;
    ASSERT_EQ(run(block), vst3::kResultOk);
    ASSERT_EQ(core()->midiBatches.size(), 1u);
    const Ostra::MidiList& batch = core()->midiBatches[0];
    ASSERT_EQ(batch.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batch[i].bytes[0], cases[i].status);
        EXPECT_EQ(batch[i].bytes[1], cases[i].data1);
        EXPECT_EQ(batch[i].bytes[2], cases[i].data2);
        EXPECT_EQ(batch[i].frameOffset, 11) << "the last point's offset";
        EXPECT_EQ(batch[i].channel, cases[i].channel);
        EXPECT_EQ(batch[i].kind, 0);
        EXPECT_EQ(batch[i].note, 0);
    }
    EXPECT_EQ(batch.back().bytes[0], 0x90) << "events follow the controllers, unsorted";
    EXPECT_EQ(batch.back().frameOffset, 2);
}

// Hosts send MIDI's 0 to 127 as v / 127 in single precision; every one of them comes back as v,
// though v / 127 as a float times 127 falls just short of v for about half of them.
TEST_F(Ostra_VST3ProcessingTest, EveryMidiValueSentAsAFloatArrivesUnchanged)
{
    createAndInitialize();
    setup(64);
    vst3test::EventList events;
    vst3test::ParameterChanges changes;
    for (int32_t v = 0; v < 128; ++v) {
        events.events.push_back(vst3test::noteOn(v % 64, 0, int16_t(v), float(v) / 127.0f));
        changes.add(controllerId(v % 16, 7), {{0, double(float(v) / 127.0f)}});
    }
    // Pitch bend's 14 bits, at its ends, centre and a few steps between.
    const int32_t bends[] = {0, 1, 4095, 8191, 8192, 12287, 16382, 16383};
    for (size_t i = 0; i < std::size(bends); ++i)
        changes.add(controllerId(int32_t(i), 129), {{0, double(float(bends[i]) / 16383.0f)}});
    Block block;
    block.events = &events;
    block.changes = &changes;
    ASSERT_EQ(run(block), vst3::kResultOk);
    ASSERT_EQ(core()->midiBatches.size(), 1u);
    const Ostra::MidiList& batch = core()->midiBatches[0];
    ASSERT_EQ(batch.size(), 128u + std::size(bends) + 128u);
    for (int32_t v = 0; v < 128; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(batch[size_t(v)].bytes[2], v) << "controller value";
        EXPECT_EQ(batch[128 + std::size(bends) + size_t(v)].bytes[2], v) << "note-on velocity";
    }
    for (size_t i = 0; i < std::size(bends); ++i) {
        const Ostra::MidiRecord& bend = batch[128 + i];
        EXPECT_EQ(bend.bytes[1] | (bend.bytes[2] << 7), bends[i]);
    }
}

TEST_F(Ostra_VST3ProcessingTest, AnEffectWithoutMidiHasNoControllerIds)
{
    seams().info.kind = 1000;
    seams().info.inputPairs = 1;
    createAndInitialize();
    setup(64);
    vst3test::ParameterChanges changes;
    changes.add(controllerId(0, 7), {{0, 1.0}});
    Block block;
    block.inputs = {2};
    block.outputs = std::vector<int32_t>(17, 2);
    block.changes = &changes;
    ASSERT_EQ(run(block), vst3::kResultOk);
    EXPECT_TRUE(core()->midiBatches.empty()) << "no controller record, and no processMidi without records";
}

TEST_F(Ostra_VST3ProcessingTest, EventsBecomeMidiRecords)
{
    createAndInitialize();
    setup(64);
    vst3test::EventList events;
    const uint8_t sysex[6] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    const uint8_t controller[3] = {0xB3, 74, 100};
    vst3::Event data{};
    data.type = vst3::Event::kDataEvent;
    data.sampleOffset = 30;
    data.data = {3, 0, controller};
    vst3::Event longData = data;
    longData.data = {6, 0, sysex};
    vst3::Event emptyData = data;
    emptyData.data = {0, 0, nullptr};
    vst3::Event pressure{};
    pressure.type = vst3::Event::kPolyPressureEvent;
    pressure.polyPressure = {0, 60, 0.5f, 0};
    events.events = {vst3test::noteOn(10, 3, 60, 0.5f), pressure, vst3test::noteOff(20, 3, 60), data, longData,
                     emptyData, vst3test::noteOn(1, 16, 60, 0.5f), vst3test::noteOn(1, 0, 128, 0.5f),
                     vst3test::noteOn(40, 0, 72, 1.0f)};
    events.unreadableIndex = 8;
    Block block;
    block.events = &events;
    ASSERT_EQ(run(block), vst3::kResultOk);
    ASSERT_EQ(core()->midiBatches.size(), 1u);
    const Ostra::MidiList& batch = core()->midiBatches[0];
    ASSERT_EQ(batch.size(), 4u) << "no poly pressure, no empty data, no channel 16 or pitch 128, no unreadable event";

    EXPECT_EQ(batch[0].frameOffset, 10);
    EXPECT_EQ((std::vector<int>{batch[0].bytes[0], batch[0].bytes[1], batch[0].bytes[2], batch[0].bytes[3]}),
              (std::vector<int>{0x93, 60, 63, 0}));
    EXPECT_EQ(batch[0].kind, 0x90);
    EXPECT_EQ(batch[0].note, 60);
    EXPECT_EQ(batch[0].velocity, 0.5f);
    EXPECT_EQ(batch[0].channel, 3);

    EXPECT_EQ(batch[1].frameOffset, 20);
    EXPECT_EQ((std::vector<int>{batch[1].bytes[0], batch[1].bytes[1], batch[1].bytes[2]}),
              (std::vector<int>{0x83, 60, 0}));
    EXPECT_EQ(batch[1].kind, 0x80);
    EXPECT_EQ(batch[1].note, 60);
    EXPECT_EQ(batch[1].velocity, 0.0f) << "the note-off's velocity is not taken";

    EXPECT_EQ((std::vector<int>{batch[2].bytes[0], batch[2].bytes[1], batch[2].bytes[2], batch[2].bytes[3]}),
              (std::vector<int>{0xB3, 74, 100, 0}));
    EXPECT_EQ(batch[2].kind, 0xB0);
    EXPECT_EQ(batch[2].frameOffset, 30);
    EXPECT_EQ((std::vector<int>{batch[3].bytes[0], batch[3].bytes[1], batch[3].bytes[2], batch[3].bytes[3]}),
              (std::vector<int>{0xF0, 0x43, 0x10, 0x4C})) << "the first four bytes of a longer message";
    EXPECT_EQ(batch[3].kind, 0xF0);
}

TEST_F(Ostra_VST3ProcessingTest, TheBuiltInBypassResetsTheCoreWhenReleased)
{
    createAndInitialize();
    setup(64);
    vst3test::ParameterChanges changes;
    changes.add(kBypassId, {{0, 1.0}});
    Block block;
    block.changes = &changes;
    run(block);
    EXPECT_EQ(core()->resets, 0) << "switching the bypass on calls nothing";
    changes.queues[0].points = {{0, 0.0}};
    run(block);
    EXPECT_EQ(core()->resets, 1);
    EXPECT_EQ(wrapper->getParamNormalized(kBypassId), 0.0) << "its own value is not kept";
    EXPECT_EQ(core()->blocks.size(), 2u) << "blocks keep being rendered";
}

TEST_F(Ostra_VST3ProcessingTest, TheTransportAndTheTempoTheCoreHears)
{
    createAndInitialize();
    setup(64);
    EXPECT_EQ(wrapper->getHostTempo(), 120.0f) << "before any block";

    run(Block());
    ASSERT_EQ(core()->blocks.size(), 1u);
    EXPECT_EQ(core()->blocks[0].tempo, 100.0f) << "the context's own defaults without a host transport";
    EXPECT_TRUE(core()->blocks[0].playing);
    EXPECT_EQ(core()->blocks[0].samplePosition, 0.0);
    EXPECT_EQ(core()->blocks[0].ppqPosition, 0.0);
    EXPECT_EQ(wrapper->getHostTempo(), 120.0f) << "no tempo from the host: 120";

    vst3::ProcessContext transport;
    transport.state = vst3::ProcessContext::kTempoValid;
    transport.tempo = 97.5;
    transport.projectTimeSamples = 88200;
    transport.projectTimeMusic = 3.25;
    Block block;
    block.transport = &transport;
    run(block);
    EXPECT_EQ(core()->blocks[1].tempo, 97.5f);
    EXPECT_FALSE(core()->blocks[1].playing);
    EXPECT_EQ(core()->blocks[1].samplePosition, 88200.0);
    EXPECT_EQ(core()->blocks[1].ppqPosition, 3.25);
    EXPECT_EQ(core()->blocks[1].hostTempoDuringProcess, 97.5f) << "already while the core renders";
    EXPECT_EQ(wrapper->getHostTempo(), 97.5f);

    transport.state = vst3::ProcessContext::kPlaying;  // a tempo the host does not vouch for
    transport.tempo = 0.0;
    run(block);
    EXPECT_TRUE(core()->blocks[2].playing);
    EXPECT_EQ(core()->blocks[2].tempo, 0.0f) << "the context carries the host's field";
    EXPECT_EQ(wrapper->getHostTempo(), 120.0f);

    run(Block());
    EXPECT_EQ(wrapper->getHostTempo(), 120.0f) << "the last tempo is not kept once the host stops giving one";
}

TEST_F(Ostra_VST3ProcessingTest, InputBusesFillTheInputChannelsAndTheSidechain)
{
    seams().info.kind = 1001;
    seams().info.inputPairs = 1;
    seams().info.hasSidechain = 1;
    createAndInitialize();
    setup(16);
    ASSERT_EQ(wrapper->getInputBuffer().getChannelCount(), 6u);

    const struct {
        const char* name;
        std::vector<int32_t> inputs;
        bool sidechain;
        std::vector<float> firstFrames;  // frame 0 of the six input channels
    } cases[] = {
        {"main and side chain", {2, 2}, true, {1, 2, 11, 12, 0, 0}},
        {"mono main", {1}, false, {1, 1, 0, 0, 0, 0}},
        {"main and mono side chain", {2, 1}, true, {1, 2, 11, 11, 0, 0}},
        {"three buses", {2, 2, 2}, true, {1, 2, 11, 12, 21, 22}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        vst3test::HostBuffers inputs(row.inputs, 16, 0.0f);
        for (size_t bus = 0; bus < row.inputs.size(); ++bus)
            for (size_t channel = 0; channel < size_t(row.inputs[bus]); ++channel)
                inputs.channel(bus, channel).assign(16, float(10 * bus + channel + 1));
        Block block;
        block.frames = 16;
        block.inputs = row.inputs;
        // Every channel holds 0.25 from an earlier block first: none of it may show through.
        run(Block{16, {2, 2, 2}, std::vector<int32_t>(17, 2)});
        ASSERT_EQ(run(block, nullptr, &inputs), vst3::kResultOk);
        const vst3test::BlockSeen& seen = core()->blocks.back();
        EXPECT_EQ(seen.inputPairs, 3);
        EXPECT_EQ(seen.sidechain, row.sidechain);
        EXPECT_EQ(seen.firstInputFrames, row.firstFrames);
        if (row.sidechain) {
            EXPECT_EQ(seen.sidechainFrames, (std::vector<float>{row.firstFrames[2], row.firstFrames[3]}));
        }
    }

    // A bus whose channel pointers are missing is silence, never the last block's samples.
    vst3test::HostBuffers inputs({2, 2}, 16, 0.5f);
    inputs.buses()[1].channelBuffers32 = nullptr;
    Block block;
    block.frames = 16;
    block.inputs = {2, 2};
    ASSERT_EQ(run(block, nullptr, &inputs), vst3::kResultOk);
    EXPECT_EQ(core()->blocks.back().firstInputFrames[2], 0.0f);
    EXPECT_EQ(core()->blocks.back().firstInputFrames[3], 0.0f);

    // An effect with inputs that the host gives none of renders nothing.
    const size_t blocks = core()->blocks.size();
    block.inputs = {};
    EXPECT_EQ(run(block), vst3::kResultOk);
    EXPECT_EQ(core()->blocks.size(), blocks);
}

TEST_F(Ostra_VST3ProcessingTest, TheCoresNotesGoOutOnTheFirstChannel)
{
    createAndInitialize();
    setup(64);
    auto record = [](int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
        Ostra::MidiRecord midi;
        midi.frameOffset = offset;
        midi.bytes[0] = status;
        midi.bytes[1] = data1;
        midi.bytes[2] = data2;
        return midi;
    };
    core()->notesToSend = {record(3, 0x90, 64, 100), record(4, 0x91, 64, 100), record(9, 0x80, 64, 127),
                           record(9, 0xB0, 1, 1)};
    vst3test::EventList out;
    Block block;
    block.outputEvents = &out;
    ASSERT_EQ(run(block), vst3::kResultOk);
    ASSERT_EQ(out.events.size(), 2u) << "only note-ons and note-offs of the first channel";
    const vst3::Event& on = out.events[0];
    EXPECT_EQ(on.type, vst3::Event::kNoteOnEvent);
    EXPECT_EQ(on.busIndex, 0);
    EXPECT_EQ(on.sampleOffset, 3);
    EXPECT_EQ(on.noteOn.channel, 0);
    EXPECT_EQ(on.noteOn.pitch, 64);
    EXPECT_FLOAT_EQ(on.noteOn.velocity, 100.0f / 127.0f);
    EXPECT_EQ(on.noteOn.tuning, 0.0f);
    EXPECT_EQ(on.noteOn.length, 0);
    EXPECT_EQ(on.noteOn.noteId, 0);
    const vst3::Event& off = out.events[1];
    EXPECT_EQ(off.type, vst3::Event::kNoteOffEvent);
    EXPECT_EQ(off.sampleOffset, 9);
    EXPECT_EQ(off.noteOff.pitch, 64);
    EXPECT_FLOAT_EQ(off.noteOff.velocity, 1.0f);

    // Without an output list the notes are dropped, not kept for later.
    core()->notesToSend = {record(0, 0x90, 50, 50)};
    run(Block());
    out.events.clear();
    run(block);
    EXPECT_TRUE(out.events.empty());
}

TEST_F(Ostra_VST3ProcessingTest, NotesFromTheEditorsThreadArriveWholeAndInOrder)
{
    createAndInitialize();
    setup(64);
    constexpr int kNotes = 600;
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int i = 0; i < kNotes; ++i) {
            Ostra::MidiRecord note;
            note.frameOffset = i;
            note.bytes[0] = 0x90;
            note.bytes[1] = uint8_t(i % 128);
            note.bytes[2] = 100;
            while (!core()->callback->sendMidiEvent(&note))
                std::this_thread::yield();  // the queue is full until the next block drains it
        }
        done = true;
    });
    vst3test::EventList out;
    Block block;
    block.outputEvents = &out;
    while (!done)
        run(block);
    editor.join();
    run(block);
    ASSERT_EQ(out.events.size(), size_t(kNotes));
    for (int i = 0; i < kNotes; ++i) {
        ASSERT_EQ(out.events[size_t(i)].sampleOffset, i);
        ASSERT_EQ(out.events[size_t(i)].noteOn.pitch, i % 128);
    }
}

TEST_F(Ostra_VST3ProcessingTest, AFullQueueRefusesTheNoteAndTheAudioThreadNeverWaits)
{
    createAndInitialize();
    Ostra::MidiRecord note;
    note.bytes[0] = 0x90;
    for (size_t i = 0; i < OutgoingMidiQueue::kCapacity; ++i)
        ASSERT_EQ(core()->callback->sendMidiEvent(&note), 1);
    EXPECT_EQ(core()->callback->sendMidiEvent(&note), 0);
    EXPECT_EQ(core()->callback->sendMidiEvent(nullptr), 0);
    vst3test::EventList out;
    Block block;
    block.outputEvents = &out;
    run(block);
    EXPECT_EQ(out.events.size(), OutgoingMidiQueue::kCapacity);
    EXPECT_EQ(core()->callback->sendMidiEvent(&note), 1) << "room again after the drain";
}

// ---------------------------------------------------------------------------------------------
// State

std::vector<uint8_t> framed(uint32_t length, uint32_t reserved, const std::vector<uint8_t>& blob)
{
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &length, 4);
    std::memcpy(bytes.data() + 4, &reserved, 4);
    bytes.insert(bytes.end(), blob.begin(), blob.end());
    return bytes;
}

TEST_F(Ostra_VST3ProcessingTest, StateTravelsBehindItsLengthAndAReservedWord)
{
    createAndInitialize();
    core()->blob = {'c', 'o', 'r', 'e', 0, 9, 8, 7, 6};
    vst3test::MemoryStream saved;
    ASSERT_EQ(wrapper->getState(&saved), vst3::kResultOk);
    EXPECT_EQ(saved.data, framed(9, 0, core()->blob));

    // A second instance restores exactly those bytes.
    Ostra_VST3* second = new Ostra_VST3(0);
    auto* secondCore = static_cast<vst3test::FakeCore*>(second->getCore());
    secondCore->blob.clear();
    EXPECT_EQ(second->setState(&saved), vst3::kResultOk);
    EXPECT_EQ(secondCore->blob, core()->blob);
    EXPECT_EQ(secondCore->chunksSet, 1);
    saved.readPosition = 0;
    EXPECT_EQ(second->setComponentState(&saved), vst3::kResultOk) << "the controller's state is the same";
    EXPECT_EQ(secondCore->chunksSet, 2);
    vst3test::MemoryStream again;
    ASSERT_EQ(second->getState(&again), vst3::kResultOk);
    EXPECT_EQ(again.data, saved.data);
    second->release();

    // The reserved word is read and ignored.
    vst3test::MemoryStream marked;
    marked.data = framed(3, 0xDEADBEEF, {5, 6, 7});
    EXPECT_EQ(wrapper->setState(&marked), vst3::kResultOk);
    EXPECT_EQ(core()->blob, (std::vector<uint8_t>{5, 6, 7}));
}

TEST_F(Ostra_VST3ProcessingTest, AStreamThatHoldsLessThanItsFramingAppliesNothing)
{
    createAndInitialize();
    const std::vector<uint8_t> before = core()->blob;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"half a length", {9, 0}},
        {"no reserved word", {9, 0, 0, 0, 0}},
        {"short blob", framed(9, 0, {1, 2, 3})},
        {"length of 2^31", framed(0x80000000u, 0, {1, 2, 3})},
        {"length of 2^32 - 1", framed(0xFFFFFFFFu, 0, {1})},
        {"huge length, tiny stream", framed(0x7FFFFFFFu, 0, {1, 2})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        vst3test::MemoryStream stream;
        stream.data = row.bytes;
        EXPECT_EQ(wrapper->setState(&stream), vst3::kResultFalse);
        EXPECT_EQ(core()->blob, before);
        EXPECT_EQ(core()->chunksSet, 0);
    }
    EXPECT_EQ(wrapper->setState(nullptr), vst3::kResultOk) << "no stream: nothing to do";
    EXPECT_EQ(core()->chunksSet, 0);

    // A longer stream gives exactly the framed bytes.
    vst3test::MemoryStream longer;
    longer.data = framed(2, 0, {4, 5, 6, 7});
    EXPECT_EQ(wrapper->setState(&longer), vst3::kResultOk);
    EXPECT_EQ(core()->blob, (std::vector<uint8_t>{4, 5}));
}

TEST_F(Ostra_VST3ProcessingTest, GetStateFailsWithoutABlobOrWhenTheHostTakesTooLittle)
{
    createAndInitialize();
    EXPECT_EQ(wrapper->getState(nullptr), vst3::kResultFalse);

    core()->blob.clear();
    vst3test::MemoryStream untouched;
    EXPECT_EQ(wrapper->getState(&untouched), vst3::kResultFalse);
    EXPECT_TRUE(untouched.data.empty()) << "nothing written without a blob";

    core()->blob.assign(100, 0xAB);
    for (size_t limit : {0u, 3u, 8u, 50u, 107u}) {
        SCOPED_TRACE(limit);
        vst3test::MemoryStream full;
        full.writeLimit = limit;
        EXPECT_EQ(wrapper->getState(&full), vst3::kResultFalse);
        EXPECT_LE(full.data.size(), limit);
    }
    vst3test::MemoryStream exact;
    exact.writeLimit = 108;
    EXPECT_EQ(wrapper->getState(&exact), vst3::kResultOk);
}

// A host plays an instance: automation, a controller and notes in, the core's notes out, and the
// rendered pattern on every pair.
TEST_F(Ostra_VST3ProcessingTest, AFakeHostPlaysAnInstance)
{
    vst3test::FakeComponentHandler handler;
    createAndInitialize();
    wrapper->setComponentHandler(&handler);
    EXPECT_EQ(wrapper->setActive(true), vst3::kResultOk);
    setup(256, 48000.0);
    vst3::ProcessContext transport;
    transport.state = vst3::ProcessContext::kPlaying | vst3::ProcessContext::kTempoValid;
    transport.tempo = 128.0;

    for (int32_t blockIndex = 0; blockIndex < 4; ++blockIndex) {
        SCOPED_TRACE(blockIndex);
        vst3test::ParameterChanges changes;
        changes.add(0, {{0, 0.25 * blockIndex}});
        changes.add(controllerId(0, 1), {{17, 0.5}});
        vst3test::EventList events;
        events.events = {vst3test::noteOn(blockIndex, 0, int16_t(60 + blockIndex), 0.75f)};
        vst3test::EventList out;
        Ostra::MidiRecord arpeggio;
        arpeggio.frameOffset = 100 + blockIndex;
        arpeggio.bytes[0] = 0x90;
        arpeggio.bytes[1] = uint8_t(72 + blockIndex);
        arpeggio.bytes[2] = 90;
        core()->notesToSend = {arpeggio};
        transport.projectTimeSamples = 256 * blockIndex;

        Block block;
        block.frames = 256;
        block.changes = &changes;
        block.events = &events;
        block.outputEvents = &out;
        block.transport = &transport;
        vst3test::HostBuffers outputs(block.outputs, 256, kMarker);
        ASSERT_EQ(run(block, &outputs), vst3::kResultOk);

        EXPECT_FLOAT_EQ(core()->parameter(0).getNormalizedValue(), 0.25f * blockIndex);
        const Ostra::MidiList& midi = core()->midiBatches.back();
        ASSERT_EQ(midi.size(), 2u);
        EXPECT_EQ(midi[0].bytes[0], 0xB0);
        EXPECT_EQ(midi[1].note, 60 + blockIndex);
        EXPECT_EQ(core()->blocks.back().samplePosition, 256.0 * blockIndex);
        EXPECT_EQ(core()->blocks.back().tempo, 128.0f);
        EXPECT_TRUE(holdsPattern(outputs, 17, 256));
        ASSERT_EQ(out.events.size(), 1u);
        EXPECT_EQ(out.events[0].noteOn.pitch, 72 + blockIndex);
        EXPECT_EQ(out.events[0].sampleOffset, 100 + blockIndex);
    }
    EXPECT_TRUE(handler.calls.empty()) << "host automation is not reported back to the host";
    wrapper->terminate();
    EXPECT_EQ(handler.references, 0);
}

}  // namespace
