// The audio side of the VST3 wrapper: processing set-up, the block call and the state stream.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "CORE/LittleEndian.h"
#include "CORE/VectorOps.h"
#include "framework/IProcessContext.h"
#include "framework/vst3/OstraVST3Parameter.h"
#include "framework/vst3/Ostra_VST3.h"
#include "platform/vst3/ProcessContext.h"

namespace {

// VST3 numbers channel pressure and pitch bend together with the controllers, but in MIDI they are
// messages of their own. appendControllerRecord therefore tests for these two before it treats a
// number as a control change.
constexpr int32_t kChannelPressure = vst3::kAfterTouch;
constexpr int32_t kPitchBend = vst3::kPitchBend;
// MIDI counts from zero: 16 channels and 128 pitches.
constexpr int32_t kLastChannel = 15;
constexpr int32_t kLastPitch = 127;
// A corrupt length is not believed up front: the blob grows only as bytes really arrive.
constexpr int32_t kStateReadStep = 1 << 20;

// Hosts send v / 127 as a float, whose product with 127 may fall just short of v: a hundredth
// of a step keeps such values on their step without rounding genuine fractions up.
constexpr double kCutTolerance = 0.01;

// Truncates after the tolerance is added. With scale 127, a value of 0.5 gives 63.51 and so 63,
// while a product of 99.99999 becomes 100.
int32_t cut(double value, double scale) { return static_cast<int32_t>(value * scale + kCutTolerance); }

bool isChannel(int32_t channel) { return channel >= 0 && channel <= kLastChannel; }
bool isPitch(int32_t pitch) { return pitch >= 0 && pitch <= kLastPitch; }

// A host bus's channel, or null where the bus has none.
float* busChannel(const vst3::AudioBusBuffers& bus, int32_t channel)
{
    // There is no lower bound check, so the channel must not be negative. The result is also null
    // where the host's own array holds a null for that channel.
    return bus.channelBuffers32 && channel < bus.numChannels ? bus.channelBuffers32[channel] : nullptr;
}

// A null source means silence, so the destination never keeps old samples; a null destination is
// skipped.
void copyOrZero(const float* source, float* destination, int32_t frames)
{
    if (!destination)
        return;
    if (source)
        Core::vec_copy(source, destination, frames);
    else
        Core::vec_zero(destination, frames);
}

// Fixes the byte order to little-endian whatever the machine: 0x0102 goes out as 02 01 00 00. The
// count is checked as well as the result, so a stream that takes fewer than four bytes counts as a
// failure.
bool writeWord(vst3::IBStream* stream, uint32_t word)
{
    uint8_t bytes[4];
    Core::write_le32(bytes, word);
    int32_t written = 0;
    return stream->write(bytes, 4, &written) == vst3::kResultOk && written == 4;
}

// On failure the caller's word keeps the value it had.
bool readWord(vst3::IBStream* stream, uint32_t& word)
{
    uint8_t bytes[4] = {};
    int32_t read = 0;
    if (stream->read(bytes, 4, &read) != vst3::kResultOk || read != 4)
        return false;
    word = Core::read_le32(bytes);
    return true;
}

// Exactly size bytes, or false.
bool readBlob(vst3::IBStream* stream, int32_t size, std::vector<uint8_t>& blob)
{
    int32_t have = 0;
    while (have < size) {
        // A size of 2.5 MiB is read in steps of 1, 1 and 0.5 MiB, so a false length costs at most
        // one step of memory beyond what the stream delivers. The resize may throw bad_alloc,
        // which readState catches.
        const int32_t step = std::min(size - have, kStateReadStep);
        blob.resize(static_cast<size_t>(have) + static_cast<size_t>(step));
        int32_t read = 0;
        // A count outside 0 to step would move have away from the bytes really stored, so it is
        // refused before it is added.
        if (stream->read(blob.data() + have, step, &read) != vst3::kResultOk || read < 0 || read > step)
            return false;
        have += read;
        // A short read ends the attempt even when the stream answers kResultOk. The blob then has
        // a tail that was not filled, so the caller must not use it after false.
        if (read < step)
            return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

uint32_t Ostra_VST3::getLatencySamples() { return static_cast<uint32_t>(std::max(latency.load(), 0)); }

vst3::tresult Ostra_VST3::setupProcessing(vst3::ProcessSetup& setup)
{
    // The core may change parameters while it is being set up. automate asks notices.inHostCall to
    // keep such changes apart from the user's edits.
    return asHostCall([&] { return applyProcessSetup(setup); });
}

// Compares the new set-up with the stored one and passes on just what differs, so processSetup
// must keep its old values until both comparisons are done. Going from 512 to 1024 samples resizes
// the buffers; a second set-up with 1024 leaves them alone.
vst3::tresult Ostra_VST3::applyProcessSetup(vst3::ProcessSetup& setup)
{
    try {
        if (core && setup.sampleRate != processSetup.sampleRate)
            core->setSampleRate(setup.sampleRate);
        if (setup.maxSamplesPerBlock != processSetup.maxSamplesPerBlock) {
            const int32_t block = std::max(setup.maxSamplesPerBlock, 0);
            // The buffers are sized before the core hears of the block length, so when the
            // allocation throws, the core has not been told of a length the wrapper cannot serve.
            sizeChannelBuffers(block);
            if (core)
                core->setBlockSize(block);
        }
    } catch (const std::bad_alloc&) {
        // The buffers are gone: every block is refused until a set-up succeeds.
        processSetup = setup;
        return vst3::kInternalError;
    }
    // An unsupported sample size is answered with kResultFalse, but by then the sample rate and
    // block length are already in force.
    processSetup = setup;
    return canProcessSampleSize(setup.symbolicSampleSize) == vst3::kResultTrue ? vst3::kResultOk : vst3::kResultFalse;
}

// ---------------------------------------------------------------------------------------------
// The block

vst3::tresult Ostra_VST3::process(vst3::ProcessData& data)
{
    if (!core)
        return vst3::kResultFalse;
    // Parameters come before the checks on the buses, because a host may call process without
    // audio just to hand over parameter changes. Controller records gathered in such a call stay
    // in incomingMidi until the next call that gets past those checks.
    takeParameterChanges(data.inputParameterChanges);

    const bool noInputs = data.numInputs <= 0 || !data.inputs;
    // Missing inputs stop the block only when the plug-in has input pairs; one without any renders
    // from its outputs alone.
    if ((noInputs && info.inputPairs > 0) || data.numOutputs <= 0 || !data.outputs)
        return vst3::kResultOk;

    // Events are appended behind the controller records that takeParameterChanges has queued, so
    // the list is not sorted by time; the position of a record in the block is its frameOffset.
    // The core gets the list before it renders, and the list is then emptied so that the next
    // block does not play it again.
    takeEvents(data.inputEvents);
    if (!incomingMidi.empty()) {
        core->processMidi(incomingMidi);
        incomingMidi.clear();
    }

    const int32_t frames = data.numSamples;
    // Tests the announced maximum and the real buffer length, since the copies below write frames
    // samples into these buffers. After a set-up for 512, a block of 512 passes and one of 513 is
    // refused; zero frames pass.
    if (frames < 0 || frames > processSetup.maxSamplesPerBlock ||
        static_cast<size_t>(frames) > outputBuffer.getFrameCount())
        return vst3::kResultFalse;

    // The pair lives on this stack frame and sidechain may point to it, so the context is valid
    // only until process returns.
    float* sidechainPair[2] = {nullptr, nullptr};
    float** sidechain = copyInputs(data, sidechainPair);
    Ostra::CProcessContext context(inputBuffer.getChannels(), static_cast<int32_t>(inputBuffer.getChannelCount()),
                                   outputBuffer.getChannels(), static_cast<int32_t>(outputBuffer.getChannelCount()),
                                   sidechain, frames);
    // Must come before core->process: it fills the context's position and tempo and the value that
    // getHostTempo returns while the core renders.
    readTransport(data.processContext, context);
    core->process(&context);
    copyOutputs(data);
    sendOutgoingMidi(data.outputEvents);
    return vst3::kResultOk;
}

// Only the last point of each queue counts: the block is rendered with one value per parameter.
void Ostra_VST3::takeParameterChanges(vst3::IParameterChanges* changes)
{
    if (!changes)
        return;
    const int32_t count = changes->getParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        vst3::IParamValueQueue* queue = changes->getParameterData(i);
        const int32_t points = queue ? queue->getPointCount() : 0;
        if (points <= 0)
            continue;
        int32_t offset = 0;
        double value = 0.0;
        // For points at offsets 0, 64 and 200, the one at 200 is taken. A parameter is then set
        // for the whole block, while a controller record keeps 200 as its frame offset.
        if (queue->getPoint(points - 1, offset, value) != vst3::kResultOk)
            continue;
        const vst3::ParamID id = queue->getParameterId();
        if (isControllerId(id))
            appendControllerRecord(id, offset, value);
        else
            applyHostValue(id, value);
    }
}

// Requires an id that isControllerId accepts, as the subtraction relies on it. Ids run channel by
// channel: kFirstControllerId + kControllersPerChannel + 7 is slot kControllersPerChannel + 7,
// which gives channel 1 and controller 7 and so the bytes 0xB1 and 7.
void Ostra_VST3::appendControllerRecord(vst3::ParamID id, int32_t sampleOffset, double value)
{
    const int32_t slot = static_cast<int32_t>(id - kFirstControllerId);
    const int32_t channel = slot / kControllersPerChannel;
    const int32_t controller = slot % kControllersPerChannel;
    Ostra::MidiRecord record;
    record.frameOffset = sampleOffset;
    record.channel = static_cast<uint8_t>(channel);
    if (controller == kChannelPressure) {
        record.bytes[0] = static_cast<uint8_t>(0xD0 + channel);
        record.bytes[1] = static_cast<uint8_t>(cut(value, 127.0) & 0x7F);
        record.bytes[2] = record.bytes[1];
    } else if (controller == kPitchBend) {
        // Bend has 14 bits, sent as two 7-bit halves with the low one first. A value of 0.25 gives
        // 4095, so the bytes are 127 and 31 (31 * 128 + 127).
        const int32_t bend = cut(value, 16383.0);
        record.bytes[0] = static_cast<uint8_t>(0xE0 + channel);
        record.bytes[1] = static_cast<uint8_t>(bend & 0x7F);
        record.bytes[2] = static_cast<uint8_t>((bend >> 7) & 0x7F);
    } else {
        record.bytes[0] = static_cast<uint8_t>(0xB0 + channel);
        record.bytes[1] = static_cast<uint8_t>(controller);
        record.bytes[2] = static_cast<uint8_t>(cut(value, 127.0));
    }
    incomingMidi.push_back(record);
}

void Ostra_VST3::applyHostValue(vst3::ParamID id, double value)
{
    // Releasing the built-in bypass resets the core; its own value is not kept.
    if (id == kBypassId)
        setActive(value == 0.0);
    // Ids are positions in adapters, so an id past its end has no adapter and is ignored from here
    // on.
    OstraVST3Parameter* adapter = id < adapters.size() ? adapters[id] : nullptr;
    // While the user drags the control, the host's playback of automation does not override it.
    if (!adapter || adapter->isEditing())
        return;
    const double current = adapter->getFrameworkValue();
    // A value the parameter already has is dropped, so hosts that resend values in every block
    // cause no work. NaN is excepted from the repeat test and goes on to setNormalized.
    if ((current == value || adapter->isRepeatedHostValue(value)) && !std::isnan(value))
        return;
    // If setting the value leads back to automate on this thread, the matching index makes it
    // store the value and return, so the host is not told of its own change. The mark must be
    // cleared afterwards, or later edits of this parameter on this thread would go unreported.
    parameterFromHost = static_cast<int32_t>(id);
    adapter->setNormalized(value);
    parameterFromHost = kNoParameterFromHost;
}

void Ostra_VST3::takeEvents(vst3::IEventList* events)
{
    if (!events)
        return;
    const int32_t count = events->getEventCount();
    for (int32_t i = 0; i < count; ++i) {
        vst3::Event event{};
        if (events->getEvent(i, event) != vst3::kResultOk)
            continue;
        Ostra::MidiRecord record;
        record.frameOffset = event.sampleOffset;
        if (event.type == vst3::Event::kNoteOnEvent) {
            const vst3::NoteOnEvent& note = event.noteOn;
            // A channel or pitch outside MIDI's would make another message of the status byte.
            if (!isChannel(note.channel) || !isPitch(note.pitch))
                continue;
            record.bytes[0] = static_cast<uint8_t>(0x90 + note.channel);
            record.bytes[1] = static_cast<uint8_t>(note.pitch);
            // The byte holds the velocity in MIDI steps, while record.velocity keeps the host's
            // full fraction. Channel 2, pitch 60 and velocity 1.0 give the bytes 0x92, 60 and 127.
            record.bytes[2] = static_cast<uint8_t>(cut(note.velocity, 127.0) & 0x7F);
            record.kind = Ostra::MidiRecord::kNoteOn;
            record.note = note.pitch;
            record.velocity = note.velocity;
            record.channel = static_cast<uint8_t>(note.channel);
        } else if (event.type == vst3::Event::kNoteOffEvent) {
            const vst3::NoteOffEvent& note = event.noteOff;
            if (!isChannel(note.channel) || !isPitch(note.pitch))
                continue;
            record.bytes[0] = static_cast<uint8_t>(0x80 + note.channel);
            record.bytes[1] = static_cast<uint8_t>(note.pitch);
            record.kind = Ostra::MidiRecord::kNoteOff;
            record.note = note.pitch;
            record.channel = static_cast<uint8_t>(note.channel);
        } else if (event.type == vst3::Event::kDataEvent) {
            const vst3::DataEvent& bytes = event.data;
            if (!bytes.bytes || bytes.size == 0)
                continue;
            // Raw MIDI is copied up to the size of the record, so longer data is cut off there.
            // The kind is the status without its channel: 0x93 becomes 0x90.
            std::memcpy(record.bytes, bytes.bytes, std::min<size_t>(bytes.size, sizeof record.bytes));
            record.kind = record.bytes[0] & 0xF0;
        } else {
            continue;
        }
        incomingMidi.push_back(record);
    }
}

// Bus b fills input channels 2b and 2b + 1; a mono bus fills both. Channels that no host bus
// fills are silence, never the samples of an earlier block.
float** Ostra_VST3::copyInputs(const vst3::ProcessData& data, float** sidechain)
{
    const int32_t frames = data.numSamples;
    const auto channels = static_cast<int32_t>(inputBuffer.getChannelCount());
    const int32_t buses = data.inputs ? std::max(data.numInputs, 0) : 0;
    for (int32_t channel = 0; channel < channels; channel += 2) {
        const int32_t bus = channel / 2;
        const vst3::AudioBusBuffers* host = bus < buses ? &data.inputs[bus] : nullptr;
        const float* hostLeft = host && host->numChannels >= 1 ? busChannel(*host, 0) : nullptr;
        // With fewer than two channels the right side takes the left pointer, which is how mono
        // fills both. A stereo bus whose second pointer is null gives silence on the right
        // instead.
        const float* hostRight = host && host->numChannels >= 2 ? busChannel(*host, 1) : hostLeft;
        copyOrZero(hostLeft, inputBuffer.getChannel(static_cast<size_t>(channel)), frames);
        copyOrZero(hostRight, inputBuffer.getChannel(static_cast<size_t>(channel + 1)), frames);
    }
    // The pair after the first: there only when the host gave a second bus to fill it.
    if (buses < 2 || channels < 4)
        return nullptr;
    // These point into inputBuffer itself: the sidechain is the same memory as input channels 2
    // and 3, not a further copy.
    sidechain[0] = inputBuffer.getChannel(2);
    sidechain[1] = inputBuffer.getChannel(3);
    return sidechain;
}

// Output bus b takes channels 2b and 2b + 1. A mono host bus gets the left channel alone, with no
// mix of the two.
void Ostra_VST3::copyOutputs(const vst3::ProcessData& data)
{
    const int32_t frames = data.numSamples;
    for (int32_t bus = 0; bus < data.numOutputs; ++bus) {
        const vst3::AudioBusBuffers& host = data.outputs[bus];
        if (!host.channelBuffers32 || host.numChannels < 1)
            continue;
        const float* left = outputBuffer.getChannel(static_cast<size_t>(2 * bus));
        const float* right = outputBuffer.getChannel(static_cast<size_t>(2 * bus + 1));
        if (left && host.channelBuffers32[0])
            Core::vec_copy(left, host.channelBuffers32[0], frames);
        if (right && host.numChannels >= 2 && host.channelBuffers32[1])
            Core::vec_copy(right, host.channelBuffers32[1], frames);
    }
}

// The core's context keeps its own defaults without a host transport; the tempo the core asks
// for falls back to 120 whenever the host gives none.
void Ostra_VST3::readTransport(const vst3::ProcessContext* transport, Ostra::CProcessContext& context)
{
    if (!transport) {
        // Relaxed order is enough, because the tempo is a single number that no other data depends
        // on.
        hostTempo.store(kDefaultTempo, std::memory_order_relaxed);
        return;
    }
    context.samplePosition = static_cast<double>(transport->projectTimeSamples);
    context.ppqPosition = transport->projectTimeMusic;
    context.tempo = static_cast<float>(transport->tempo);
    context.playing = (transport->state & vst3::ProcessContext::kPlaying) ? 1 : 0;
    const bool tempoValid = (transport->state & vst3::ProcessContext::kTempoValid) != 0;
    hostTempo.store(tempoValid ? static_cast<float>(transport->tempo) : kDefaultTempo, std::memory_order_relaxed);
}

// Only note-ons and note-offs, sent on the first channel.
void Ostra_VST3::sendOutgoingMidi(vst3::IEventList* events)
{
    Ostra::MidiRecord record;
    // The queue is drained even when the host gives no event list, so old notes do not turn up in
    // a later block. The whole status byte is compared, so a note-on for the second channel, 0x91,
    // is dropped.
    while (outgoingMidi.pop(record)) {
        if (!events || (record.bytes[0] != 0x90 && record.bytes[0] != 0x80))
            continue;
        vst3::Event event{};
        event.busIndex = 0;
        event.sampleOffset = record.frameOffset;
        const float velocity = static_cast<float>(record.bytes[2]) / 127.0f;
        if (record.bytes[0] == 0x90) {
            event.type = vst3::Event::kNoteOnEvent;
            event.noteOn = {0, static_cast<int16_t>(record.bytes[1]), 0.0f, velocity, 0, 0};
        } else {
            event.type = vst3::Event::kNoteOffEvent;
            event.noteOff = {0, static_cast<int16_t>(record.bytes[1]), velocity, 0, 0.0f};
        }
        events->addEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------
// State

vst3::tresult Ostra_VST3::getState(vst3::IBStream* state)
{
    // The stream holds the chunk's length, a zero word and then the chunk, so 300 bytes of state
    // take 308. An empty chunk is refused before anything is written.
    if (!state || !core)
        return vst3::kResultFalse;
    void* blob = nullptr;
    const int32_t size = core->getChunk(&blob);
    if (size <= 0 || !blob)
        return vst3::kResultFalse;
    if (!writeWord(state, static_cast<uint32_t>(size)) || !writeWord(state, 0))
        return vst3::kResultFalse;
    int32_t written = 0;
    return state->write(blob, size, &written) == vst3::kResultOk && written == size ? vst3::kResultOk
                                                                                    : vst3::kResultFalse;
}

vst3::tresult Ostra_VST3::setState(vst3::IBStream* state)
{
    return asHostCall([&] { return readState(state); });
}

vst3::tresult Ostra_VST3::readState(vst3::IBStream* state)
{
    if (!state)
        return vst3::kResultOk;
    uint32_t size = 0;
    uint32_t reserved = 0;
    // The second word must be present, but its value is not looked at.
    if (!readWord(state, size) || !readWord(state, reserved))
        return vst3::kResultFalse;
    // A length of 2^31 or more is no length of ours.
    if (size > 0x7FFFFFFFu || !core)
        return vst3::kResultFalse;
    std::vector<uint8_t> blob;
    try {
        if (!readBlob(state, static_cast<int32_t>(size), blob))
            return vst3::kResultFalse;
    } catch (const std::bad_alloc&) {
        return vst3::kResultFalse;
    }
    // Reached only once the whole blob has arrived, so a short stream leaves the core's state as
    // it was. The blob is freed when this method returns.
    core->setChunk(blob.data(), static_cast<int32_t>(size));
    return vst3::kResultOk;
}

// Component and controller are one object here, so the component's state is read just like the
// controller's own.
vst3::tresult Ostra_VST3::setComponentState(vst3::IBStream* state) { return setState(state); }
