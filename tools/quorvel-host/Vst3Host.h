#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/OsLoadedModule.h"
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IMidiMapping.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/ProcessContext.h"
#include "tools/quorvel-host/Vst3HostObjects.h"
#include "tools/quorvel-host/VstHost.h"

namespace quorvelhost {

// A VST3 host for one plug-in instance, as a Linux host runs one: it loads the bundle's module,
// calls ModuleEntry, takes the factory's first audio module class, initialises its component
// and edit controller with this host's context, and drives the processor block by block with
// event lists, parameter changes and the transport. MIDI controllers reach the plug-in as
// parameter changes through its MIDI mapping, as in a VST3 host.
class Vst3Host {
public:
    struct Description {
        std::string name;
        std::string vendor;
        std::string version;
        std::string category;
        std::string subCategories;
        std::string sdkVersion;
        std::string classId;  // 32 hex digits
        std::string factoryVendor;
        int32_t parameterCount = 0;
        int32_t eventInputs = 0;
        int32_t eventOutputs = 0;
        int32_t audioInputs = 0;
        std::vector<std::string> outputBusNames;
        std::vector<int32_t> outputBusChannels;
    };

    Vst3Host();
    ~Vst3Host();
    Vst3Host(const Vst3Host&) = delete;
    Vst3Host& operator=(const Vst3Host&) = delete;

    // A bundle folder (its Contents/x86_64-linux/<name>.so is loaded) or the module itself.
    bool load(const std::string& path);
    // The factory of a module that is part of this program (tests): no module is loaded, the
    // caller keeps its reference on the factory.
    bool loadFactory(vst3::IPluginFactory* factory);
    // Ends processing, terminates and releases the instance, calls ModuleExit and unloads.
    void unload();
    const std::string& getError() const { return error_; }
    const Description& description() const { return description_; }
    // The module file that was loaded.
    const std::string& modulePath() const { return modulePath_; }

    // Set-up, activation of the main output and event buses, and start of processing.
    bool start(double sampleRate, int32_t blockSize);
    void stop();

    // One block: the events become note events, or parameter changes where the plug-in maps
    // the controller; frames may exceed the announced block size, the buffers grow to it.
    void processBlock(const std::vector<BlockMidiEvent>& events, int32_t frames);
    // Every channel of every output bus, bus by bus.
    float* const* outputs() const { return outputPointers_.data(); }
    int32_t outputCount() const { return static_cast<int32_t>(outputPointers_.size()); }
    void setTransport(const TransportState& transport);

    // The component's state through a stream, and back into the component and the controller.
    bool saveState(std::vector<uint8_t>& state);
    bool loadState(const std::vector<uint8_t>& state);

    // An id no parameter has.
    static constexpr vst3::ParamID kNoParameter = 0xFFFFFFFFu;
    // The controller's parameters by position; ids are what the controller gives.
    int32_t parameterCount() const;
    vst3::ParamID parameterId(int32_t index) const;
    // A host's edit: sent to the processor with the next block's parameter changes.
    void setParameter(vst3::ParamID id, double normalized);
    // What the controller answers now; 0 without a controller.
    double getParameter(vst3::ParamID id) const;
    double toPlain(vst3::ParamID id, double normalized) const;
    // The processor's latency in samples.
    uint32_t latencySamples() const;

    // The controller's editor view ("editor"), owned by the caller; null without one.
    vst3::IPlugView* createEditorView();
    // The instance's component; null while nothing is loaded.
    vst3::IComponent* component() const { return component_; }

    const Vst3ComponentHandler& componentHandler() const { return handler_; }
    const Vst3EventList& eventsReceived() const { return outputEvents_; }
    // References the plug-in still holds on the host's objects.
    uint32_t hostReferences() const;

private:
    bool fail(const std::string& message);
    bool createInstance(vst3::IPluginFactory* factory);
    void describe(vst3::IPluginFactory* factory, int32_t classIndex);
    void sizeBuffers(int32_t frames);
    void translate(const BlockMidiEvent& event);

    os::LoadedModule module_;
    bool (*moduleExit_)() = nullptr;
    std::string modulePath_;
    std::string error_;
    Description description_;

    vst3::IComponent* component_ = nullptr;
    vst3::IAudioProcessor* processor_ = nullptr;
    vst3::IEditController* controller_ = nullptr;
    vst3::IMidiMapping* midiMapping_ = nullptr;
    // True when the controller is an object of its own that this host made.
    bool separateController_ = false;
    bool active_ = false;
    bool processing_ = false;

    Vst3HostApplication application_;
    Vst3ComponentHandler handler_;
    Vst3EventList inputEvents_;
    Vst3EventList outputEvents_;
    Vst3ParameterChanges inputChanges_;
    Vst3ParameterChanges outputChanges_;
    struct PendingChange {
        vst3::ParamID id;
        double value;
    };
    std::vector<PendingChange> pendingChanges_;
    vst3::ProcessContext context_{};
    vst3::ProcessSetup setup_{vst3::kRealtime, vst3::kSample32, 512, 44100.0};

    int32_t bufferFrames_ = 0;
    std::vector<std::vector<float>> outputBuffers_;
    std::vector<float*> outputPointers_;
    std::vector<vst3::AudioBusBuffers> outputBuses_;
    std::vector<std::vector<float>> inputBuffers_;
    std::vector<float*> inputPointers_;
    std::vector<vst3::AudioBusBuffers> inputBuses_;
};

}  // namespace quorvelhost
