#pragma once

// The host side of the VST3 tests: host objects (context, component handler) that count the
// references the plug-in holds on them, and a fake core with parameters and output names that
// the wrapper gets through the factory seam.

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/IPluginBase.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginFactory.h"
#include "framework/PluginInfo.h"
#include "lib/CMerrabelEditor.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IHostApplication.h"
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

    std::u16string name = u"Fake VST3 Host";
};

// A context that is no host application.
class BareContext : public HostObject<vst3::IBStream> {
public:
    vst3::tresult read(void*, int32_t, int32_t*) override { return vst3::kResultFalse; }
    vst3::tresult write(const void*, int32_t, int32_t*) override { return vst3::kResultFalse; }
};

struct HandlerCall {
    std::string what;
    vst3::ParamID id;
    double value;
};

class FakeComponentHandler : public HostObject<vst3::IComponentHandler> {
public:
    vst3::tresult beginEdit(vst3::ParamID id) override { return record("begin", id, 0.0); }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override { return record("perform", id, value); }
    vst3::tresult endEdit(vst3::ParamID id) override { return record("end", id, 0.0); }
    vst3::tresult restartComponent(int32_t flags) override { return record("restart", 0, flags); }

    std::vector<HandlerCall> calls;

private:
    vst3::tresult record(const char* what, vst3::ParamID id, double value)
    {
        calls.push_back({what, id, value});
        return vst3::kResultOk;
    }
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

class FakeEditor : public Merra::CMerrabelEditor {
public:
    FakeEditor() : CMerrabelEditor(800, 600) {}
};

class FakeCore : public Ostra::IPluginBase {
public:
    FakeCore(Ostra::OstraCallback* callback, const CoreRecipe& recipe);
    ~FakeCore() override;

    void process(Ostra::IProcessContext* /*context*/) override { ++processed; }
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
    int processed = 0;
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

// UTF-16 field as UTF-8, for comparisons.
std::string utf8(const vst3::TChar* text);

}  // namespace vst3test
