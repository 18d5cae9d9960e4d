/*
 * Answers a host's queries for a plug-in that is component, processor and controller in one
 * object. Bus queries go through getBusList, which maps media type and direction to one of four
 * lists, and parameter queries look the parameter up in the container by id or position. A
 * subclass fills both, and terminate empties them again together with the references held on the
 * host context and the component handler. Calls without behaviour here, such as process, answer
 * kNotImplemented, kResultFalse or null until a subclass overrides them.
 */
#include "platform/vst3/SingleComponentEffect.h"

namespace vst3 {

SingleComponentEffect::SingleComponentEffect() = default;

// A host that never terminated still gets back what it handed over.
SingleComponentEffect::~SingleComponentEffect() { SingleComponentEffect::terminate(); }

tresult SingleComponentEffect::queryInterface(const TUID iid, void** object)
{
    // Tested first because the next statement writes through the pointer; clearing the result
    // before any match means an unknown interface does not leave the caller's old pointer in
    // place.
    if (!object)
        return kNoInterface;
    *object = nullptr;
    // FUnknown and IPluginBase are reached through the component, the object's first base.
    if (FUnknown::iid.matches(iid) || IPluginBase::iid.matches(iid) || IComponent::iid.matches(iid)) {
        // The caller owns this reference and gives it back with release(). FUnknown is inherited
        // along several paths, so the cast has to name one base; naming the same one each time
        // gives one identity pointer for the object.
        addRef();
        *object = static_cast<IComponent*>(this);
        return kResultOk;
    }
    if (answerInterface<IAudioProcessor>(this, iid, object) == kResultOk ||
        answerInterface<IEditController>(this, iid, object) == kResultOk ||
        answerInterface<IEditController2>(this, iid, object) == kResultOk)
        return kResultOk;
    return kNoInterface;
}

uint32_t SingleComponentEffect::addRef() { return references.add(); }

uint32_t SingleComponentEffect::release() { return references.release(this); }

tresult SingleComponentEffect::initialize(FUnknown* context)
{
    // A stored context is what marks the object as initialised, so after initialize(nullptr) a
    // further call is still accepted.
    if (hostContext)
        return kResultFalse;
    hostContext = context;
    if (hostContext)
        hostContext->addRef();
    return kResultOk;
}

tresult SingleComponentEffect::terminate()
{
    // Both pointers are nulled after their release, so a second run, such as the destructor's
    // after a host's own terminate, does not release them twice. Bus pointers returned by the add
    // methods must not be used after this.
    parameters.removeAll();
    removeAllBuses();
    if (componentHandler)
        componentHandler->release();
    componentHandler = nullptr;
    if (hostContext)
        hostContext->release();
    hostContext = nullptr;
    return kResultOk;
}

// ---------------------------------------------------------------------------------------------
// Component

tresult SingleComponentEffect::getControllerClassId(TUID /*classId*/) { return kNotImplemented; }

tresult SingleComponentEffect::setIoMode(IoMode /*mode*/) { return kNotImplemented; }

// Gives a pointer to a member list, not a copy, and null for a media type or direction it does not
// know; callers have to test for that.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection direction)
{
    if (type == kAudio)
        return direction == kInput ? &audioInputs : direction == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return direction == kInput ? &eventInputs : direction == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32_t SingleComponentEffect::getBusCount(MediaType type, BusDirection direction)
{
    const BusList* list = getBusList(type, direction);
    // An unknown type or direction counts as having no buses rather than as an error.
    return list ? list->size() : 0;
}

tresult SingleComponentEffect::getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& info)
{
    const BusList* list = getBusList(type, direction);
    return list && list->getInfo(index, info) ? kResultOk : kResultFalse;
}

tresult SingleComponentEffect::getRoutingInfo(RoutingInfo& /*input*/, RoutingInfo& /*output*/)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::activateBus(MediaType type, BusDirection direction, int32_t index, bool state)
{
    const BusList* list = getBusList(type, direction);
    // An unknown list and an index for which the list has no bus both end as a null pointer and
    // share one failure answer.
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return kResultFalse;
    bus->setActive(state);
    return kResultOk;
}

tresult SingleComponentEffect::setActive(bool /*state*/) { return kResultOk; }

tresult SingleComponentEffect::setState(IBStream* /*state*/) { return kNotImplemented; }

tresult SingleComponentEffect::getState(IBStream* /*state*/) { return kNotImplemented; }

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement, BusType type,
                                               uint32_t flags)
{
    // The list takes over the bus and the caller gets a borrowed pointer. The cast back is valid
    // because the object appended is the AudioBus made on this line.
    return static_cast<AudioBus*>(audioInputs.append(std::make_unique<AudioBus>(name, type, flags, arrangement)));
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement, BusType type,
                                                uint32_t flags)
{
    return static_cast<AudioBus*>(audioOutputs.append(std::make_unique<AudioBus>(name, type, flags, arrangement)));
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32_t channels, BusType type, uint32_t flags)
{
    return static_cast<EventBus*>(eventInputs.append(std::make_unique<EventBus>(name, type, flags, channels)));
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32_t channels, BusType type, uint32_t flags)
{
    return static_cast<EventBus*>(eventOutputs.append(std::make_unique<EventBus>(name, type, flags, channels)));
}

void SingleComponentEffect::removeAllBuses()
{
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
}

// ---------------------------------------------------------------------------------------------
// Audio processor

tresult SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount,
                                                  SpeakerArrangement* outputs, int32_t outputCount)
{
    // All checks come before the first store, so a refused call leaves the arrangements as they
    // were. With two inputs and one output, counts of 2 and 1 are needed; a null array passes only
    // with a count of 0.
    if (inputCount != audioInputs.size() || outputCount != audioOutputs.size() || (inputCount > 0 && !inputs) ||
        (outputCount > 0 && !outputs))
        return kResultFalse;
    // The cast relies on the audio lists holding nothing but AudioBus objects, as addAudioInput
    // and addAudioOutput fill them. A subclass that appends to the lists itself must keep to that.
    for (int32_t i = 0; i < inputCount; ++i)
        static_cast<AudioBus*>(audioInputs.at(i))->setArrangement(inputs[i]);
    for (int32_t i = 0; i < outputCount; ++i)
        static_cast<AudioBus*>(audioOutputs.at(i))->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult SingleComponentEffect::getBusArrangement(BusDirection direction, int32_t index,
                                                 SpeakerArrangement& arrangement)
{
    // Asking for kAudio alone keeps event buses away from the cast below, and a null bus stays
    // null through it.
    const BusList* list = getBusList(kAudio, direction);
    const auto* bus = list ? static_cast<const AudioBus*>(list->at(index)) : nullptr;
    if (!bus)
        return kResultFalse;
    arrangement = bus->getArrangement();
    return kResultOk;
}

tresult SingleComponentEffect::canProcessSampleSize(int32_t symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // The question goes through the virtual method, so a subclass that accepts another sample size
    // overrides canProcessSampleSize alone. A refused set-up leaves the previous one in force.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult SingleComponentEffect::setProcessing(bool /*state*/) { return kNotImplemented; }

tresult SingleComponentEffect::process(ProcessData& /*data*/) { return kNotImplemented; }

// ---------------------------------------------------------------------------------------------
// Edit controller

tresult SingleComponentEffect::setComponentState(IBStream* /*state*/) { return kNotImplemented; }

int32_t SingleComponentEffect::getParameterCount() { return parameters.getParameterCount(); }

tresult SingleComponentEffect::getParameterInfo(int32_t index, ParameterInfo& info)
{
    const Parameter* parameter = parameters.getParameterByIndex(index);
    if (!parameter)
        return kResultFalse;
    info = parameter->getInfo();
    return kResultOk;
}

tresult SingleComponentEffect::getParamStringByValue(ParamID id, ParamValue normalized, String128 text)
{
    const Parameter* parameter = parameters.getParameter(id);
    // The text is a bare pointer here, since an array parameter decays to one, so it can be null
    // and is tested before toString writes to it.
    if (!parameter || !text)
        return kResultFalse;
    parameter->toString(normalized, text);
    return kResultOk;
}

tresult SingleComponentEffect::getParamValueByString(ParamID id, TChar* text, ParamValue& normalized)
{
    const Parameter* parameter = parameters.getParameter(id);
    return parameter && text && parameter->fromString(text, normalized) ? kResultOk : kResultFalse;
}

ParamValue SingleComponentEffect::normalizedParamToPlain(ParamID id, ParamValue normalized)
{
    const Parameter* parameter = parameters.getParameter(id);
    // An unknown id hands the value back unconverted: 0.25 comes back as 0.25. The reverse
    // conversion below does the same.
    return parameter ? parameter->toPlain(normalized) : normalized;
}

ParamValue SingleComponentEffect::plainParamToNormalized(ParamID id, ParamValue plain)
{
    const Parameter* parameter = parameters.getParameter(id);
    return parameter ? parameter->toNormalized(plain) : plain;
}

ParamValue SingleComponentEffect::getParamNormalized(ParamID id)
{
    const Parameter* parameter = parameters.getParameter(id);
    // An unknown id reads as 0.0, which a caller cannot tell from a parameter standing at 0.0.
    return parameter ? parameter->getNormalized() : 0.0;
}

tresult SingleComponentEffect::setParamNormalized(ParamID id, ParamValue normalized)
{
    Parameter* parameter = parameters.getParameter(id);
    if (!parameter)
        return kResultFalse;
    // Whether the value changed is dropped: the host gets kResultOk for a known id even when the
    // value was clamped or was already set.
    parameter->setNormalized(normalized);
    return kResultOk;
}

tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler)
{
    if (handler == componentHandler)
        return kResultOk;
    // The new handler is referenced before the old one is released, in case the old one holds the
    // last reference to the new. A null handler just drops the old one.
    if (handler)
        handler->addRef();
    if (componentHandler)
        componentHandler->release();
    componentHandler = handler;
    return kResultOk;
}

IPlugView* SingleComponentEffect::createView(FIDString /*name*/) { return nullptr; }

tresult SingleComponentEffect::beginEdit(ParamID id)
{
    return componentHandler ? componentHandler->beginEdit(id) : kResultFalse;
}

// This tells the host alone; the parameter's own value stays as it is until setParamNormalized is
// called. The host expects performEdit between a beginEdit and an endEdit for the same id.
tresult SingleComponentEffect::performEdit(ParamID id, ParamValue normalized)
{
    return componentHandler ? componentHandler->performEdit(id, normalized) : kResultFalse;
}

tresult SingleComponentEffect::endEdit(ParamID id)
{
    return componentHandler ? componentHandler->endEdit(id) : kResultFalse;
}

tresult SingleComponentEffect::setKnobMode(int32_t /*mode*/) { return kResultFalse; }

tresult SingleComponentEffect::openHelp(bool /*onlyCheck*/) { return kResultFalse; }

tresult SingleComponentEffect::openAboutBox(bool /*onlyCheck*/) { return kResultFalse; }

}  // namespace vst3
