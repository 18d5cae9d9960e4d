#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/CNChannelBuffer.h"
#include "framework/HostNotices.h"
#include "framework/IPluginBase.h"
#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "framework/OstraCallback.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginInfo.h"
#include "framework/vst3/OutgoingMidiQueue.h"
#include "platform/vst3/IEventList.h"
#include "platform/vst3/IMidiMapping.h"
#include "platform/vst3/IParameterChanges.h"
#include "platform/vst3/IUnitInfo.h"
#include "platform/vst3/SingleComponentEffect.h"
#include "platform/vst3/Unit.h"

class OstraVST3Parameter;
class Ostra_VST3_EditorView;

// The VST3 wrapper: one object that is the audio processor and the edit controller of one
// plug-in instance. It owns the plug-in core, shows its buses, root unit, parameters and MIDI
// controllers to the host in VST3 terms, and is the core's host callback.
//
// Inside the class the framework's plug-in interface is always written Ostra::IPluginBase: the
// SDK base brings a vst3::IPluginBase of its own.
class Ostra_VST3 : public vst3::SingleComponentEffect,
                   public Ostra::OstraCallback,
                   public Ostra::ParameterChangeListener,
                   public vst3::IUnitInfo,
                   public vst3::IProgramListData,
                   public vst3::IMidiMapping {
public:
    static constexpr vst3::ProgramListID kProgramListId = Ostra::fourCharCode("Plst");
    static constexpr vst3::ParamID kBypassId = Ostra::fourCharCode("MByp");
    // Controller parameters: channel 0 to 15, controller 0 to 129 (128 channel pressure, 129 pitch bend).
    static constexpr vst3::ParamID kFirstControllerId = Ostra::fourCharCode("C000");
    static constexpr int32_t kMidiChannels = 16;
    static constexpr int32_t kControllersPerChannel = vst3::kCountCtrlNumber;
    static constexpr int32_t kControllerParameterCount = kMidiChannels * kControllersPerChannel;
    static constexpr vst3::ParamID kLastControllerId = kFirstControllerId + kControllerParameterCount - 1;
    // Categories of the plug-in description; an effect without MIDI has no controller parameters.
    static constexpr int32_t kCategoryEffect = 1000;
    static constexpr int32_t kNameCapacity = 128;
    // The tempo the core hears while the host gives none.
    static constexpr float kDefaultTempo = 120.0f;
    static constexpr uint32_t kTailSamples = 576000000;

    // The wrapper of the info list's plug-in at that index, with its core. Throws std::bad_alloc
    // when its buffers cannot be had; a core that cannot be made is made again by initialize.
    explicit Ostra_VST3(int32_t pluginIndex);
    ~Ostra_VST3() override;

    // The create functions of the factory's classes, one per plug-in index: the new instance as
    // its IAudioProcessor with one reference, or null when it cannot be made.
    template <int32_t Index>
    static vst3::FUnknown* createInstance(void* /*context*/)
    {
        return create(Index);
    }

    // FUnknown: the SDK base answers first, then the unit, program-list and MIDI-mapping interfaces.
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // Builds buses, the root unit and the parameters; after terminate, a new core first.
    vst3::tresult initialize(vst3::FUnknown* context) override;
    // Deletes the core and drops everything initialize built.
    vst3::tresult terminate() override;

    // IComponent
    vst3::tresult getControllerClassId(vst3::TUID classId) override;
    vst3::tresult setIoMode(vst3::IoMode mode) override;
    vst3::tresult getRoutingInfo(vst3::RoutingInfo& input, vst3::RoutingInfo& output) override;
    // Activation resets the core.
    vst3::tresult setActive(bool state) override;
    // The core's blob behind its length and a reserved word; the same state serves the
    // component and the controller.
    vst3::tresult getState(vst3::IBStream* state) override;
    // False when the stream holds less than its framing says; nothing is applied then.
    vst3::tresult setState(vst3::IBStream* state) override;

    // IAudioProcessor
    uint32_t getLatencySamples() override;
    vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
    // Host parameter changes, controllers and events to the core, the block rendered, the
    // core's notes to the host. Audio thread.
    vst3::tresult process(vst3::ProcessData& data) override;
    uint32_t getTailSamples() override { return kTailSamples; }

    // IEditController: host values reach the core only through process.
    vst3::tresult setComponentState(vst3::IBStream* state) override;
    // The parameter takes the value it reads, as a host's text entry sets it.
    vst3::tresult getParamValueByString(vst3::ParamID id, vst3::TChar* text, vst3::ParamValue& normalized) override;
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue normalized) override;
    // "editor" only; null for any other name.
    vst3::IPlugView* createView(vst3::FIDString name) override;

    // IUnitInfo
    int32_t getUnitCount() override;
    vst3::tresult getUnitInfo(int32_t index, vst3::UnitInfo& info) override;
    int32_t getProgramListCount() override;
    vst3::tresult getProgramListInfo(int32_t index, vst3::ProgramListInfo& info) override;
    vst3::tresult getProgramName(vst3::ProgramListID list, int32_t program, vst3::String128 name) override;
    vst3::tresult getProgramInfo(vst3::ProgramListID list, int32_t program, const char* attribute,
                                 vst3::String128 value) override;
    vst3::tresult hasProgramPitchNames(vst3::ProgramListID list, int32_t program) override;
    vst3::tresult getProgramPitchName(vst3::ProgramListID list, int32_t program, int16_t pitch,
                                      vst3::String128 name) override;
    vst3::UnitID getSelectedUnit() override { return selectedUnit; }
    vst3::tresult selectUnit(vst3::UnitID id) override;
    vst3::tresult getUnitByBus(vst3::MediaType type, vst3::BusDirection direction, int32_t busIndex,
                               int32_t channel, vst3::UnitID& unit) override;
    vst3::tresult setUnitProgramData(int32_t listOrUnit, int32_t program, vst3::IBStream* data) override;

    // IProgramListData
    vst3::tresult programDataSupported(vst3::ProgramListID list) override;
    vst3::tresult getProgramData(vst3::ProgramListID list, int32_t program, vst3::IBStream* data) override;
    vst3::tresult setProgramData(vst3::ProgramListID list, int32_t program, vst3::IBStream* data) override;

    // IMidiMapping: bus 0, channels 0 to 15, controllers 0 to 129, and only with MIDI.
    vst3::tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, vst3::CtrlNumber controller,
                                              vst3::ParamID& id) override;

    // ParameterChangeListener: nothing to do here.
    void parameterChanged(Ostra::ParameterProperty* /*property*/) override {}

    // OstraCallback (the core's calls to the host). Host indexes below 0 are never reported.
    int32_t sendMidiEvent(Ostra::MidiRecord* record) override;
    int32_t getHostVendor(char* text) override;
    int32_t getHostProduct(char* text) override;
    int32_t updateDisplay() override;
    int32_t ioChanged() override;
    int32_t setLatency(int32_t samples) override;
    int32_t beginEdit(int32_t hostIndex) override;
    int32_t endEdit(int32_t hostIndex) override;
    void automate(int32_t hostIndex, float normalized) override;
    // The host's tempo of the last block, or 120 when it gave none.
    float getHostTempo() override;
    int32_t resizeWindow(int32_t width, int32_t height) override;
    int32_t getWrapperKind() override { return kWrapperVST3; }
    void parametersChanged() override;

    // On the host's main thread: the notices the core raised since the last, in one restart
    // request (and the program list's notice), while none of our locks is held. The host's
    // calls hand them over as they end, and an open editor at each of its run-loop calls.
    void deliverNotices();

    // The views keep the list themselves; it holds no references.
    void addOpenView(Ostra_VST3_EditorView* view);
    void removeOpenView(Ostra_VST3_EditorView* view);
    const std::vector<Ostra_VST3_EditorView*>& getOpenViews() const { return openViews; }
    // The core's editor; null without a core.
    Ostra::IPluginEditor* getEditor() const;

    Ostra::IPluginBase* getCore() const { return core; }
    const Ostra::PluginInfo& getPluginInfo() const { return info; }
    int32_t getPluginIndex() const { return pluginIndex; }
    const Ostra::CNChannelBuffer& getInputBuffer() const { return inputBuffer; }
    const Ostra::CNChannelBuffer& getOutputBuffer() const { return outputBuffer; }
    // The adapter of a host index; null past the framework parameters.
    OstraVST3Parameter* getAdapter(int32_t hostIndex) const;
    // UTF-8, at most 255 bytes.
    const char* getHostName() const { return hostName; }

private:
    static vst3::FUnknown* create(int32_t pluginIndex);

    bool hasControllers() const { return info.kind != kCategoryEffect; }
    bool isControllerId(vst3::ParamID id) const
    {
        return hasControllers() && id >= kFirstControllerId && id <= kLastControllerId;
    }
    void readHostName(vst3::FUnknown* context);
    void addBuses();
    void registerParameters();
    void addBypassParameter();
    void addControllerParameters();
    void sizeChannelBuffers(int32_t frames);
    // What initialize built beyond the SDK base, and the core.
    void releaseInstance();
    // Begin (editing true) or end of the user's edit of a parameter, told to the host.
    int32_t reportEdit(int32_t hostIndex, bool editing);
    void notifyProgramListChange();
    // Runs one of the host's calls; the notices raised in it go out once the outermost ends.
    template <class Call>
    vst3::tresult asHostCall(Call&& call)
    {
        bool outermost = false;
        vst3::tresult result = vst3::kResultFalse;
        {
            Ostra::HostNotices::HostCall scope(notices);
            outermost = scope.isOutermost();
            result = call();
        }
        if (outermost)
            deliverNotices();
        return result;
    }
    vst3::tresult initializeInstance(vst3::FUnknown* context);
    vst3::tresult readState(vst3::IBStream* state);
    vst3::tresult applyProcessSetup(vst3::ProcessSetup& setup);

    // Steps of process.
    void takeParameterChanges(vst3::IParameterChanges* changes);
    void appendControllerRecord(vst3::ParamID id, int32_t sampleOffset, double value);
    void applyHostValue(vst3::ParamID id, double value);
    void takeEvents(vst3::IEventList* events);
    // Fills the input channels; answers the side chain's pair, or null.
    float** copyInputs(const vst3::ProcessData& data, float** sidechain);
    void copyOutputs(const vst3::ProcessData& data);
    void readTransport(const vst3::ProcessContext* transport, Ostra::CProcessContext& context);
    void sendOutgoingMidi(vst3::IEventList* events);

    Ostra::CNChannelBuffer inputBuffer;
    Ostra::CNChannelBuffer outputBuffer;
    Ostra::IPluginBase* core = nullptr;
    Ostra::PluginInfo info{};
    int32_t pluginIndex;
    vst3::IUnitHandler* unitHandler = nullptr;
    std::vector<vst3::Unit*> units;
    vst3::UnitID selectedUnit = 0;
    // Set by the core on any thread.
    std::atomic<int32_t> latency{0};
    std::array<vst3::ParamID, kControllerParameterCount> controllerIds{};
    // Beats per minute; read by the core from any thread.
    std::atomic<float> hostTempo{kDefaultTempo};
    char hostName[OstraCallback::kHostTextCapacity] = {};
    // By host index; the parameter container holds their references.
    std::vector<OstraVST3Parameter*> adapters;
    std::vector<Ostra_VST3_EditorView*> openViews;
    // Records of one process call for the core's processMidi; keeps its capacity.
    Ostra::MidiList incomingMidi;
    OutgoingMidiQueue outgoingMidi;
    // Bound to the thread that initialises the wrapper: the host's main thread.
    Ostra::HostNotices notices;
    // The parameter whose value from the host the calling thread applies; the host knows it.
    static constexpr int32_t kNoParameterFromHost = -1;
    static thread_local int32_t parameterFromHost;
};
