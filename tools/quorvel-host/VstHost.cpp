/*
 * Drives one VST2 plug-in through its effect record and answers the calls it makes back. Loading
 * finds the entry, creates the instance and opens it; start then announces rate and block size and
 * allocates the channel buffers, and each block sends its events before the audio is processed.
 * Calls from the plug-in arrive at a static function, which finds the host through the record's
 * user field and answers from the transport, the settings and the lists kept here. Those calls can
 * come in the middle of a dispatch, so members must be up to date before the plug-in is called.
 */
#include "tools/quorvel-host/VstHost.h"

#include <algorithm>
#include <cstring>

namespace quorvelhost {

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// The host of the instance being created: the entry calls back before it has a record to give.
thread_local VstHost* hostUnderConstruction = nullptr;

// Host capabilities the plug-in may ask about.
const char* const kHostCanDo[] = {
    "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
    "receiveVstMidiEvent", "sizeWindow", "supplyIdle", "startStopProcess",
};

// Cuts the text to fit and terminates it in any case: with room for 8, "Quorvel Test Host" becomes
// "Quorvel" and a zero. Room counts the terminator.
void copyText(void* destination, const char* text, size_t room)
{
    if (!destination || room == 0)
        return;
    char* out = static_cast<char*>(destination);
    const size_t length = std::min(std::strlen(text), room - 1);
    std::memcpy(out, text, length);
    out[length] = 0;
}

}  // namespace

VstHost::VstHost() = default;

VstHost::~VstHost() { unload(); }

bool VstHost::fail(const std::string& message)
{
    error_ = message;
    return false;
}

bool VstHost::load(const std::string& modulePath)
{
    // A second load replaces the first plug-in, which is closed before the new module comes in.
    unload();
    error_.clear();
    if (!module_.load(modulePath))
        return fail("cannot load the module '" + modulePath + "': " + module_.getError());

    void* entry = module_.findSymbol("VSTPluginMain");
    if (!entry)
        entry = module_.findSymbol("MAIN");
    if (!entry) {
        module_.unload();
        return fail("'" + modulePath + "' is not a VST2 plug-in: it exports neither VSTPluginMain nor MAIN");
    }

    // The record's user field can only be set once the entry has returned, so callbacks made
    // inside it find the host through this variable. It is per thread, so hosts created on
    // different threads do not mix, and it is reset at once so that later callbacks cannot reach
    // the wrong host.
    hostUnderConstruction = this;
    AEffect* effect = reinterpret_cast<EntryPoint>(entry)(&VstHost::hostCallback);
    hostUnderConstruction = nullptr;
    if (!effect) {
        module_.unload();
        return fail("the plug-in in '" + modulePath + "' created no instance (its entry returned null)");
    }
    // The dispatcher is not called until the record has passed this check. On failure the module
    // goes without effClose, as effect_ is not set yet.
    if (effect->magic != kEffectMagic || !effect->dispatcher) {
        module_.unload();
        return fail("the entry of '" + modulePath + "' returned a record without the VST2 magic number");
    }
    // Both assignments must come before effOpen: dispatch does nothing while effect_ is null, and
    // callbacks made during effOpen find this host only through the user field.
    effect->user = this;
    effect_ = effect;
    dispatch(effOpen);
    return true;
}

void VstHost::unload()
{
    // The order matters: processing stops first, effClose lets the plug-in free itself, and only
    // then may the module with its code be unloaded. The pointer is cleared because the record is
    // gone after effClose.
    if (effect_) {
        if (running_)
            stop();
        dispatch(effClose);
        effect_ = nullptr;
    }
    module_.unload();
}

intptr_t VstHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Without a plug-in the answer is 0, so dispatchText then gives an empty string and canDo
    // gives 0.
    if (!effect_)
        return 0;
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string VstHost::dispatchText(int32_t opcode, int32_t index)
{
    // Larger than any text limit of the interface, so that an overlong answer stays inside.
    char text[256] = {};
    dispatch(opcode, index, 0, text);
    text[sizeof(text) - 1] = 0;
    return text;
}

intptr_t VstHost::canDo(const char* text) { return dispatch(effCanDo, 0, 0, const_cast<char*>(text)); }

void VstHost::start(double sampleRate, int32_t blockSize)
{
    if (!effect_)
        return;
    sampleRate_ = sampleRate;
    // A block size of 0 or less is raised to 1, so the buffers have at least one frame.
    blockSize_ = std::max(1, blockSize);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate_));
    dispatch(effSetBlockSize, 0, blockSize_);
    sizeBuffers(blockSize_);
    // Rate and block size are announced before the plug-in is switched on, so it can prepare for
    // them; processing starts last. stop undoes these two steps in reverse order.
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    running_ = true;
    transportChanged_ = true;
}

void VstHost::stop()
{
    if (!effect_ || !running_)
        return;
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    running_ = false;
}

void VstHost::sizeBuffers(int32_t frames)
{
    // Buffers are zeroed and the pointers collected anew, since resizing or refilling a vector can
    // move its samples. Pointers taken from outputs() are therefore stale after this call. A
    // negative channel count is treated as 0. Nothing here writes to the inputs later, so the
    // plug-in is given silence.
    const auto size = [&](std::vector<std::vector<float>>& buffers, std::vector<float*>& pointers, int32_t count) {
        buffers.resize(static_cast<size_t>(std::max(0, count)));
        pointers.clear();
        for (std::vector<float>& buffer : buffers) {
            buffer.assign(static_cast<size_t>(frames), 0.0f);
            pointers.push_back(buffer.data());
        }
    };
    size(inputBuffers_, inputPointers_, effect_->numInputs);
    size(outputBuffers_, outputPointers_, effect_->numOutputs);
    // A plug-in without inputs still gets a valid (empty) array.
    if (inputPointers_.empty())
        inputPointers_.push_back(nullptr);
    bufferFrames_ = frames;
}

void VstHost::processBlock(const std::vector<BlockMidiEvent>& events, int32_t frames)
{
    if (!effect_ || frames <= 0)
        return;
    // Buffers only grow: after 512 frames a block of 700 enlarges them to 700, and a later block
    // of 512 keeps that size. A changed output count also rebuilds them, before the plug-in writes
    // through the pointers.
    if (frames > bufferFrames_ || static_cast<int32_t>(outputBuffers_.size()) != effect_->numOutputs)
        sizeBuffers(std::max(frames, bufferFrames_));
    if (!events.empty())
        sendEvents(events);
    effect_->processReplacing(effect_, inputPointers_.data(), outputPointers_.data(), frames);
    // The sample position moves on by itself, while the musical positions stay as setTransport
    // gave them. The changed flag is dropped only after processing, so the plug-in can see it
    // during the whole block.
    transport_.samplePosition += frames;
    transportChanged_ = false;
}

void VstHost::sendEvents(const std::vector<BlockMidiEvent>& events)
{
    // The storage gets its full size before addresses are taken, so the pointers in the list stay
    // valid. Both are members, so the events outlive the dispatch and can still be read while the
    // block is processed.
    eventStorage_.assign(events.size(), VstMidiEvent{});
    // numEvents and the reserved word, then one pointer per event.
    eventListStorage_.assign(2 + std::max<size_t>(events.size(), 2), 0);
    // The list is built in pointer-sized words, which also aligns it. At least two pointer slots
    // are kept: one event takes 4 words, five events take 7.
    auto* list = reinterpret_cast<VstEvents*>(eventListStorage_.data());
    list->numEvents = static_cast<int32_t>(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        VstMidiEvent& midi = eventStorage_[i];
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        midi.deltaFrames = events[i].deltaFrames;
        midi.flags = kVstMidiEventIsRealtime;
        for (int b = 0; b < 3; ++b)
            midi.midiData[b] = static_cast<char>(events[i].bytes[b]);
        list->events[i] = reinterpret_cast<VstEvent*>(&midi);
    }
    dispatch(effProcessEvents, 0, 0, list);
}

bool VstHost::saveChunk(std::vector<uint8_t>& chunk)
{
    chunk.clear();
    void* data = nullptr;
    // Index 0 asks for the bank. The plug-in hands out a pointer to its own memory, so the bytes
    // are copied at once; on failure chunk stays empty.
    const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
    if (size <= 0 || !data)
        return fail("the plug-in gave no state chunk");
    const auto* bytes = static_cast<const uint8_t*>(data);
    chunk.assign(bytes, bytes + size);
    return true;
}

bool VstHost::loadChunk(const std::vector<uint8_t>& chunk)
{
    if (chunk.empty())
        return fail("the state chunk is empty");
    // The plug-in reads the bytes during the call; a copy keeps the caller's own untouched.
    std::vector<uint8_t> copy = chunk;
    // The answer is not evaluated, so true says only that the chunk was not empty.
    dispatch(effSetChunk, 0, static_cast<intptr_t>(copy.size()), copy.data());
    return true;
}

void VstHost::setTransport(const TransportState& transport)
{
    // Compared before the old state is overwritten. Only starting or stopping counts as a change
    // here, not a jump in position, and the flag is never cleared here, so it lasts until a block
    // has been processed.
    if (transport.playing != transport_.playing)
        transportChanged_ = true;
    transport_ = transport;
}

intptr_t VstHost::hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                               void* ptr, float opt)
{
    VstHost* host = effect && effect->user ? static_cast<VstHost*>(effect->user) : hostUnderConstruction;
    // Answered even when no host is found, since it needs nothing from one.
    if (opcode == audioMasterVersion)
        return kVstVersion;
    if (!host)
        return 0;
    return host->answer(opcode, index, value, ptr, opt);
}

intptr_t VstHost::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case audioMasterAutomate:
        automation_.push_back({index, opt});
        return 1;
    case audioMasterCurrentId:
        return currentId_;
    case audioMasterIdle:
        return 1;
    case audioMasterWantMidi:
        wantsMidi_ = true;
        return 1;
    case audioMasterGetTime: {
        // The plug-in receives a pointer to this member, so the record outlives the call; the next
        // request overwrites it.
        timeInfo_ = VstTimeInfo{};
        timeInfo_.samplePos = transport_.samplePosition;
        timeInfo_.sampleRate = sampleRate_;
        timeInfo_.ppqPos = transport_.ppqPosition;
        timeInfo_.tempo = transport_.tempo;
        timeInfo_.barStartPos = transport_.barStartPosition;
        timeInfo_.timeSigNumerator = transport_.timeSignatureNumerator;
        timeInfo_.timeSigDenominator = transport_.timeSignatureDenominator;
        timeInfo_.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
        if (transport_.playing)
            timeInfo_.flags |= kVstTransportPlaying;
        if (transportChanged_)
            timeInfo_.flags |= kVstTransportChanged;
        (void)value;  // the request mask: we can always give everything we know
        return reinterpret_cast<intptr_t>(&timeInfo_);
    }
    case audioMasterProcessEvents:
        receiveEvents(static_cast<const VstEvents*>(ptr));
        return 1;
    case audioMasterIOChanged:
        // The buffers follow the new channel counts at the next block, never during one.
        ++ioChangedCount_;
        return 1;
    case audioMasterSizeWindow:
        return 1;
    case audioMasterGetSampleRate:
        // The answer is an integer, so a fraction of the rate is cut off; audioMasterGetTime gives
        // it in full.
        return static_cast<intptr_t>(sampleRate_);
    case audioMasterGetBlockSize:
        return blockSize_;
    case audioMasterGetVendorString:
        copyText(ptr, kVendor, kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetProductString:
        copyText(ptr, kProduct, kVstMaxProductStrLen);
        return 1;
    case audioMasterGetVendorVersion:
        return kVendorVersion;
    case audioMasterCanDo: {
        if (!ptr)
            return 0;
        const char* text = static_cast<const char*>(ptr);
        for (const char* capability : kHostCanDo)
            if (std::strcmp(text, capability) == 0)
                return 1;
        return 0;
    }
    case audioMasterGetLanguage:
        return 1;  // English
    case audioMasterUpdateDisplay:
        return 1;
    case audioMasterBeginEdit:
        beginEdits_.push_back(index);
        return 1;
    case audioMasterEndEdit:
        endEdits_.push_back(index);
        return 1;
    // Zero tells the plug-in that the request is not supported.
    default:
        return 0;
    }
}

void VstHost::receiveEvents(const VstEvents* events)
{
    if (!events)
        return;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        // Copied, because the record belongs to the plug-in. Null entries and other event types,
        // such as system exclusive, are skipped.
        if (event && event->type == kVstMidiType)
            midiReceived_.push_back(*reinterpret_cast<const VstMidiEvent*>(event));
    }
}

}  // namespace quorvelhost
