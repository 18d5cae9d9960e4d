/*
 * Tests the plugin core through its public interface, together with the small host-facing classes
 * around it. The fixture creates a core through the factory function with a callback that records
 * automation, and deletes it after each test. Tests then feed the core MIDI, audio buffers, state
 * blobs or changed parameters and look at what comes back. One test swaps in a factory of its own,
 * which is shared by the whole process and has to be removed again before other tests run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/OstraCallback.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginFactory.h"
#include "framework/PluginInfo.h"
#include "support/TestSupport.h"

namespace {

class RecordingCallback : public Ostra::OstraCallback {
public:
    // Stores each report instead of passing it on, so tests can check index, value and number of
    // reports.
    void automate(int32_t hostIndex, float normalized) override { automated.push_back({hostIndex, normalized}); }
    int32_t getWrapperKind() override { return kWrapperVST2; }
    std::vector<std::pair<int32_t, float>> automated;
};

struct CoreFixture : testing::Test {
    // The core is given a pointer to this object. TearDown deletes the core before the fixture's
    // members go away, so the pointer stays valid for the core's whole life.
    RecordingCallback callback;
    Ostra::IPluginBase* core = nullptr;
    void SetUp() override
    {
        core = Ostra::createPluginInstance(&callback, Ostra::fourCharCode("Qrvl"));
        // A fatal failure in SetUp keeps the test body from running with a null core.
        ASSERT_NE(core, nullptr);
    }
    void TearDown() override { delete core; }
};

using PluginCoreTest = CoreFixture;

TEST_F(PluginCoreTest, ANoteSoundsOnTheMainPairOnly)
{
    constexpr int kChannels = 34;
    constexpr int kFrames = 257;
    // The buffers start at 0.5 so that silence on the other channels proves that process wrote to
    // them; buffers filled with zeros would pass untouched.
    std::vector<std::vector<float>> buffers(kChannels, std::vector<float>(kFrames, 0.5f));
    std::vector<float*> outputs;
    for (auto& buffer : buffers)
        outputs.push_back(buffer.data());
    Ostra::CProcessContext context(nullptr, 0, outputs.data(), kChannels, nullptr, kFrames);

    Ostra::MidiList midi(1);
    // A raw note-on for the first MIDI channel: status 0x90, note 60, velocity 100.
    midi[0].bytes[0] = 0x90;
    midi[0].bytes[1] = 60;
    midi[0].bytes[2] = 100;
    midi[0].kind = 0x90;
    // Must come before process, so that the note is waiting when the block is rendered. The call
    // also replaces the raw status in kind with the decoded record type.
    core->processMidi(midi);
    EXPECT_EQ(midi[0].kind, Ostra::MidiRecord::kNoteOn) << "the core decodes what it is handed";
    core->process(&context);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_FALSE(testsupport::isSilent(buffers[channel], 1e-3f)) << "channel " << channel;
    for (int channel = 2; channel < kChannels; ++channel)
        // Below -200 dBFS: the DC stage's anti-denormal offset leaves values near 1e-16.
        EXPECT_TRUE(testsupport::isSilent(buffers[channel], 1e-10f)) << "channel " << channel;
}

TEST_F(PluginCoreTest, NamesTheSeventeenOutputPairs)
{
    // Both channels of a pair answer with the pair's name, so 0 and 1 agree and 10 belongs to pair
    // 5. With 34 channels, 33 is the last valid index; -2 checks that negative numbers are refused
    // as well.
    struct Case {
        int channel;
        bool exists;
        const char* name;
    } cases[] = {
        {0, true, "Qrvl Master"}, {1, true, "Qrvl Master"}, {2, true, "Qrvl AUX1"},
        {10, true, "Qrvl BD"},    {33, true, "Qrvl CRSH"},  {34, false, nullptr},
        {100, false, nullptr},    {-2, false, nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.channel);
        Core::CStringBufferd<64> name;
        // Filled beforehand to show that a refused channel leaves the caller's string alone.
        name.set("untouched");
        EXPECT_EQ(core->getOutputName(row.channel, &name), row.exists);
        EXPECT_STREQ(name.get(), row.exists ? row.name : "untouched");
    }
}

TEST_F(PluginCoreTest, AnswersTheFixedOperations)
{
    EXPECT_EQ(core->getLatency(), 0);
    EXPECT_EQ(core->reserved15(), 36000);
    EXPECT_EQ(core->reserved17(), 0);
    EXPECT_EQ(core->getNumParameters(), 1511);
    Ostra::IPluginEditor* editor = core->getEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->setOpenMode(0), 1);
    int32_t width = 0, height = 0;
    EXPECT_EQ(editor->getSize(width, height), 1);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_FALSE(editor->isOpen());
    int parentWindow = 0;
    editor->open(&parentWindow);
    EXPECT_TRUE(editor->isOpen());
    // Closed again before TearDown deletes the core that handed out the editor.
    editor->close();
    EXPECT_FALSE(editor->isOpen());
}

TEST_F(PluginCoreTest, StateBlobStartsNonEmptyAndSetChunkReplacesIt)
{
    void* data = nullptr;
    const int32_t size = core->getChunk(&data);
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    // A copy is taken because the memory belongs to the core, and the later getChunk calls reuse
    // the same pointer variable.
    const std::vector<uint8_t> fresh(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // The first load only settles the state, since the loaded form may be written out differently
    // from the fresh one. From then on, loading and saving must give back the same bytes.
    core->setChunk(fresh.data(), static_cast<int32_t>(fresh.size()));
    const int32_t settledSize = core->getChunk(&data);
    const std::vector<uint8_t> settled(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + settledSize);
    core->setChunk(settled.data(), static_cast<int32_t>(settled.size()));
    ASSERT_EQ(core->getChunk(&data), settledSize);
    EXPECT_EQ(std::memcmp(data, settled.data(), settled.size()), 0);

    const std::string noise = "a state blob of another program";
    core->setChunk(noise.data(), static_cast<int32_t>(noise.size()));  // not a tree: nothing changes
    core->setChunk(nullptr, 0);  // an empty blob is refused, the state stays
    ASSERT_EQ(core->getChunk(&data), settledSize);
    EXPECT_EQ(std::memcmp(data, settled.data(), settled.size()), 0);
}

TEST_F(PluginCoreTest, ReportsChangedParametersThatAHostSees)
{
    // Construction loads the init preset, whose load reports every parameter once.
    EXPECT_FALSE(callback.automated.empty());
    callback.automated.clear();
    // A property of the test's own rather than one of the core's; its host index keeps the default
    // of -1.
    Ostra::ParameterProperty hidden;
    hidden.setValue(0.25f);
    core->parameterChanged(&hidden);
    EXPECT_TRUE(callback.automated.empty()) << "host index -1 is never reported";

    // The default range is 0..1, so the normalised value reported to the host equals the plain
    // value 0.75.
    Ostra::ParameterProperty listed;
    listed.hostIndex = 7;
    listed.setValue(0.75f);
    core->parameterChanged(&listed);
    ASSERT_EQ(callback.automated.size(), 1u);
    EXPECT_EQ(callback.automated[0].first, 7);
    EXPECT_FLOAT_EQ(callback.automated[0].second, 0.75f);
}

// A fake core installed through the factory seam.
class FactoryCore : public Ostra::IPluginBase {
public:
    explicit FactoryCore(Ostra::OstraCallback* callback_) : callback(callback_) {}
    void process(Ostra::IProcessContext*) override {}
    void parameterChanged(Ostra::IPluginParameter*) override {}
    int32_t getNumParameters() override { return 0; }
    Ostra::IPluginParameter* getParameter(int32_t) override { return nullptr; }
    void setSampleRate(double) override {}
    void setBlockSize(int32_t) override {}
    int32_t getChunk(void**) override { return 0; }
    void setChunk(const void*, int32_t) override {}
    void beginSetChunk() override {}
    void endSetChunk() override {}
    void setBypass(bool) override {}
    void reset() override {}
    Ostra::IPluginEditor* getEditor() override { return nullptr; }
    // Differs from the product core's latency of 0, so the test can tell which core the factory
    // returned.
    int32_t getLatency() override { return 99; }
    int32_t reserved15() override { return 0; }
    void processMidi(Ostra::MidiList&) override {}
    int32_t reserved17() override { return 0; }
    bool getOutputName(int32_t, Core::IString*) override { return false; }
    Ostra::OstraCallback* callback;
};

TEST(PluginFactoryTest, AnInstalledFactoryReplacesTheProductCore)
{
    // Static because the installed function is a lambda without captures, which could not reach an
    // ordinary local variable.
    static uint32_t askedId = 0;
    Ostra::installPluginInstanceFactory([](Ostra::OstraCallback* callback, uint32_t id) -> Ostra::IPluginBase* {
        askedId = id;
        return new FactoryCore(callback);
    });
    RecordingCallback callback;
    Ostra::IPluginBase* fake = Ostra::createPluginInstance(&callback, 1234);
    // Uninstalled before the first assertion, since a fatal failure would leave the test early
    // with the factory still in place for the tests that follow.
    Ostra::installPluginInstanceFactory(nullptr);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->getLatency(), 99);
    EXPECT_EQ(askedId, 1234u);
    EXPECT_EQ(static_cast<FactoryCore*>(fake)->callback, &callback);
    delete fake;

    Ostra::IPluginBase* product = Ostra::createPluginInstance(&callback, 1234);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->getLatency(), 0) << "uninstalling restores the product core for any id";
    delete product;
}

TEST(OstraCallbackTest, DefaultsAnswerNeutrally)
{
    Ostra::OstraCallback callback;
    // The default vendor query returns 0 and must not write, so this text has to survive the call.
    char text[Ostra::OstraCallback::kHostTextCapacity] = "keep";
    EXPECT_EQ(callback.getHostVendor(text), 0);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(callback.getHostVersion(), -1);
    EXPECT_EQ(callback.getHostTempo(), 10.0f);
    EXPECT_EQ(callback.getWrapperKind(), 0);
    EXPECT_EQ(callback.beginEdit(3), 0);
    EXPECT_EQ(callback.sendMidiEvent(nullptr), 0);
}

TEST(OstraCallbackTest, HostTextsAreCutTo255Bytes)
{
    // The 8 extra bytes are a guard zone. The cut text takes 255 characters plus a terminator at
    // index 255, so index 256 must still hold the filler.
    char text[Ostra::OstraCallback::kHostTextCapacity + 8];
    std::memset(text, 'Z', sizeof text);
    const std::string longName(400, 'h');
    Ostra::copyHostText(text, longName.c_str());
    EXPECT_EQ(std::strlen(text), 255u);
    EXPECT_EQ(text[256], 'Z') << "nothing past the 256-byte buffer is written";
    Ostra::copyHostText(text, "Host");
    EXPECT_STREQ(text, "Host");
}

TEST(CProcessContextTest, PairsAndDefaults)
{
    // Pairs come from whole division, so an odd channel is dropped: 1 input gives 0 pairs, 3 give
    // 1, and 34 outputs give 17.
    struct Case {
        int inputChannels, outputChannels, inputPairs, outputPairs;
    } cases[] = {{1, 34, 0, 17}, {3, 2, 1, 1}, {0, 0, 0, 0}};
    for (const Case& row : cases) {
        // Null buffers are enough here, because these queries read only counts and transport
        // defaults.
        Ostra::CProcessContext context(nullptr, row.inputChannels, nullptr, row.outputChannels, nullptr, 64);
        EXPECT_EQ(context.getNumInputPairs(), row.inputPairs);
        EXPECT_EQ(context.getNumOutputPairs(), row.outputPairs);
        EXPECT_EQ(context.getNumFrames(), 64);
        EXPECT_EQ(context.getTempo(), 100.0f);
        EXPECT_TRUE(context.isPlaying());
        EXPECT_EQ(context.getSamplePosition(), 0.0);
        EXPECT_EQ(context.getPpqPosition(), 0.0);
        EXPECT_FALSE(context.hasSidechain());
    }
    float left[4], right[4];
    float* sidechain[2] = {left, right};
    Ostra::CProcessContext withSidechain(nullptr, 0, nullptr, 2, sidechain, 4);
    EXPECT_TRUE(withSidechain.hasSidechain());
    // The same pointer comes back: the context refers to the caller's array rather than copying
    // it.
    EXPECT_EQ(withSidechain.getSidechainInputs(), sidechain);
}

}  // namespace
