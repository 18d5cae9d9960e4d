#pragma once

// The host side of the VST3 tests: host objects (context, component handler) that count the
// references the plug-in holds on them, and a fake core with parameters and output names that
// the wrapper gets through the factory seam.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/CKeyCode.h"
#include "framework/IPluginBase.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginFactory.h"
#include "framework/PluginInfo.h"
#include "framework/vst3/Ostra_VST3.h"
#include "lib/CMerrabelEditor.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IEventList.h"
#include "platform/vst3/IHostApplication.h"
#include "platform/vst3/IParameterChanges.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IUnitInfo.h"
#include "platform/vst3/Vst3String.h"

namespace vst3test {

// ---------------------------------------------------------------------------------------------
// Host objects live on the test's stack: they count references and never delete themselves.

template <class... Interfaces>
class HostObject : public Interfaces... {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override
    {
        *object = nullptr;
        ++queries;
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        if (vst3::FUnknown::iid.matches(iid))
            return vst3::answerInterface<First>(this, First::iid.toTUID(), object);
        const bool answered = ((vst3::answerInterface<Interfaces>(this, iid, object) == vst3::kResultOk) || ...);
        return answered ? vst3::kResultOk : vst3::kNoInterface;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++references); }
    uint32_t release() override { return static_cast<uint32_t>(--references); }

    // References held by others; 0 when everything taken was given back.
    int32_t references = 0;
    int32_t queries = 0;
};

class FakeHostApplication : public HostObject<vst3::IHostApplication> {
public:
    vst3::tresult getName(vst3::String128 text) override
    {
        // Exactly the host's 128 units, terminated only when the name is shorter.
        for (size_t i = 0; i < 128; ++i)
            text[i] = i < name.size() ? name[i] : 0;
        return vst3::kResultOk;
    }
    vst3::tresult createInstance(vst3::TUID, vst3::TUID, void** object) override
    {
        *object = nullptr;
        return vst3::kNoInterface;
    }

    std::u16string name = u"Fake VST3 Host";
};

// A context that is no host application.
class BareContext : public HostObject<vst3::IBStream> {
public:
    vst3::tresult read(void*, int32_t, int32_t*) override { return vst3::kResultFalse; }
    vst3::tresult write(const void*, int32_t, int32_t*) override { return vst3::kResultFalse; }
    vst3::tresult seek(int64_t, int32_t, int64_t*) override { return vst3::kResultFalse; }
    vst3::tresult tell(int64_t*) override { return vst3::kResultFalse; }
};

struct HandlerCall {
    std::string what;
    vst3::ParamID id;
    double value;
};

// The host's component handler, which is its unit handler too.
class FakeComponentHandler : public HostObject<vst3::IComponentHandler, vst3::IUnitHandler> {
public:
    vst3::tresult beginEdit(vst3::ParamID id) override { return record("begin", id, 0.0); }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override { return record("perform", id, value); }
    vst3::tresult endEdit(vst3::ParamID id) override { return record("end", id, 0.0); }
    vst3::tresult restartComponent(int32_t flags) override { return record("restart", 0, flags); }
    vst3::tresult notifyUnitSelection(vst3::UnitID unit) override { return record("unit", 0, unit); }
    vst3::tresult notifyProgramListChange(vst3::ProgramListID list, int32_t program) override
    {
        return record("programs", static_cast<vst3::ParamID>(list), program);
    }

    std::vector<HandlerCall> calls;

private:
    vst3::tresult record(const char* what, vst3::ParamID id, double value)
    {
        calls.push_back({what, id, value});
        return vst3::kResultOk;
    }
};

// A stream over bytes in memory; it can be told to take or give no more than some bytes.
class MemoryStream : public HostObject<vst3::IBStream> {
public:
    vst3::tresult read(void* buffer, int32_t bytes, int32_t* bytesRead) override;
    vst3::tresult write(const void* buffer, int32_t bytes, int32_t* bytesWritten) override;
    // Moves the read position; writing always appends.
    vst3::tresult seek(int64_t position, int32_t mode, int64_t* result) override;
    vst3::tresult tell(int64_t* position) override;

    std::vector<uint8_t> data;
    size_t readPosition = 0;
    size_t writeLimit = SIZE_MAX;
};

class ParamValueQueue : public HostObject<vst3::IParamValueQueue> {
public:
    struct Point {
        int32_t offset;
        double value;
    };
    ParamValueQueue(vst3::ParamID id, std::vector<Point> points) : id(id), points(std::move(points)) {}

    vst3::ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
    vst3::tresult getPoint(int32_t index, int32_t& offset, double& value) override;
    vst3::tresult addPoint(int32_t offset, double value, int32_t& index) override
    {
        index = getPointCount();
        points.push_back({offset, value});
        return vst3::kResultOk;
    }

    vst3::ParamID id;
    std::vector<Point> points;
};

class ParameterChanges : public HostObject<vst3::IParameterChanges> {
public:
    void add(vst3::ParamID id, std::vector<ParamValueQueue::Point> points) { queues.emplace_back(id, std::move(points)); }
    int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    vst3::IParamValueQueue* getParameterData(int32_t index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[size_t(index)] : nullptr;
    }
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID& id, int32_t& index) override
    {
        index = getParameterCount();
        queues.emplace_back(id, std::vector<ParamValueQueue::Point>{});
        return &queues.back();
    }

    std::vector<ParamValueQueue> queues;
};

class EventList : public HostObject<vst3::IEventList> {
public:
    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    vst3::tresult getEvent(int32_t index, vst3::Event& event) override;
    vst3::tresult addEvent(vst3::Event& event) override
    {
        events.push_back(event);
        return vst3::kResultOk;
    }

    std::vector<vst3::Event> events;
    int32_t unreadableIndex = -1;  // getEvent fails for it
};

vst3::Event noteOn(int32_t offset, int16_t channel, int16_t pitch, float velocity);
vst3::Event noteOff(int32_t offset, int16_t channel, int16_t pitch);

class FakePlugFrame : public HostObject<vst3::IPlugFrame> {
public:
    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* size) override
    {
        resizes.push_back({view, *size});
        return vst3::kResultOk;
    }
    struct Resize {
        vst3::IPlugView* view;
        vst3::ViewRect size;
    };
    std::vector<Resize> resizes;
};

// The audio of one host block: buses of channels, each prefilled with a marker.
class HostBuffers {
public:
    HostBuffers(const std::vector<int32_t>& channelsPerBus, int32_t frames, float marker);

    vst3::AudioBusBuffers* buses() { return records.data(); }
    int32_t busCount() const { return static_cast<int32_t>(records.size()); }
    std::vector<float>& channel(size_t bus, size_t index) { return samples[bus][index]; }

private:
    std::vector<std::vector<std::vector<float>>> samples;
    std::vector<std::vector<float*>> pointers;
    std::vector<vst3::AudioBusBuffers> records;
};

// ---------------------------------------------------------------------------------------------
// A fake core, made through the factory seam after the recipe the test sets.

struct CoreRecipe {
    struct Parameter {
        const char* name;
        const char* internalName;
        bool automatable;
    };
    std::vector<Parameter> parameters = {{"Cutoff", "cutoff", true}, {"Hidden", "hidden", false}, {"Drive", "drive", true}};
    // getOutputName answers for the channels of these first pairs.
    int32_t namedOutputPairs = 2;
    bool failCreation = false;
};

// An editor of 800 x 600 that records the wheel and the keys and answers as told.
class FakeEditor : public Merra::CMerrabelEditor {
public:
    FakeEditor() : CMerrabelEditor(nullptr) { setEditorSize(800, 600); }
    int32_t onWheel(float distance) override
    {
        wheel.push_back(distance);
        return uses;
    }
    int32_t onKeyDown(Merra::CKeyCode* key) override
    {
        keysDown.push_back(*key);
        return uses;
    }
    int32_t onKeyUp(Merra::CKeyCode* key) override
    {
        keysUp.push_back(*key);
        return uses;
    }
    int32_t setOpenMode(int32_t mode) override
    {
        openModes.push_back(mode);
        return 1;
    }
    void setSize(int32_t width, int32_t height) override
    {
        sizesSet.emplace_back(width, height);
        CMerrabelEditor::setSize(width, height);
    }

    int32_t uses = 1;
    std::vector<std::pair<int32_t, int32_t>> sizesSet;
    std::vector<float> wheel;
    std::vector<Merra::CKeyCode> keysDown, keysUp;
    std::vector<int32_t> openModes;
};

// What the core saw of one block.
struct BlockSeen {
    int32_t frames, inputPairs, outputPairs;
    float tempo;
    bool playing;
    double samplePosition, ppqPosition;
    bool sidechain;
    std::vector<float> firstInputFrames;  // frame 0 of every input channel
    std::vector<float> sidechainFrames;   // frame 0 of both side-chain channels
    float hostTempoDuringProcess;
};

class FakeCore : public Ostra::IPluginBase {
public:
    FakeCore(Ostra::OstraCallback* callback, const CoreRecipe& recipe);
    ~FakeCore() override;

    // Every output sample says where it belongs: channel and frame. Sends the notes queued for
    // the block through the callback, as the arpeggiators do.
    void process(Ostra::IProcessContext* context) override;
    void parameterChanged(Ostra::IPluginParameter*) override {}
    int32_t getNumParameters() override { return static_cast<int32_t>(parameters.size()); }
    Ostra::IPluginParameter* getParameter(int32_t index) override { return parameters[size_t(index)].get(); }
    void setSampleRate(double rate) override { sampleRates.push_back(rate); }
    void setBlockSize(int32_t frames) override { blockSizes.push_back(frames); }
    int32_t getChunk(void** data) override
    {
        *data = blob.data();
        return static_cast<int32_t>(blob.size());
    }
    void setChunk(const void* data, int32_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        blob.assign(bytes, bytes + size);
        ++chunksSet;
    }
    void beginSetChunk() override {}
    void endSetChunk() override {}
    void setBypass(bool) override {}
    void reset() override { ++resets; }
    Ostra::IPluginEditor* getEditor() override { return &editor; }
    int32_t getLatency() override { return 0; }
    int32_t reserved15() override { return 36000; }
    void processMidi(Ostra::MidiList& events) override { midiBatches.push_back(events); }
    int32_t reserved17() override { return 0; }
    bool getOutputName(int32_t channel, Core::IString* name) override;

    Ostra::ParameterProperty& parameter(size_t index) { return *parameters[index]; }

    Ostra::OstraCallback* callback;
    std::vector<std::unique_ptr<Ostra::ParameterProperty>> parameters;
    int32_t namedOutputPairs;
    FakeEditor editor;
    std::vector<uint8_t> blob = {'c', 'o', 'r', 'e', 1, 2, 3};
    std::vector<double> sampleRates;
    std::vector<int32_t> blockSizes;
    std::vector<Ostra::MidiList> midiBatches;
    std::vector<BlockSeen> blocks;
    std::vector<Ostra::MidiRecord> notesToSend;
    int resets = 0;
    int chunksSet = 0;
};

// What the seams hand out, and what they made.
struct Seams {
    CoreRecipe recipe;
    Ostra::PluginInfo info = Ostra::productPluginInfo();
    int coresMade = 0;
    int coresAlive = 0;
    FakeCore* lastCore = nullptr;
};
Seams& seams();

// Installs both seams with a fresh recipe and the product's entry; the destructor removes them.
class ScopedSeams {
public:
    ScopedSeams();
    ~ScopedSeams();
    ScopedSeams(const ScopedSeams&) = delete;
    ScopedSeams& operator=(const ScopedSeams&) = delete;
};

// A wrapper made as the factory's create function makes it, through both seams; released at the end.
struct WrapperTest : testing::Test {
    ScopedSeams installed;
    FakeHostApplication host;
    Ostra_VST3* wrapper = nullptr;

    void TearDown() override
    {
        if (wrapper)
            wrapper->release();
        wrapper = nullptr;
    }
    void create() { wrapper = new Ostra_VST3(0); }
    void createAndInitialize()
    {
        create();
        ASSERT_EQ(wrapper->initialize(static_cast<vst3::FUnknown*>(&host)), vst3::kResultOk);
    }
    FakeCore* core() const { return static_cast<FakeCore*>(wrapper->getCore()); }
};

// The fake core's output sample of a channel and frame.
inline float patternSample(int32_t channel, int32_t frame) { return float(channel * 10000 + frame) + 0.5f; }

// UTF-16 field as UTF-8, for comparisons.
std::string utf8(const vst3::TChar* text);

}  // namespace vst3test
