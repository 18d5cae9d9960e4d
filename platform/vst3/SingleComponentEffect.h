#pragma once

#include <cstdint>

#include "platform/vst3/Bus.h"
#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/Parameter.h"

namespace vst3 {

// Base of a plug-in that is processor and edit controller in one object: it keeps the host
// context, the component handler, the parameter container, the four bus lists and the process
// set-up, and answers the queries a host makes of them. Starts with one reference.
class SingleComponentEffect : public IComponent, public IAudioProcessor, public IEditController, public IEditController2 {
public:
    SingleComponentEffect();
    virtual ~SingleComponentEffect();
    SingleComponentEffect(const SingleComponentEffect&) = delete;
    SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

    // FUnknown: the base interfaces of the object and FUnknown itself.
    tresult queryInterface(const TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // IPluginBase: a second initialize without terminate answers false and keeps the first context.
    tresult initialize(FUnknown* context) override;
    // Drops the parameters, the buses, the component handler and the host context.
    tresult terminate() override;

    // IComponent
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32_t getBusCount(MediaType type, BusDirection direction) override;
    tresult getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& info) override;
    tresult getRoutingInfo(RoutingInfo& input, RoutingInfo& output) override;
    tresult activateBus(MediaType type, BusDirection direction, int32_t index, bool state) override;
    tresult setActive(bool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    // IAudioProcessor: arrangements are stored on the audio buses when the host gives one per bus.
    tresult setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount, SpeakerArrangement* outputs,
                               int32_t outputCount) override;
    tresult getBusArrangement(BusDirection direction, int32_t index, SpeakerArrangement& arrangement) override;
    tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override { return 0; }
    // Stores the set-up unless it asks for a sample size that cannot be processed.
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(bool state) override;
    tresult process(ProcessData& data) override;
    uint32_t getTailSamples() override { return 0; }

    // IEditController: queries over the parameter container.
    tresult setComponentState(IBStream* state) override;
    int32_t getParameterCount() override;
    tresult getParameterInfo(int32_t index, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue normalized, String128 text) override;
    tresult getParamValueByString(ParamID id, TChar* text, ParamValue& normalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue normalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plain) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue normalized) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // IEditController2
    tresult setKnobMode(int32_t mode) override;
    tresult openHelp(bool onlyCheck) override;
    tresult openAboutBox(bool onlyCheck) override;

    const ProcessSetup& getProcessSetup() const { return processSetup; }
    FUnknown* getHostContext() const { return hostContext; }
    IComponentHandler* getComponentHandler() const { return componentHandler; }

protected:
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arrangement, BusType type = kMain,
                            uint32_t flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arrangement, BusType type = kMain,
                             uint32_t flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32_t channels, BusType type = kMain,
                            uint32_t flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32_t channels, BusType type = kMain,
                             uint32_t flags = BusInfo::kDefaultActive);
    void removeAllBuses();
    BusList* getBusList(MediaType type, BusDirection direction);

    // Edits reported to the host's component handler; false without one.
    tresult beginEdit(ParamID id);
    tresult performEdit(ParamID id, ParamValue normalized);
    tresult endEdit(ParamID id);

    ParameterContainer parameters;
    ProcessSetup processSetup{kRealtime, kSample32, 1024, 44100.0};
    BusList audioInputs{kAudio, kInput};
    BusList audioOutputs{kAudio, kOutput};
    BusList eventInputs{kEvent, kInput};
    BusList eventOutputs{kEvent, kOutput};

private:
    FUnknown* hostContext = nullptr;
    IComponentHandler* componentHandler = nullptr;
    ReferenceCount references;
};

}  // namespace vst3
