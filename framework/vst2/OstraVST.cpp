#include "framework/vst2/OstraVST.h"

#include <algorithm>
#include <cstring>

#include "framework/IProcessContext.h"
#include "framework/PluginFactory.h"
#include "framework/vst2/COstraVST2_Editor.h"

namespace Ostra {

namespace {

constexpr int32_t kWheelValue = fourCharCode("Whee");
constexpr int32_t kWheelIndex = fourCharCode("stCA");
// The last character of the wheel index may come in either case.
constexpr int32_t kCaseBit = 0x20;
// Hosts rarely send more per block; more only grows the list once.
constexpr size_t kReservedMidiRecords = 1024;
// The product string a host reports for the one host family that runs side-chains only from
// version 7 on.
constexpr const char* kSidechainLateHost = "cubase";
constexpr int32_t kSidechainLateHostVersion = 7000;

// Whether the core may write straight into the host's channels: each output apart from every
// other and from the side-chain the core reads while it writes (the side-chain's two sides may
// share one channel). Sorted by start, a span overlaps an earlier one exactly when it starts
// before the furthest end seen so far.
bool hostChannelsAreApart(std::vector<ChannelSpan>& spans, float* const* outputs, int32_t count,
                          float* const* sidechain, int32_t frames)
{
    const auto address = [](const float* p) { return reinterpret_cast<uintptr_t>(p); };
    const uintptr_t bytes = sizeof(float) * static_cast<uintptr_t>(frames);
    spans.clear();
    for (int32_t i = 0; i < count; ++i)
        if (outputs[i])
            spans.push_back({address(outputs[i]), address(outputs[i]) + bytes, false});
    for (int32_t s = 0; s < 2; ++s)
        if (sidechain[s])
            spans.push_back({address(sidechain[s]), address(sidechain[s]) + bytes, true});
    std::sort(spans.begin(), spans.end(),
              [](const ChannelSpan& a, const ChannelSpan& b) { return a.start < b.start; });
    uintptr_t outputEnd = 0;
    uintptr_t sidechainEnd = 0;
    for (const ChannelSpan& span : spans) {
        if (span.start < outputEnd || (!span.sidechain && span.start < sidechainEnd))
            return false;
        uintptr_t& end = span.sidechain ? sidechainEnd : outputEnd;
        end = std::max(end, span.end);
    }
    return true;
}

// Copies at most room - 1 bytes and terminates.
void copyText(char* destination, const char* source, size_t room)
{
    if (!destination || room == 0)
        return;
    const char* text = source ? source : "";
    const void* end = std::memchr(text, 0, room - 1);
    const size_t length = end ? static_cast<const char*>(end) - text : room - 1;
    std::memcpy(destination, text, length);
    destination[length] = 0;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (asciiLower(*a) != asciiLower(*b))
            return false;
    return *a == *b;
}

void resetTimeInfo(VstTimeInfo& time)
{
    std::memset(&time, 0, sizeof(time));
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
}

}  // namespace

OstraVST::OstraVST(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 0, 0)
{
    notices.bindToThisThread();
    resetTimeInfo(defaultTimeInfo);
    pendingMidi.reserve(kReservedMidiRecords);
    try {
        getPluginInfoList(infoList);
        if (infoList.getCount() == 0)
            return;
        const PluginInfo* working = infoList.get(0);
        const int32_t hostCurrentId = getCurrentUniqueId();
        info = *working;

        uint32_t idInUse = working->uniqueId;
        if (infoList.getCount() == 1) {
            core = createPluginInstance(this, idInUse);
        } else {
            // A shell: the host either names the sub-plug-in it wants or gets the first one.
            cEffect.uniqueID = 0;
            shellIndex = 0;
            idInUse = canHostDo("shellCategory") == 1 ? static_cast<uint32_t>(hostCurrentId) : working->uniqueId;
            category = idInUse == 0 ? kShellCategory : kPlugCategUnknown;
            core = createPluginInstance(this, idInUse);
            for (int32_t i = 0; i < infoList.getCount(); ++i)
                if (infoList.get(i)->uniqueId == idInUse)
                    working = infoList.get(i);
        }
        if (!core || idInUse == 0)
            return;
        hostRecord(*working);
    } catch (...) {
        destroy();
        throw;
    }
}

void OstraVST::hostRecord(const PluginInfo& record)
{
    info = record;
    category = kPlugCategUnknown;
    setInitialDelay(core->getLatency());
    setUniqueID(static_cast<int32_t>(record.uniqueId));
    inputPairs = record.inputPairs;
    outputPairs = record.outputPairs;

    if (record.hasSidechain) {
        char product[kHostTextCapacity] = {};
        getHostProductString(product);
        product[kHostTextCapacity - 1] = 0;
        if (!equalsIgnoringCase(product, kSidechainLateHost) || getHostVendorVersion() >= kSidechainLateHostVersion)
            ++inputPairs;
    }

    setNumInputs(2 * inputPairs);
    setNumOutputs(2 * outputPairs);
    inputChannels = 2 * inputPairs;
    outputChannels = 2 * outputPairs;

    if (infoList.getCount() == 1 && record.kind == PluginInfo::kInstrument) {
        isSynth(true);
        category = kSynthCategory;
    }
    programsAreChunks(true);
    canDoubleReplacing(false);

    parameters.build(core);
    cEffect.numParams = parameters.count();
    cEffect.numPrograms = record.numPrograms;
    numParams = cEffect.numParams;
    numPrograms = cEffect.numPrograms;
    setEffectVersion(record.versionNumber);
    resetTimeInfo(defaultTimeInfo);

    if (IPluginEditor* editor = core->getEditor()) {
        editorWindow = new COstraVST2_Editor(this, editor);
        setEditor(editorWindow);
    }
    core->setSampleRate(static_cast<double>(getSampleRate()));
    core->setBlockSize(getBlockSize());
}

OstraVST::~OstraVST() { destroy(); }

void OstraVST::destroy()
{
    delete editorWindow;
    editorWindow = nullptr;
    setEditor(nullptr);
    delete core;
    core = nullptr;
    inputBuffer.release();
    outputBuffer.release();
    pendingMidi.clear();
    infoList.clear();
}

// ---------------------------------------------------------------------------------------------
// Host calls

void OstraVST::suspend()
{
    if (core)
        core->reset();
}

void OstraVST::resume()
{
    if (core)
        core->reset();
    AudioEffectX::resume();
}

void OstraVST::setSampleRate(float rate)
{
    AudioEffectX::setSampleRate(rate);
    if (core)
        core->setSampleRate(static_cast<double>(rate));
}

void OstraVST::setBlockSize(int32_t frames)
{
    if (frames < 1)
        return;  // no block to render; keep what we have
    AudioEffectX::setBlockSize(frames);
    if (core)
        core->setBlockSize(frames);
    allocateBuffers();
}

void OstraVST::allocateBuffers()
{
    const int32_t inputs = std::max(std::max(inputChannels, 2), 2 * info.inputPairs);
    const int32_t outputs = std::max(std::max(outputChannels, 2), 2 * info.outputPairs);
    inputBuffer.allocate(static_cast<size_t>(getBlockSize()), static_cast<size_t>(inputs));
    outputBuffer.allocate(static_cast<size_t>(getBlockSize()), static_cast<size_t>(outputs));
    renderTargets.assign(outputBuffer.getChannels(), outputBuffer.getChannels() + outputBuffer.getChannelCount());
    channelSpans.reserve(renderTargets.size() + 2);
    lastHostOutputs.assign(renderTargets.size(), nullptr);
    lastFrames = -1;
}

float** OstraVST::chooseRenderTargets(float** outputs, float* const* sidechain, int32_t frames)
{
    const int32_t hostChannels =
        std::min(std::max(outputChannels, 0), static_cast<int32_t>(outputBuffer.getChannelCount()));
    // Hosts mostly hand the same channels block after block: then the last answer holds.
    const bool sameChannels = frames == lastFrames && hostChannels == lastHostChannels &&
                              std::equal(sidechain, sidechain + 2, lastSidechain) &&
                              std::equal(outputs, outputs + hostChannels, lastHostOutputs.begin());
    if (!sameChannels) {
        lastFrames = frames;
        lastHostChannels = hostChannels;
        std::copy(sidechain, sidechain + 2, lastSidechain);
        std::copy(outputs, outputs + hostChannels, lastHostOutputs.begin());
        lastRenderedDirect = hostChannelsAreApart(channelSpans, outputs, hostChannels, sidechain, frames);
        // The targets follow from the channels compared above and the buffers, whose
        // reallocation forgets the last channels: they hold until one of those changes.
        for (size_t c = 0; lastRenderedDirect && c < renderTargets.size(); ++c) {
            const bool host = static_cast<int32_t>(c) < hostChannels && outputs[c];
            renderTargets[c] = host ? outputs[c] : outputBuffer.getChannel(c);
        }
    }
    return lastRenderedDirect ? renderTargets.data() : nullptr;
}

void OstraVST::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (!outputs || frames <= 0)
        return;
    if (!core) {
        // A shell renders nothing.
        pendingMidi.clear();
        for (int32_t channel = 0; channel < cEffect.numOutputs; ++channel)
            if (outputs[channel])
                std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    // A longer block than announced, or a host that never announced one.
    if (frames > getBlockSize() || outputBuffer.getFrameCount() < static_cast<size_t>(frames))
        setBlockSize(std::max(frames, getBlockSize()));

    const VstTimeInfo* hostTime = getTimeInfo(kBlockTimeRequest);
    const VstTimeInfo& time = hostTime ? *hostTime : defaultTimeInfo;

    if (!pendingMidi.empty()) {
        core->processMidi(pendingMidi);
        pendingMidi.clear();
    }

    if (inputs)
        inputBuffer.copyIn(inputs, static_cast<size_t>(std::max(inputChannels, 0)), static_cast<size_t>(frames));
    float* sidechain[2] = {nullptr, nullptr};
    float** sidechainPair = nullptr;
    if (inputChannels > 2 && inputs) {
        // A host with three inputs has a mono side-chain: it feeds both sides.
        sidechain[0] = inputs[2];
        sidechain[1] = inputChannels > 3 ? inputs[3] : inputs[2];
        sidechainPair = sidechain;
    } else if (inputChannels == 1 && inputBuffer.getChannelCount() >= 2) {
        // A mono input feeds both sides. Without inputs the wrapper writes neither side, which
        // stay as allocated, silent: an instrument's blocks copy nothing.
        std::memcpy(inputBuffer.getChannel(1), inputBuffer.getChannel(0), sizeof(float) * static_cast<size_t>(frames));
    }

    // Rendering straight into the host's channels saves copying every output of every block;
    // a host whose channels share memory gets the copy, as the core could overwrite its own input.
    float** direct = chooseRenderTargets(outputs, sidechain, frames);
    CProcessContext context(inputBuffer.getChannels(), static_cast<int32_t>(inputBuffer.getChannelCount()),
                            direct ? direct : outputBuffer.getChannels(),
                            static_cast<int32_t>(outputBuffer.getChannelCount()), sidechainPair, frames);
    context.samplePosition = time.samplePos;
    context.ppqPosition = time.ppqPos;
    context.tempo = static_cast<float>(time.tempo);
    context.playing = (time.flags & kVstTransportPlaying) ? 1 : 0;
    core->process(&context);

    if (!direct)
        outputBuffer.copyOut(outputs, static_cast<size_t>(std::max(outputChannels, 0)), static_cast<size_t>(frames));
}

int32_t OstraVST::processEvents(VstEvents* events)
{
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        MidiRecord record;
        record.frameOffset = midi->deltaFrames;
        for (int b = 0; b < 3; ++b)
            record.bytes[b] = static_cast<uint8_t>(midi->midiData[b]);
        record.kind = record.bytes[0] & 0xF0;
        record.velocity = static_cast<float>(record.bytes[2] & 0x7F) / 127.0f;
        pendingMidi.push_back(record);
    }
    return 1;
}

intptr_t OstraVST::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // effClose deletes the wrapper.
    if (opcode == effClose)
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    bool outermost = false;
    intptr_t result = 0;
    {
        HostNotices::HostCall call(notices);
        outermost = call.isOutermost();
        result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }
    if (outermost)
        deliverNotices();
    return result;
}

void OstraVST::setParameter(int32_t index, float value)
{
    if (!isParameter(index))
        return;
    bool outermost = false;
    {
        HostNotices::HostCall call(notices);
        outermost = call.isOutermost();
        parameters.setNormalized(index, static_cast<double>(value));
    }
    if (outermost)
        deliverNotices();
}

// The host may call back into the module, the render too, from inside a notice: none of our
// locks is held here.
void OstraVST::deliverNotices()
{
    if (!notices.onHostThread())
        return;
    const uint32_t due = notices.take();
    if (due & HostNotices::kLatencyChanged)
        setInitialDelay(reportedLatency.load());
    if (due & HostNotices::kDisplayChanged)
        AudioEffectX::updateDisplay();
    if (due & (HostNotices::kIoChanged | HostNotices::kLatencyChanged))
        AudioEffectX::ioChanged();
}

float OstraVST::getParameter(int32_t index)
{
    return isParameter(index) ? static_cast<float>(parameters.getNormalized(index)) : 0.0f;
}

void OstraVST::getParameterLabel(int32_t index, char* label)
{
    label[0] = 0;
    if (isParameter(index))
        parameters.getLabel(index, label);
}

void OstraVST::getParameterDisplay(int32_t index, char* text)
{
    text[0] = 0;
    if (isParameter(index))
        parameters.getDisplay(index, parameters.getNormalized(index), text);
}

void OstraVST::getParameterName(int32_t index, char* text)
{
    text[0] = 0;
    // 62 characters and the terminator.
    if (isParameter(index))
        parameters.getName(index, text, 63);
}

int32_t OstraVST::getChunk(void** data, bool /*isPreset*/)
{
    return core ? core->getChunk(data) : 0;
}

int32_t OstraVST::setChunk(void* data, int32_t size, bool /*isPreset*/)
{
    if (core)
        core->setChunk(data, size);
    return size;
}

AEffEditor* OstraVST::getEditor() { return editor; }

bool OstraVST::getParameterProperties(int32_t index, VstParameterProperties* properties)
{
    if (!isParameter(index))
        return false;
    std::memset(properties, 0, sizeof(VstParameterProperties));
    properties->displayIndex = static_cast<int16_t>(index);
    parameters.getName(index, properties->label, 64);
    parameters.getName(index, properties->shortLabel, 8);
    return true;
}

bool OstraVST::getInputProperties(int32_t index, VstPinProperties* properties)
{
    if (index < 0 || index >= 2 * info.inputPairs)
        return false;
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    properties->arrangementType = kSpeakerArrStereo;
    return true;
}

bool OstraVST::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    if (index < 0 || index >= 2 * info.outputPairs)
        return false;
    Core::CStringBufferd<kVstMaxLabelLen> name;
    if (core && core->getOutputName(index, &name))
        copyText(properties->label, name.get(), sizeof(properties->label));
    else
        copyText(properties->label, info.name, sizeof(properties->label));
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    properties->arrangementType = kSpeakerArrStereo;
    return true;
}

bool OstraVST::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    if (input)
        inputChannels = std::max(input->numChannels, 0);
    if (output)
        outputChannels = std::max(output->numChannels, 0);
    allocateBuffers();
    return true;
}

bool OstraVST::setBypass(bool onOff)
{
    if (onOff)
        suspend();
    else
        resume();
    return true;
}

bool OstraVST::hasMidi() const
{
    return info.kind == PluginInfo::kEffectWithMidi || info.kind == PluginInfo::kInstrument;
}

int32_t OstraVST::getNumMidiInputChannels() { return hasMidi() ? info.midiChannels : 0; }

int32_t OstraVST::getNumMidiOutputChannels() { return hasMidi() ? info.midiChannels : 0; }

bool OstraVST::getEffectName(char* name)
{
    copyText(name, info.name, kVstMaxEffectNameLen);
    return true;
}

bool OstraVST::getVendorString(char* text)
{
    copyText(text, info.vendorName, kVstMaxVendorStrLen);
    return true;
}

bool OstraVST::getProductString(char* text)
{
    copyText(text, info.familyName, kVstMaxProductStrLen);
    return true;
}

int32_t OstraVST::getVendorVersion() { return info.versionNumber; }

intptr_t OstraVST::vendorSpecific(int32_t index, intptr_t value, void* /*ptr*/, float opt)
{
    const bool wheel = value == kWheelValue && (index & ~kCaseBit) == kWheelIndex;
    if (!wheel || !core || !core->getEditor())
        return 0;
    core->getEditor()->onWheel(opt);
    return 1;
}

int32_t OstraVST::canDo(const char* text)
{
    if (std::strcmp(text, "receiveVstMidiEvent") == 0 || std::strcmp(text, "sendVstMidiEvent") == 0 ||
        std::strcmp(text, "receiveVstEvents") == 0)
        return hasMidi() ? 1 : 0;
    if (std::strcmp(text, "receiveVstTimeInfo") == 0 || std::strcmp(text, "bypass") == 0)
        return 1;
    return 0;
}

int32_t OstraVST::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) ? kSynthCategory : category;
}

int32_t OstraVST::getNextShellPlugin(char* name)
{
    category = kPlugCategUnknown;
    if (shellIndex >= infoList.getCount()) {
        shellIndex = 0;
        name[0] = 0;
        return 0;
    }
    const PluginInfo* record = infoList.get(shellIndex++);
    copyText(name, record->name, kVstMaxNameLen);
    return static_cast<int32_t>(record->uniqueId);
}

// ---------------------------------------------------------------------------------------------
// The core's calls

void OstraVST::hostIdle() { masterIdle(); }

int32_t OstraVST::sendMidiEvent(MidiRecord* record)
{
    if (!record)
        return 0;
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = 24;
    event.deltaFrames = record->frameOffset;
    for (int b = 0; b < 4; ++b)
        event.midiData[b] = static_cast<char>(record->bytes[b]);
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    return sendVstEventsToHost(&list) ? 1 : 0;
}

int32_t OstraVST::getHostVendor(char* text) { return getHostVendorString(text) ? 1 : 0; }

int32_t OstraVST::getHostProduct(char* text) { return getHostProductString(text) ? 1 : 0; }

int32_t OstraVST::getHostVersion() { return getHostVendorVersion(); }

int32_t OstraVST::updateDisplay()
{
    notices.raise(HostNotices::kDisplayChanged);
    return 1;
}

int32_t OstraVST::ioChanged()
{
    notices.raise(HostNotices::kIoChanged);
    return 1;
}

int32_t OstraVST::setNumInputPairs(int32_t pairs)
{
    inputPairs = pairs;
    setNumInputs(2 * pairs);
    return ioChanged();
}

int32_t OstraVST::setNumOutputPairs(int32_t pairs)
{
    outputPairs = pairs;
    setNumOutputs(2 * pairs);
    return ioChanged();
}

// The figure goes into the host's record with the notice, on the host's thread.
int32_t OstraVST::setLatency(int32_t frames)
{
    reportedLatency.store(frames);
    notices.raise(HostNotices::kLatencyChanged);
    return 1;
}

int32_t OstraVST::beginEdit(int32_t hostIndex)
{
    if (hostIndex < 0)
        return 0;
    AudioEffectX::beginEdit(hostIndex);
    if (hostIndex < parameters.count())
        parameters.markEditing(hostIndex);
    return 1;
}

int32_t OstraVST::endEdit(int32_t hostIndex)
{
    if (hostIndex < 0)
        return 0;
    AudioEffectX::endEdit(hostIndex);
    if (hostIndex < parameters.count())
        parameters.clearEditing(hostIndex);
    return 1;
}

void OstraVST::automate(int32_t hostIndex, float normalized)
{
    // Straight to the host: the value is already set in the core.
    if (audioMaster && hostIndex >= 0)
        callHost(audioMasterAutomate, hostIndex, 0, nullptr, normalized);
}

float OstraVST::getHostTempo()
{
    const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
    return static_cast<float>(time ? time->tempo : defaultTimeInfo.tempo);
}

int32_t OstraVST::resizeWindow(int32_t width, int32_t height) { return sizeWindow(width, height) ? 1 : 0; }

void OstraVST::parametersChanged()
{
    updateDisplay();
    ioChanged();
}

}  // namespace Ostra
