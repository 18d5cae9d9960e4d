/*
 * Loads the VST2 wrapper as a host would, through its entry function, and drives it through the
 * function pointers of the returned AEffect. A recording host stands on one side and a recording
 * core on the other, the core being installed through the plug-in instance factory. A test sends
 * an opcode or an audio block in at one end and checks what arrived at the other. The host
 * callback finds its host through a global, so that and the factory must be set before the entry
 * is called. The core fills its outputs with a pattern that tells channel and frame apart, which
 * shows whether samples land where they belong.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/CKeyCode.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginFactory.h"
#include "framework/PluginInfo.h"
#include "framework/vst2/OstraVST.h"
#include "framework/vst2/OstraVSTEntry.h"
#include "lib/CMerrabelEditor.h"

namespace {

// ---------------------------------------------------------------------------------------------
// A host that records what the wrapper asks of it.

struct HostCall {
    // The pointer argument is not recorded. The opcodes that use it read or fill it during the
    // call, because it need not stay valid afterwards.
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

struct FakeHost {
    // Answer to the version query. With 0 here the entry refuses to create an instance.
    intptr_t version = kVstVersion;
    int32_t currentId = 0;
    // When false, the time request is answered with 0 and the wrapper has to use its defaults.
    bool givesTime = false;
    VstTimeInfo time{};
    std::vector<HostCall> calls;
    std::vector<VstMidiEvent> midiReceived;
    std::vector<int32_t> midiByteSizes;

    int count(int32_t opcode) const
    {
        int n = 0;
        for (const HostCall& call : calls)
            n += call.opcode == opcode;
        return n;
    }
    // Finds the newest call with this opcode, or null. The result points into calls, and the next
    // host call may reallocate that vector, so use it at once and do not keep it.
    const HostCall* last(int32_t opcode) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->opcode == opcode)
                return &*it;
        return nullptr;
    }
};

// hostCallback dereferences this without a check, so it must point to a living host from before
// VSTPluginMain until after effClose.
FakeHost* activeHost = nullptr;

intptr_t hostCallback(AEffect* /*effect*/, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    FakeHost& host = *activeHost;
    // Recorded before the switch, so opcodes that merely get the default answer 0 are counted as
    // well.
    host.calls.push_back({opcode, index, value, opt});
    switch (opcode) {
    case audioMasterVersion:
        return host.version;
    case audioMasterCurrentId:
        return host.currentId;
    case audioMasterGetTime:
        // The host's own record is handed out, so a test changes the transport by writing to
        // host.time between blocks.
        return host.givesTime ? reinterpret_cast<intptr_t>(&host.time) : 0;
    case audioMasterProcessEvents: {
        const auto* events = static_cast<const VstEvents*>(ptr);
        for (int32_t i = 0; i < events->numEvents; ++i) {
            // The events are copied, since the list is only guaranteed for the duration of the
            // call. The cast takes each event as MIDI, the one kind the tests here send out.
            host.midiReceived.push_back(*reinterpret_cast<const VstMidiEvent*>(events->events[i]));
            host.midiByteSizes.push_back(events->events[i]->byteSize);
        }
        return 1;
    }
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), "Fake Host");
        return 1;
    case audioMasterIOChanged:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// A core with parameters, installed through the factory seam.

class WheelEditor : public Merra::CMerrabelEditor {
public:
    // The size set here is what the editor rectangle test expects back as right 640 and bottom
    // 480.
    WheelEditor() : CMerrabelEditor(nullptr) { setEditorSize(640, 480); }
    int32_t onWheel(float distance) override
    {
        // The answer 1 travels back through the dispatcher, where the wheel test tells it from the
        // 0 of an unknown message.
        wheel.push_back(distance);
        return 1;
    }
    int32_t onKeyDown(Merra::CKeyCode* key) override
    {
        keys.push_back(*key);
        return 1;
    }
    std::vector<float> wheel;
    std::vector<Merra::CKeyCode> keys;
};

// What the core saw during one block. The pointers are kept to be compared by address. Samples
// that later writes could change are copied.
struct ProcessSnapshot {
    int32_t frames, inputPairs, outputPairs;
    float tempo;
    bool playing, sidechain;
    double samplePosition, ppqPosition;
    float* sidechainLeft;
    float* sidechainRight;
    float* firstOutput;
    float sidechainAfterWriting;  // the side-chain's first sample once the outputs are written
    std::vector<float> inputLeft, inputRight;  // the core's main input pair as it came in
};

class FakeCore : public Ostra::IPluginBase {
public:
    static constexpr int kParameterCount = 4;

    // The callback is kept so that tests can call the wrapper the way a real core would, for
    // example to begin an edit or change the latency.
    explicit FakeCore(Ostra::OstraCallback* callback_) : callback(callback_)
    {
        // Flags 2, 0, 2, 0: the first and third are automatable.
        const char* names[kParameterCount] = {"Filter Cutoff Frequency of the Master Filter", "Hidden", "Drive",
                                              "Also hidden"};
        // Skipping every second parameter makes the two numberings differ: core parameters 0 and 2
        // become host indexes 0 and 1, and an index passed on untranslated would hit "Hidden".
        for (int i = 0; i < kParameterCount; ++i) {
            parameters[i].setName(names[i]);
            parameters[i].setAutomatable(i % 2 == 0);
        }
        parameters[0].setUnitKind(4);
    }

    void process(Ostra::IProcessContext* context) override
    {
        // The side-chain channels are asked for only when the context says there are any;
        // otherwise the recorded pointers are null.
        float* const* sidechain = context->hasSidechain() ? context->getSidechainInputs() : nullptr;
        // This is aggregate initialisation, so the values must follow the field order of
        // ProcessSnapshot. The last three are placeholders that are filled further down.
        processed.push_back({context->getNumFrames(), context->getNumInputPairs(), context->getNumOutputPairs(),
                             context->getTempo(), context->isPlaying(), context->hasSidechain(),
                             context->getSamplePosition(), context->getPpqPosition(),
                             sidechain ? sidechain[0] : nullptr, sidechain ? sidechain[1] : nullptr,
                             context->getOutputs()[0], 0.0f, {}, {}});
        if (context->getNumInputPairs() > 0) {
            float** in = context->getInputs();
            // Taken before the outputs are written, because the host may hand the same memory for
            // input and output.
            processed.back().inputLeft.assign(in[0], in[0] + context->getNumFrames());
            processed.back().inputRight.assign(in[1], in[1] + context->getNumFrames());
        }
        // Every sample says where it belongs: channel, frame and block.
        for (int32_t channel = 0; channel < context->getNumOutputPairs() * 2; ++channel)
            for (int32_t frame = 0; frame < context->getNumFrames(); ++frame)
                context->getOutputs()[channel][frame] = float(channel * 10000 + frame) + 0.5f;
        // Read after the output loop on purpose. If an output shared memory with the side-chain,
        // the pattern value would show up here instead of the host's sample.
        if (sidechain && sidechain[0])
            processed.back().sidechainAfterWriting = sidechain[0][0];
    }
    void parameterChanged(Ostra::IPluginParameter*) override {}
    int32_t getNumParameters() override { return kParameterCount; }
    Ostra::IPluginParameter* getParameter(int32_t index) override { return &parameters[index]; }
    void setSampleRate(double rate) override { sampleRate = rate; }
    void setBlockSize(int32_t frames) override { blockSizes.push_back(frames); }
    // Hands out a pointer into blob, which stays usable until setChunk replaces the contents or
    // the core is destroyed.
    int32_t getChunk(void** data) override
    {
        *data = blob.data();
        return static_cast<int32_t>(blob.size());
    }
    void setChunk(const void* data, int32_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        blob.assign(bytes, bytes + size);
    }
    void beginSetChunk() override {}
    void endSetChunk() override {}
    void setBypass(bool) override {}
    void reset() override { ++resets; }
    Ostra::IPluginEditor* getEditor() override { return &editor; }
    // The entry test expects this value as the effect's initialDelay.
    int32_t getLatency() override { return 7; }
    int32_t reserved15() override { return 36000; }
    // Copies the whole list. The number of batches then tells how many blocks carried MIDI, and
    // the records show what the wrapper filled in before any decoding.
    void processMidi(Ostra::MidiList& events) override { midiBatches.push_back(events); }
    int32_t reserved17() override { return 0; }
    bool getOutputName(int32_t channel, Core::IString* name) override
    {
        // Channels 0 and 1 share a name, as do 2 and 3. From 4 on there is none, which makes the
        // wrapper fall back to the product name.
        if (channel >= 4)
            return false;
        name->set(channel < 2 ? "Main Out" : "Aux Out");
        return true;
    }

    Ostra::OstraCallback* callback;
    Ostra::ParameterProperty parameters[kParameterCount];
    WheelEditor editor;
    std::vector<uint8_t> blob = {1, 2, 3};
    double sampleRate = 0.0;
    std::vector<int32_t> blockSizes;
    std::vector<ProcessSnapshot> processed;
    std::vector<Ostra::MidiList> midiBatches;
    int resets = 0;
};

// The core created last, for the fixture to pick up right after the entry returns. Nothing here
// deletes it, and creating another instance overwrites it.
FakeCore* lastCore = nullptr;
int coresCreated = 0;

Ostra::IPluginBase* makeFakeCore(Ostra::OstraCallback* callback, uint32_t /*id*/)
{
    ++coresCreated;
    lastCore = new FakeCore(callback);
    return lastCore;
}

// Having no core is a valid outcome: the entry still returns an effect, which then acts as a
// shell.
Ostra::IPluginBase* makeNoCore(Ostra::OstraCallback*, uint32_t) { return nullptr; }

// ---------------------------------------------------------------------------------------------

struct OstraVSTTest : testing::Test {
    FakeHost host;
    AEffect* effect = nullptr;
    FakeCore* core = nullptr;

    void SetUp() override
    {
        // The order matters. The entry calls the host and builds the core before it returns, so
        // the host and the factory must be in place first, and lastCore is the right core only
        // afterwards.
        activeHost = &host;
        coresCreated = 0;
        Ostra::installPluginInstanceFactory(makeFakeCore);
        effect = VSTPluginMain(hostCallback);
        ASSERT_NE(effect, nullptr);
        core = lastCore;
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT in SetUp, so effect may be null. The close
        // comes before the host is cleared, because the wrapper may still call it.
        if (effect)
            dispatch(effClose);
        Ostra::installPluginInstanceFactory(nullptr);
        activeHost = nullptr;
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        // Goes through the function pointer in the record, as a host does, so the wiring of the
        // record is covered too.
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // The void pointer has to go back to AudioEffect first and only then to the derived class. A
    // direct cast to OstraVST would skip any address adjustment between the two.
    Ostra::OstraVST* wrapper() const { return static_cast<Ostra::OstraVST*>(static_cast<AudioEffect*>(effect->object)); }
    std::string text(int32_t opcode, int32_t index = 0)
    {
        char buffer[256];
        // The buffer is full of x with a terminator at the very end. An opcode that writes nothing
        // returns a long run of x, not an empty string, so "" in a test means that a terminator
        // was written.
        std::memset(buffer, 'x', sizeof buffer);
        buffer[255] = 0;
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }

    // Renders one block into fresh buffers prefilled with a marker, returns them.
    std::vector<std::vector<float>> render(int32_t frames)
    {
        // The marker -7 cannot occur in the core's pattern, whose values start at 0.5, so an
        // untouched channel can be recognised. There is one buffer for each output the effect
        // currently reports.
        std::vector<std::vector<float>> out(size_t(effect->numOutputs), std::vector<float>(size_t(frames), -7.0f));
        std::vector<float*> pointers;
        for (auto& channel : out)
            pointers.push_back(channel.data());
        float* noInputs[1] = {nullptr};
        effect->processReplacing(effect, noInputs, pointers.data(), frames);
        return out;
    }

    // The pointers stay valid only while the channels are not resized.
    static std::vector<float*> pointersTo(std::vector<std::vector<float>>& channels)
    {
        std::vector<float*> pointers;
        for (auto& channel : channels)
            pointers.push_back(channel.data());
        return pointers;
    }

    // Channel 5, frame 3 must hold 50003.5. The values stay distinct while a block has fewer than
    // 10000 frames, and floats hold them exactly, so plain comparison is enough.
    static bool holdsCorePattern(const std::vector<std::vector<float>>& out, size_t channels)
    {
        for (size_t channel = 0; channel < channels; ++channel)
            for (size_t frame = 0; frame < out[channel].size(); ++frame)
                if (out[channel][frame] != float(channel * 10000 + frame) + 0.5f)
                    return false;
        return true;
    }
};

TEST_F(OstraVSTTest, EntryBuildsTheInstrumentRecord)
{
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->uniqueID, int32_t(Ostra::fourCharCode("Qrvl")));
    EXPECT_EQ(effect->numInputs, 0);
    // Seventeen stereo pairs.
    EXPECT_EQ(effect->numOutputs, 34);
    EXPECT_EQ(effect->numParams, 2) << "only the automatable parameters";
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->initialDelay, 7);
    EXPECT_EQ(effect->version, 0x10402);
    EXPECT_EQ(effect->flags & effFlagsIsSynth, effFlagsIsSynth);
    EXPECT_EQ(effect->flags & effFlagsProgramChunks, effFlagsProgramChunks);
    EXPECT_EQ(effect->flags & effFlagsCanReplacing, effFlagsCanReplacing);
    EXPECT_EQ(effect->flags & effFlagsHasEditor, effFlagsHasEditor);
    EXPECT_EQ(effect->flags & effFlagsCanDoubleReplacing, 0);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(dispatch(effGetVstVersion), kVstVersion);
    EXPECT_EQ(coresCreated, 1);
    EXPECT_EQ(host.calls.front().opcode, audioMasterVersion) << "the entry asks for the version first";
    EXPECT_EQ(host.count(audioMasterCurrentId), 1);
    // The core gets a sample rate before the host has announced one.
    EXPECT_EQ(core->sampleRate, 44100.0);
    EXPECT_EQ(core->parameters[0].hostIndex, 0);
    // A parameter that is not listed for the host is marked with -1, and the next automatable one
    // takes the next free index.
    EXPECT_EQ(core->parameters[1].hostIndex, -1);
    EXPECT_EQ(core->parameters[2].hostIndex, 1);
    EXPECT_EQ(wrapper()->getWrapperKind(), Ostra::OstraCallback::kWrapperVST2);

    EXPECT_EQ(text(effGetEffectName), "KDR Quorvel");
    EXPECT_EQ(text(effGetVendorString), "Brennix");
    EXPECT_EQ(text(effGetProductString), "Brennix Tonewerk");
    EXPECT_EQ(dispatch(effGetVendorVersion), 0x10402);
    EXPECT_EQ(dispatch(effGetNumMidiInputChannels), 1);
    EXPECT_EQ(dispatch(effGetNumMidiOutputChannels), 1);
}

TEST(OstraVSTEntryTest, AHostOfVersionZeroOrNoCallbackGetsNothing)
{
    // No fixture here, because its SetUp would already have created an instance and required it to
    // exist.
    FakeHost host;
    host.version = 0;
    activeHost = &host;
    coresCreated = 0;
    Ostra::installPluginInstanceFactory(makeFakeCore);
    EXPECT_EQ(VSTPluginMain(hostCallback), nullptr);
    EXPECT_EQ(MAIN(hostCallback), nullptr);
    EXPECT_EQ(VSTPluginMain(nullptr), nullptr);
    // The refusal comes before the factory is asked, so no core is built just to be thrown away.
    EXPECT_EQ(coresCreated, 0);

    host.version = kVstVersion;
    AEffect* effect = MAIN(hostCallback);
    ASSERT_NE(effect, nullptr) << "MAIN is VSTPluginMain's twin";
    EXPECT_EQ(effect->numOutputs, 34);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    Ostra::installPluginInstanceFactory(nullptr);
    activeHost = nullptr;
}

TEST_F(OstraVSTTest, CanDoAnswersExactTexts)
{
    // Case and length both count: "Bypass" and "bypass " with a trailing blank are answered 0.
    const struct {
        const char* text;
        intptr_t answer;
    } cases[] = {
        {"receiveVstMidiEvent", 1}, {"sendVstMidiEvent", 1}, {"receiveVstEvents", 1},
        {"receiveVstTimeInfo", 1},  {"bypass", 1},           {"Bypass", 0},
        {"bypass ", 0},             {"sendVstEvents", 0},    {"offline", 0},
        {"", 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>(row.text)), row.answer) << "'" << row.text << "'";
    // Here the text pointer itself is null, which is answered like an unknown text.
    EXPECT_EQ(dispatch(effCanDo), 0) << "no text";
}

TEST_F(OstraVSTTest, ShellEnumerationCyclesThroughTheOneRecord)
{
    char name[64];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(dispatch(effShellGetNextPlugin, 0, 0, name), intptr_t(Ostra::fourCharCode("Qrvl")));
    EXPECT_STREQ(name, "KDR Quorvel");
    std::memset(name, 'x', sizeof name);
    // An answer of 0 with an empty name marks the end of the list. The call after that starts
    // again with the first record.
    EXPECT_EQ(dispatch(effShellGetNextPlugin, 0, 0, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(dispatch(effShellGetNextPlugin, 0, 0, name), intptr_t(Ostra::fourCharCode("Qrvl")));
    EXPECT_STREQ(name, "KDR Quorvel");
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategSynth) << "an instrument stays an instrument";
}

TEST_F(OstraVSTTest, ParameterPropertiesNameTheListedParameters)
{
    VstParameterProperties properties;
    // A non-zero fill shows which bytes the wrapper writes: zeros afterwards are its own work, and
    // 0xAB means untouched.
    std::memset(&properties, 0xAB, sizeof properties);
    ASSERT_EQ(dispatch(effGetParameterProperties, 0, 0, &properties), 1);
    EXPECT_EQ(properties.displayIndex, 0);
    EXPECT_STREQ(properties.label, "Filter Cutoff Frequency of the Master Filter");
    EXPECT_STREQ(properties.shortLabel, "Filter ") << "seven characters";
    EXPECT_EQ(properties.flags, 0);
    EXPECT_EQ(properties.stepFloat, 0.0f);
    EXPECT_EQ(properties.category, 0);
    for (uint8_t byte : properties.future)
        EXPECT_EQ(byte, 0) << "the whole record is zeroed first";

    std::memset(&properties, 0xAB, sizeof properties);
    ASSERT_EQ(dispatch(effGetParameterProperties, 1, 0, &properties), 1);
    EXPECT_EQ(properties.displayIndex, 1);
    EXPECT_STREQ(properties.label, "Drive") << "host index 1 is the core's third parameter";

    std::memset(&properties, 0xAB, sizeof properties);
    // Index 2 is a valid core parameter but lies beyond the two listed ones, so the host's
    // numbering decides what is refused.
    EXPECT_EQ(dispatch(effGetParameterProperties, 2, 0, &properties), 0);
    EXPECT_EQ(dispatch(effGetParameterProperties, -1, 0, &properties), 0);
    EXPECT_EQ(properties.displayIndex, int16_t(0xABAB)) << "untouched beyond the list";
}

TEST_F(OstraVSTTest, ParametersAreSetReadAndNamedByHostIndex)
{
    effect->setParameter(effect, 1, 0.25f);
    // Host index 1 reaches core parameter 2. Index 5 below does nothing when set and reads as 0.
    EXPECT_FLOAT_EQ(core->parameters[2].getNormalizedValue(), 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.25f);
    effect->setParameter(effect, 5, 0.5f);  // beyond the list: ignored
    EXPECT_EQ(effect->getParameter(effect, 5), 0.0f);

    EXPECT_EQ(text(effGetParamName, 1), "Drive");
    EXPECT_EQ(text(effGetParamName, 0).size(), 44u) << "a name below 62 characters is whole";
    EXPECT_EQ(text(effGetParamName, 9), "");
    EXPECT_EQ(text(effGetParamLabel, 0), core->parameters[0].getUnitText());
    // The expected text is asked from the parameter itself with the 0.25 set above, so the test
    // does not depend on how the parameter formats its values.
    Core::CStringBufferd<64> expected;
    core->parameters[2].getDisplayText(0.25, &expected);
    EXPECT_EQ(text(effGetParamDisplay, 1), expected.get());
    EXPECT_EQ(dispatch(effCanBeAutomated, 1), 1);
}

TEST_F(OstraVSTTest, PinPropertiesCoverTheRecordsPairs)
{
    VstPinProperties pin{};
    EXPECT_EQ(dispatch(effGetInputProperties, 0, 0, &pin), 0) << "an instrument has no inputs";

    // The index counts channels, not pairs, so 0 and 1 give the same label. Channels 10 and 33
    // have no name from the core and get the product name; 34 is one past the last.
    const struct {
        int32_t index;
        intptr_t answer;
        const char* label;
    } cases[] = {
        {0, 1, "Main Out"}, {1, 1, "Main Out"}, {3, 1, "Aux Out"}, {10, 1, "KDR Quorvel"},
        {33, 1, "KDR Quorvel"}, {34, 0, nullptr}, {-1, 0, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.index);
        VstPinProperties output;
        std::memset(&output, 0, sizeof output);
        EXPECT_EQ(dispatch(effGetOutputProperties, row.index, 0, &output), row.answer);
        if (row.answer) {
            EXPECT_STREQ(output.label, row.label);
            EXPECT_EQ(output.flags, kVstPinIsActive | kVstPinIsStereo);
            EXPECT_EQ(output.arrangementType, kSpeakerArrStereo);
        }
    }
}

TEST_F(OstraVSTTest, TheWheelMessageScrollsTheCoresEditor)
{
    // The index and the value must both match, and the distance travels in the float argument.
    // Either spelling, stCa or stCA, is accepted. The three refused messages have one wrong code
    // each, and the final comparison shows that they left no trace in the editor.
    const int32_t whee = Ostra::fourCharCode("Whee");
    EXPECT_EQ(dispatch(effVendorSpecific, Ostra::fourCharCode("stCa"), whee, nullptr, 1.0f), 1);
    EXPECT_EQ(dispatch(effVendorSpecific, Ostra::fourCharCode("stCA"), whee, nullptr, -2.0f), 1);
    EXPECT_EQ(dispatch(effVendorSpecific, Ostra::fourCharCode("stCa"), Ostra::fourCharCode("Whea"), nullptr, 1.0f), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, Ostra::fourCharCode("stCb"), whee, nullptr, 1.0f), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, Ostra::fourCharCode("STCA"), whee, nullptr, 1.0f), 0);
    EXPECT_EQ(core->editor.wheel, (std::vector<float>{1.0f, -2.0f}));
}

TEST_F(OstraVSTTest, EditorOpcodesReachTheCoresEditorThroughTheEditorWindow)
{
    // The opcode fills in a pointer to a rectangle owned by the wrapper, so the address of a
    // pointer is passed, not a rectangle.
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 480);
    EXPECT_EQ(rect->right, 640);

    // Only the address of this variable is used, as the host's window handle.
    int hostWindow = 0;
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
    EXPECT_TRUE(core->editor.isOpen());
    EXPECT_NE(core->editor.getParentWindow(), &hostWindow) << "the editor opens in a child of the host's window";
    EXPECT_EQ(dispatch(effEditIdle), 0);
    // A key is spread over the arguments: the character in the index, the virtual key in the value
    // and the modifiers as a float, which has to be turned back into an integer.
    EXPECT_EQ(dispatch(effEditKeyDown, 'q', Merra::CKeyCode::kReturn, nullptr, float(Merra::CKeyCode::kModShift)), 1);
    ASSERT_EQ(core->editor.keys.size(), 1u);
    EXPECT_EQ(core->editor.keys[0].character, 'q');
    EXPECT_EQ(core->editor.keys[0].virtualKey, Merra::CKeyCode::kReturn);
    EXPECT_EQ(core->editor.keys[0].modifiers, Merra::CKeyCode::kModShift);
    EXPECT_EQ(dispatch(effEditKeyUp, 'q'), 0) << "the base editor does not use key releases";
    dispatch(effEditClose);
    EXPECT_FALSE(core->editor.isOpen());
}

TEST_F(OstraVSTTest, SeventeenPairsRenderAtCommonRatesAndBlockSizes)
{
    for (float rate : {44100.0f, 48000.0f}) {
        // Sizes that are not powers of two are included, because hosts may use them.
        for (int32_t block : {32, 64, 100, 512, 1000, 4096}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, block " + std::to_string(block));
            dispatch(effSetSampleRate, 0, 0, nullptr, rate);
            dispatch(effSetBlockSize, 0, block);
            // Rate and block size are announced before processing is switched on, the usual host
            // order. The core must have received both by then.
            dispatch(effMainsChanged, 0, 1);
            EXPECT_EQ(core->sampleRate, double(rate));
            EXPECT_EQ(core->blockSizes.back(), block);
            // A host may render fewer frames than announced: for a block of 100 these are 100, 51
            // and 1.
            for (int32_t frames : {block, block / 2 + 1, 1}) {
                // Emptied so that a size of 1 after rendering proves that the block reached the
                // core in one piece.
                core->processed.clear();
                const auto out = render(frames);
                ASSERT_EQ(core->processed.size(), 1u);
                EXPECT_EQ(core->processed[0].frames, frames);
                EXPECT_EQ(core->processed[0].outputPairs, 17);
                EXPECT_EQ(core->processed[0].inputPairs, 1) << "the input buffer holds at least a pair";
                EXPECT_FALSE(core->processed[0].sidechain);
                EXPECT_TRUE(holdsCorePattern(out, 34));
            }
            dispatch(effMainsChanged, 0, 0);
        }
    }
}

TEST_F(OstraVSTTest, ABlockLongerThanAnnouncedIsRenderedWhole)
{
    dispatch(effSetBlockSize, 0, 256);
    // Four times the announced size. The core must learn the new size, and still get the block in
    // one call, not in slices of 256.
    const auto out = render(1024);
    EXPECT_EQ(core->blockSizes.back(), 1024) << "the wrapper grows its block first";
    ASSERT_EQ(core->processed.size(), 1u);
    EXPECT_EQ(core->processed[0].frames, 1024);
    EXPECT_TRUE(holdsCorePattern(out, 34));
    EXPECT_TRUE(holdsCorePattern(render(2000), 34));

    // A host that never announces a block size still gets whole blocks.
    FakeCore* first = core;
    AEffect* fresh = VSTPluginMain(hostCallback);
    ASSERT_NE(fresh, nullptr);
    // render works on the fixture's effect, so the new instance takes its place for two blocks. It
    // is swapped back before the close, so that TearDown closes the original and not this one
    // twice.
    std::swap(effect, fresh);
    EXPECT_TRUE(holdsCorePattern(render(64), 34));
    EXPECT_TRUE(holdsCorePattern(render(1500), 34));
    std::swap(effect, fresh);
    fresh->dispatcher(fresh, effClose, 0, 0, nullptr, 0.0f);
    core = first;

    // A block size below one frame is no block size: the last one stays.
    const size_t announced = core->blockSizes.size();
    dispatch(effSetBlockSize, 0, 0);
    dispatch(effSetBlockSize, 0, -5);
    EXPECT_EQ(core->blockSizes.size(), announced);
    EXPECT_TRUE(holdsCorePattern(render(2000), 34));
}

TEST_F(OstraVSTTest, InputsBeyondTheFirstPairAreTheSidechain)
{
    dispatch(effSetBlockSize, 0, 8);
    std::vector<std::vector<float>> inputs(4, std::vector<float>(8, 0.0f));
    std::vector<float*> pointers = pointersTo(inputs);
    std::vector<std::vector<float>> outputs(34, std::vector<float>(8));
    std::vector<float*> outputPointers = pointersTo(outputs);

    // With three inputs the side-chain has just channel 2, which feeds both sides. With two there
    // is no side-chain, so the last column is not used.
    const struct {
        int32_t channels;
        bool sidechain;
        int right;  // which host input feeds the right side
    } cases[] = {{4, true, 3}, {3, true, 2}, {2, false, 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.channels);
        // The input arrangement travels in the value argument as an address; the pointer argument
        // is for the outputs and stays null. Four channels are passed in each case, and the
        // arrangement alone decides how many count.
        VstSpeakerArrangement arrangement{};
        arrangement.numChannels = row.channels;
        dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangement), nullptr);
        effect->processReplacing(effect, pointers.data(), outputPointers.data(), 8);
        const ProcessSnapshot& block = core->processed.back();
        EXPECT_EQ(block.sidechain, row.sidechain);
        if (row.sidechain) {
            EXPECT_EQ(block.sidechainLeft, pointers[2]) << "the host's own channels, not copies";
            EXPECT_EQ(block.sidechainRight, pointers[size_t(row.right)]) << "three inputs: a mono side-chain";
        }
    }
}

// The core always gets a main input pair: a mono host input on both sides, none as silence,
// block after block.
TEST_F(OstraVSTTest, TheCoresInputPairFollowsTheHostsInputs)
{
    dispatch(effSetBlockSize, 0, 8);
    std::vector<std::vector<float>> inputs(2, std::vector<float>(8));
    std::vector<float*> pointers = pointersTo(inputs);
    std::vector<std::vector<float>> outputs(34, std::vector<float>(8));
    std::vector<float*> outputPointers = pointersTo(outputs);

    // The expected right side is rightScale times the first channel plus rightFromSecond times the
    // second. Stereo takes the second channel, mono repeats the first, and no input gives zeros.
    const struct {
        int32_t channels;
        float leftScale, rightScale;  // of the host's first channel
        float rightFromSecond;        // of the host's second channel
    } cases[] = {{2, 1.0f, 0.0f, 1.0f}, {1, 1.0f, 1.0f, 0.0f}, {0, 0.0f, 0.0f, 0.0f}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.channels);
        VstSpeakerArrangement arrangement{};
        arrangement.numChannels = row.channels;
        dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangement), nullptr);
        // The samples differ from block to block, so a copy left over from the previous block
        // would be caught. Block 2, frame 3 is 204 on the left and -204 on the right, which also
        // keeps the sides apart.
        for (int32_t block = 0; block < 3; ++block) {
            for (size_t i = 0; i < 8; ++i) {
                inputs[0][i] = float(100 * block) + float(i) + 1.0f;
                inputs[1][i] = -inputs[0][i];
            }
            effect->processReplacing(effect, pointers.data(), outputPointers.data(), 8);
            const ProcessSnapshot& seen = core->processed.back();
            ASSERT_EQ(seen.inputLeft.size(), 8u);
            for (size_t i = 0; i < 8; ++i) {
                EXPECT_EQ(seen.inputLeft[i], row.leftScale * inputs[0][i]) << "block " << block << " frame " << i;
                EXPECT_EQ(seen.inputRight[i], row.rightScale * inputs[0][i] + row.rightFromSecond * inputs[1][i])
                    << "block " << block << " frame " << i;
            }
        }
    }
}

TEST_F(OstraVSTTest, TheCoreWritesIntoTheHostsChannelsWhenEachIsItsOwn)
{
    constexpr int32_t kFrames = 8;
    dispatch(effSetBlockSize, 0, kFrames);
    VstSpeakerArrangement fourInputs{};
    fourInputs.numChannels = 4;
    dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&fourInputs), nullptr);
    std::vector<std::vector<float>> inputs(4, std::vector<float>(kFrames, 0.25f));
    std::vector<float*> inputPointers;
    for (auto& channel : inputs)
        inputPointers.push_back(channel.data());
    std::vector<std::vector<float>> outputs(34, std::vector<float>(kFrames, -7.0f));
    std::vector<float*> own;
    for (auto& channel : outputs)
        own.push_back(channel.data());

    effect->processReplacing(effect, inputPointers.data(), own.data(), kFrames);
    // Equal addresses mean that the core wrote straight into the host's memory. This works only
    // while no output overlaps a side-chain input or another output.
    EXPECT_EQ(core->processed.back().firstOutput, own[0]) << "no copy between the core and the host";
    EXPECT_TRUE(holdsCorePattern(outputs, 34));

    // A host that processes in place hands one buffer as side-chain and output: the core must
    // still read the side-chain the host gave, after writing its outputs.
    std::vector<float*> inPlace = own;
    // Output 5 now shares its memory with input 2, the left side-chain channel. Written directly,
    // its first sample 50000.5 would replace the 0.25 that the core may still read.
    inPlace[5] = inputPointers[2];
    effect->processReplacing(effect, inputPointers.data(), inPlace.data(), kFrames);
    // The core gets other memory for this block, and the result reaches the host after the core
    // has returned.
    EXPECT_NE(core->processed.back().firstOutput, own[0]);
    EXPECT_EQ(core->processed.back().sidechainAfterWriting, 0.25f);
    EXPECT_EQ(inputs[2][0], 5 * 10000 + 0.5f) << "the host still gets the output";

    // Two outputs overlapping by half: the later channel's samples win, as with any copy.
    std::vector<float> shared(kFrames + kFrames / 2, -7.0f);
    std::vector<float*> overlapping = own;
    overlapping[2] = shared.data();
    overlapping[3] = shared.data() + kFrames / 2;
    effect->processReplacing(effect, inputPointers.data(), overlapping.data(), kFrames);
    EXPECT_NE(core->processed.back().firstOutput, own[0]);
    EXPECT_EQ(shared[0], 2 * 10000 + 0.5f);
    EXPECT_EQ(shared[kFrames / 2], 3 * 10000 + 0.5f);
    EXPECT_EQ(shared.back(), 3 * 10000 + float(kFrames - 1) + 0.5f);

    // Left-out channels are neither written nor needed.
    std::vector<float*> someLeftOut = own;
    // A null output must not force the other channels through a copy: the core still writes
    // directly into the first one.
    someLeftOut[7] = nullptr;
    effect->processReplacing(effect, inputPointers.data(), someLeftOut.data(), kFrames);
    EXPECT_EQ(core->processed.back().firstOutput, own[0]);

    // Back to every channel its own, for a block and for one more with the same channels: the
    // channel left out before is the host's again, and every channel is written straight.
    for (int32_t block = 0; block < 2; ++block) {
        SCOPED_TRACE(block);
        for (auto& channel : outputs)
            std::fill(channel.begin(), channel.end(), -7.0f);
        effect->processReplacing(effect, inputPointers.data(), own.data(), kFrames);
        EXPECT_EQ(core->processed.back().firstOutput, own[0]);
        EXPECT_TRUE(holdsCorePattern(outputs, 34));
    }
}

TEST_F(OstraVSTTest, MidiOfABlockReachesTheCoreBeforeItsProcess)
{
    dispatch(effSetBlockSize, 0, 128);
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    note.deltaFrames = 17;
    note.midiData[0] = char(0x93);
    note.midiData[1] = 60;
    // With the high bit cleared, 0xE4 is 0x64, or 100, hence the velocity of 100/127 expected
    // below.
    note.midiData[2] = char(0xE4);  // velocity byte with a stray high bit: 0x64
    // The copy takes over the type and byte size; only the offset and the data bytes change.
    VstMidiEvent controller = note;
    controller.deltaFrames = 100;
    controller.midiData[0] = char(0xB0);
    controller.midiData[1] = 1;
    controller.midiData[2] = 127;
    controller.midiData[3] = 55;  // the fourth byte is not taken
    VstEvent sysex{};
    sysex.type = kVstSysExType;
    // Has the same leading fields as VstEvents but room for three pointers. A system-exclusive
    // event sits between the two MIDI events, so skipping it must not end the loop.
    struct {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[3];
    } list = {3, 0, {reinterpret_cast<VstEvent*>(&note), &sysex, reinterpret_cast<VstEvent*>(&controller)}};
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &list), 1);
    // The events are held back until a block is rendered, so the core gets them as one batch for
    // that block.
    EXPECT_TRUE(core->midiBatches.empty()) << "nothing before the block";

    render(128);
    ASSERT_EQ(core->midiBatches.size(), 1u);
    const Ostra::MidiList& batch = core->midiBatches[0];
    ASSERT_EQ(batch.size(), 2u) << "only MIDI events";
    EXPECT_EQ(batch[0].frameOffset, 17);
    EXPECT_EQ(batch[0].bytes[0], 0x93);
    EXPECT_EQ(batch[0].bytes[1], 60);
    EXPECT_EQ(batch[0].kind, 0x90);
    EXPECT_FLOAT_EQ(batch[0].velocity, 100.0f / 127.0f);
    // The wrapper fills in the bytes, kind, offset and velocity, but leaves the note at 0.
    EXPECT_EQ(batch[0].note, 0) << "decoding is the core's";
    EXPECT_EQ(batch[1].kind, 0xB0);
    EXPECT_EQ(batch[1].bytes[3], 0);
    EXPECT_EQ(batch[1].frameOffset, 100);

    // The second block would repeat the batch if the wrapper did not empty its list after handing
    // it over.
    render(128);
    EXPECT_EQ(core->midiBatches.size(), 1u) << "a block without MIDI calls no processMidi";
}

TEST_F(OstraVSTTest, TheBlocksTransportComesFromTheHostOrTheDefaults)
{
    dispatch(effSetBlockSize, 0, 64);
    render(64);
    ASSERT_EQ(core->processed.size(), 1u);
    EXPECT_EQ(core->processed[0].tempo, 120.0f) << "no time information from the host";
    EXPECT_EQ(core->processed[0].samplePosition, 0.0);
    EXPECT_EQ(core->processed[0].ppqPosition, 0.0);
    EXPECT_FALSE(core->processed[0].playing);
    const HostCall* asked = host.last(audioMasterGetTime);
    ASSERT_NE(asked, nullptr);
    // Read before getHostTempo is called, which asks the host again and may move the recorded
    // calls in memory.
    EXPECT_EQ(asked->value, 0x2E00);
    EXPECT_EQ(wrapper()->getHostTempo(), 120.0f);

    // From here on the host gives its time record. The position and tempo are taken although the
    // flags claim only that the transport is playing.
    host.givesTime = true;
    host.time.tempo = 97.5;
    host.time.samplePos = 88200.0;
    host.time.ppqPos = 3.25;
    host.time.flags = kVstTransportPlaying;  // no valid bits: they are not consulted
    render(64);
    EXPECT_EQ(core->processed[1].tempo, 97.5f);
    EXPECT_EQ(core->processed[1].samplePosition, 88200.0);
    EXPECT_EQ(core->processed[1].ppqPosition, 3.25);
    EXPECT_TRUE(core->processed[1].playing);
    EXPECT_EQ(wrapper()->getHostTempo(), 97.5f);
    // The newest request is the one made by getHostTempo, which asks for the tempo alone, while
    // the block asks for more.
    EXPECT_EQ(host.last(audioMasterGetTime)->value, kVstTempoValid);
}

TEST_F(OstraVSTTest, ChunksTravelUnframedBetweenInstances)
{
    // The zero in the middle shows that the given size ends the data, not a terminator.
    const std::vector<uint8_t> saved = {'c', 'o', 'r', 'e', 0, 9, 8, 7};
    std::vector<uint8_t> copy = saved;
    EXPECT_EQ(dispatch(effSetChunk, 0, intptr_t(copy.size()), copy.data()), intptr_t(saved.size()));
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, intptr_t(saved.size()));
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), saved);
    // A program chunk is the same blob.
    EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), intptr_t(saved.size()));

    AEffect* second = VSTPluginMain(hostCallback);
    ASSERT_NE(second, nullptr);
    // Copied, because data points into the first core's memory and a real host would store it
    // before loading it elsewhere.
    std::vector<uint8_t> transfer(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    EXPECT_EQ(second->dispatcher(second, effSetChunk, 0, intptr_t(transfer.size()), transfer.data(), 0.0f),
              intptr_t(saved.size()));
    void* secondData = nullptr;
    const intptr_t secondSize = second->dispatcher(second, effGetChunk, 0, 0, &secondData, 0.0f);
    // An equal size and equal bytes mean that the wrapper adds no header of its own. The second
    // instance is closed here because TearDown knows only the first.
    ASSERT_EQ(secondSize, size);
    EXPECT_EQ(std::memcmp(secondData, saved.data(), saved.size()), 0);
    second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(OstraVSTTest, EditsAndAutomationGoToTheHostByHostIndex)
{
    Ostra::OstraCallback* callback = core->callback;
    // Index 1 is a host index and means the core's "Drive". Begin and end also switch the editing
    // mark in the wrapper's list, and automate falls between them.
    EXPECT_EQ(callback->beginEdit(1), 1);
    EXPECT_TRUE(wrapper()->getParameterList().isEditing(1));
    callback->automate(1, 0.75f);
    EXPECT_EQ(callback->endEdit(1), 1);
    EXPECT_FALSE(wrapper()->getParameterList().isEditing(1));
    ASSERT_NE(host.last(audioMasterBeginEdit), nullptr);
    EXPECT_EQ(host.last(audioMasterBeginEdit)->index, 1);
    ASSERT_NE(host.last(audioMasterAutomate), nullptr);
    EXPECT_EQ(host.last(audioMasterAutomate)->index, 1);
    EXPECT_EQ(host.last(audioMasterAutomate)->opt, 0.75f);
    EXPECT_EQ(host.last(audioMasterEndEdit)->index, 1);
    // The core is expected to have changed its parameter before it reports, so automate only
    // passes the value on to the host.
    EXPECT_EQ(core->parameters[2].getNormalizedValue(), 0.0f) << "automate does not set the value again";

    // An index of -1 is what unlisted parameters carry. Comparing the number of calls proves that
    // none of the three reaches the host.
    const size_t calls = host.calls.size();
    EXPECT_EQ(callback->beginEdit(-1), 0);
    callback->automate(-1, 0.5f);
    EXPECT_EQ(callback->endEdit(-1), 0);
    EXPECT_EQ(host.calls.size(), calls) << "a host index below 0 is never reported";
}

TEST_F(OstraVSTTest, TheCoresMidiGoesOutAsOneEvent)
{
    Ostra::MidiRecord record;
    record.frameOffset = 12;
    record.bytes[0] = 0x91;
    record.bytes[1] = 64;
    record.bytes[2] = 99;
    record.note = 64;
    // The host callback runs inside this call and copies the event, so the event can be inspected
    // after the call has returned.
    EXPECT_EQ(core->callback->sendMidiEvent(&record), 1);
    ASSERT_EQ(host.midiReceived.size(), 1u);
    const VstMidiEvent& sent = host.midiReceived[0];
    EXPECT_EQ(sent.type, kVstMidiType);
    EXPECT_EQ(host.midiByteSizes[0], 24);
    EXPECT_EQ(sent.deltaFrames, 12);
    EXPECT_EQ(uint8_t(sent.midiData[0]), 0x91);
    EXPECT_EQ(sent.midiData[1], 64);
    EXPECT_EQ(sent.midiData[2], 99);
    EXPECT_EQ(sent.noteLength, 0);
}

TEST_F(OstraVSTTest, SuspendResumeAndBypassResetTheCore)
{
    // The core is reset on resume, on suspend and on both switches of the bypass, which makes 4 in
    // the end.
    dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(core->resets, 1);
    EXPECT_EQ(host.count(audioMasterWantMidi), 1) << "an instrument asks for MIDI on resume";
    dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(core->resets, 2);
    EXPECT_EQ(dispatch(effSetBypass, 0, 1), 1);
    EXPECT_EQ(dispatch(effSetBypass, 0, 0), 1);
    EXPECT_EQ(core->resets, 4);
    dispatch(effSetBlockSize, 0, 32);
    EXPECT_TRUE(holdsCorePattern(render(32), 34)) << "blocks keep being rendered";
}

TEST_F(OstraVSTTest, ASpeakerArrangementLimitsTheCopiedChannels)
{
    dispatch(effSetBlockSize, 0, 16);
    VstSpeakerArrangement stereo{};
    stereo.type = kSpeakerArrStereo;
    stereo.numChannels = 2;
    // The output arrangement goes in the pointer argument, and a value of 0 means that no input
    // arrangement is given.
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, 0, &stereo), 1);
    const auto out = render(16);
    EXPECT_TRUE(holdsCorePattern(out, 2));
    // The host passes 34 buffers but agreed on 2 channels, so the marker must survive in the
    // third.
    EXPECT_EQ(out[2][0], -7.0f) << "channels beyond the arrangement are left alone";
    EXPECT_EQ(core->processed.back().outputPairs, 17) << "the core still renders every pair";
}

TEST_F(OstraVSTTest, TheCoreChangesChannelsAndLatencyThroughTheHost)
{
    Ostra::OstraCallback* callback = core->callback;
    // The core counts in stereo pairs and the host's record in channels, so 4 pairs become 8
    // outputs. These counts change at once, while the latency and the notices wait.
    EXPECT_EQ(callback->setNumOutputPairs(4), 1);
    EXPECT_EQ(effect->numOutputs, 8);
    EXPECT_EQ(callback->setNumInputPairs(1), 1);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(callback->setLatency(64), 1);
    EXPECT_EQ(host.count(audioMasterIOChanged), 0) << "the notices wait for the end of a host call";
    EXPECT_EQ(effect->initialDelay, 7);
    // An opcode with no side effect of its own, sent only because the end of a host call is where
    // pending notices go out. The latency reaches the record there too.
    dispatch(effGetProgram);
    EXPECT_EQ(effect->initialDelay, 64);
    EXPECT_EQ(host.count(audioMasterIOChanged), 1) << "one notice for the three changes";
    // A change of the parameters leads to a display update and one more I/O notice, which brings
    // that count to 2.
    callback->parametersChanged();
    dispatch(effGetProgram);
    EXPECT_EQ(host.count(audioMasterUpdateDisplay), 1);
    EXPECT_EQ(host.count(audioMasterIOChanged), 2);
    // Both the request and the host call run on another thread. The notice is not lost: it stays
    // pending until the next call on the host's thread sends it as the third.
    std::thread other([&] {
        callback->ioChanged();
        dispatch(effGetProgram);
    });
    other.join();
    EXPECT_EQ(host.count(audioMasterIOChanged), 2) << "never from a thread other than the host's";
    dispatch(effGetProgram);
    EXPECT_EQ(host.count(audioMasterIOChanged), 3);
    char product[Ostra::OstraCallback::kHostTextCapacity] = {};
    EXPECT_EQ(callback->getHostProduct(product), 1);
    EXPECT_STREQ(product, "Fake Host");
}

TEST(OstraVSTShellTest, WithoutACoreTheInstanceIsAShell)
{
    FakeHost host;
    activeHost = &host;
    Ostra::installPluginInstanceFactory(makeNoCore);
    AEffect* effect = VSTPluginMain(hostCallback);
    // The factory is needed only while the entry runs, so it can be taken out before the first
    // check.
    Ostra::installPluginInstanceFactory(nullptr);
    ASSERT_NE(effect, nullptr);
    // Stands in for the fixture's dispatch, which is not available here.
    const auto dispatch = [&](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    };
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategShell);
    // Parameter access has to cope without a core: reading gives 0 and setting has no effect.
    EXPECT_EQ(effect->getParameter(effect, 0), 0.0f);
    effect->setParameter(effect, 0, 1.0f);
    EXPECT_EQ(effect->flags & effFlagsIsSynth, 0);
    EXPECT_EQ(effect->flags & effFlagsHasEditor, 0);

    // Filled with 1 so that silence has to be written and cannot be left over. The inputs are
    // null, which the shell must accept as well.
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    float* outputs[2] = {left.data(), right.data()};
    effect->processReplacing(effect, nullptr, outputs, 64);
    EXPECT_EQ(left[63], 0.0f) << "a shell renders silence";

    char name[64];
    // The shell lists the same single plug-in as a full instance. Listing it also changes the
    // category, so this call has to come after the first category check.
    EXPECT_EQ(dispatch(effShellGetNextPlugin, 0, 0, name), intptr_t(Ostra::fourCharCode("Qrvl")));
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategUnknown) << "asked once, the shell no longer says shell";
    // Closed by hand, since there is no TearDown here, and before the host is cleared because
    // closing may still call it.
    dispatch(effClose);
    activeHost = nullptr;
}

}  // namespace
