/*
 * Plays both the VST3 host and the plug-in core for the wrapper tests. The factory callback builds
 * a FakeCore from the recipe held in seams(); that core logs what each block brought and fills the
 * outputs with a recognisable pattern, while the stream, queue, event and buffer types feed the
 * wrapper from memory. A ScopedSeams must exist before a wrapper asks for its core, since it
 * resets the shared state and installs the callbacks.
 */
#include "Vst3TestSupport.h"

#include <algorithm>
#include <cstring>

namespace vst3test {

namespace {

Ostra::IPluginBase* makeFakeCore(Ostra::OstraCallback* callback, uint32_t /*uniqueId*/)
{
    Seams& made = seams();
    if (made.recipe.failCreation)
        return nullptr;
    ++made.coresMade;
    made.lastCore = new FakeCore(callback, made.recipe);
    return made.lastCore;
}

void fillInfoList(Ostra::PluginInfoList& list) { list.add(seams().info); }

}  // namespace

FakeCore::FakeCore(Ostra::OstraCallback* callback_, const CoreRecipe& recipe)
    : callback(callback_), namedOutputPairs(recipe.namedOutputPairs)
{
    for (const CoreRecipe::Parameter& row : recipe.parameters) {
        auto parameter = std::make_unique<Ostra::ParameterProperty>();
        parameter->setName(row.name);
        parameter->setInternalName(row.internalName);
        parameter->setAutomatable(row.automatable);
        parameters.push_back(std::move(parameter));
    }
    ++seams().coresAlive;
}

FakeCore::~FakeCore()
{
    --seams().coresAlive;
    // With two cores alive, destroying the older one must not clear the pointer to the newer.
    // Destroying the one made last leaves null instead of a dangling pointer.
    if (seams().lastCore == this)
        seams().lastCore = nullptr;
}

void FakeCore::process(Ostra::IProcessContext* context)
{
    BlockSeen seen{context->getNumFrames(), context->getNumInputPairs(), context->getNumOutputPairs(),
                   context->getTempo(), context->isPlaying(), context->getSamplePosition(),
                   context->getPpqPosition(), context->hasSidechain(), {}, {}, callback->getHostTempo()};
    // An empty block has no frame 0 to read, so both lists stay empty. Inputs are logged before
    // outputs are written, which keeps the log right even if both share buffers.
    if (context->getNumFrames() > 0) {
        for (int32_t channel = 0; channel < 2 * context->getNumInputPairs(); ++channel)
            seen.firstInputFrames.push_back(context->getInputs()[channel][0]);
        if (context->hasSidechain())
            for (int side = 0; side < 2; ++side)
                seen.sidechainFrames.push_back(context->getSidechainInputs()[side][0]);
    }
    blocks.push_back(seen);
    // Channel 3, frame 7 gets 30007.5. Values stay distinct across channels while a block has at
    // most 10000 frames.
    for (int32_t channel = 0; channel < 2 * context->getNumOutputPairs(); ++channel)
        for (int32_t frame = 0; frame < context->getNumFrames(); ++frame)
            context->getOutputs()[channel][frame] = patternSample(channel, frame);
    for (Ostra::MidiRecord& note : notesToSend)
        callback->sendMidiEvent(&note);
    notesToSend.clear();
}

bool FakeCore::getOutputName(int32_t channel, Core::IString* name)
{
    // The sign is tested separately because -1 / 2 truncates to 0 and would pass as the first
    // pair. With two named pairs, channels 0 to 3 get a name and channel 4 does not.
    if (channel < 0 || channel / 2 >= namedOutputPairs)
        return false;
    name->set(channel / 2 == 0 ? "Main Out" : "Aux Out");
    return true;
}

Seams& seams()
{
    static Seams instance;
    return instance;
}

ScopedSeams::ScopedSeams()
{
    // The counters restart at zero here, so no core of an earlier test may still be alive: its
    // destructor would take coresAlive to -1.
    seams() = Seams();
    Ostra::installPluginInstanceFactory(makeFakeCore);
    Ostra::installPluginInfoList(fillInfoList);
}

ScopedSeams::~ScopedSeams()
{
    Ostra::installPluginInstanceFactory(nullptr);
    Ostra::installPluginInfoList(nullptr);
}

vst3::tresult MemoryStream::read(void* buffer, int32_t bytes, int32_t* bytesRead)
{
    // Seeking past the end is allowed, so the position is clamped before the subtraction, which
    // would otherwise wrap. With 10 bytes and position 8, a request for 4 copies 2 and still
    // returns kResultOk; only bytesRead shows the short read.
    const size_t available = data.size() - std::min(readPosition, data.size());
    const size_t taken = std::min(available, static_cast<size_t>(std::max(bytes, 0)));
    if (taken)
        std::memcpy(buffer, data.data() + readPosition, taken);
    readPosition += taken;
    if (bytesRead)
        *bytesRead = static_cast<int32_t>(taken);
    return vst3::kResultOk;
}

vst3::tresult MemoryStream::seek(int64_t position, int32_t mode, int64_t* result)
{
    const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? int64_t(readPosition) : int64_t(data.size());
    if (mode < kIBSeekSet || mode > kIBSeekEnd || base + position < 0)
        return vst3::kInvalidArgument;
    readPosition = size_t(base + position);
    if (result)
        *result = int64_t(readPosition);
    return vst3::kResultOk;
}

vst3::tresult MemoryStream::tell(int64_t* position)
{
    if (!position)
        return vst3::kInvalidArgument;
    *position = int64_t(readPosition);
    return vst3::kResultOk;
}

vst3::tresult MemoryStream::write(const void* buffer, int32_t bytes, int32_t* bytesWritten)
{
    // The limit caps the total size of data, not one call: with limit 10 and 8 bytes held, a write
    // of 5 stores 2 and still returns kResultOk.
    const size_t room = writeLimit - std::min(writeLimit, data.size());
    const size_t given = std::min(room, static_cast<size_t>(std::max(bytes, 0)));
    const auto* first = static_cast<const uint8_t*>(buffer);
    data.insert(data.end(), first, first + given);
    if (bytesWritten)
        *bytesWritten = static_cast<int32_t>(given);
    return vst3::kResultOk;
}

vst3::tresult ParamValueQueue::getPoint(int32_t index, int32_t& offset, double& value)
{
    if (index < 0 || index >= getPointCount())
        return vst3::kResultFalse;
    offset = points[size_t(index)].offset;
    value = points[size_t(index)].value;
    return vst3::kResultOk;
}

vst3::tresult EventList::getEvent(int32_t index, vst3::Event& event)
{
    // The unreadable event still counts in getEventCount, so a caller meets a failure in the
    // middle of the list. The default of -1 matches no valid index.
    if (index < 0 || index >= getEventCount() || index == unreadableIndex)
        return vst3::kResultFalse;
    event = events[size_t(index)];
    return vst3::kResultOk;
}

vst3::Event noteOn(int32_t offset, int16_t channel, int16_t pitch, float velocity)
{
    vst3::Event event{};
    event.sampleOffset = offset;
    event.type = vst3::Event::kNoteOnEvent;
    event.noteOn = {channel, pitch, 0.0f, velocity, 0, -1};
    return event;
}

vst3::Event noteOff(int32_t offset, int16_t channel, int16_t pitch)
{
    vst3::Event event{};
    event.sampleOffset = offset;
    event.type = vst3::Event::kNoteOffEvent;
    event.noteOff = {channel, pitch, 0.3f, -1, 0.0f};
    return event;
}

HostBuffers::HostBuffers(const std::vector<int32_t>& channelsPerBus, int32_t frames, float marker)
{
    for (int32_t channels : channelsPerBus)
        samples.emplace_back(size_t(channels), std::vector<float>(size_t(std::max(frames, 0)), marker));
    for (auto& bus : samples) {
        pointers.emplace_back();
        for (auto& channel : bus)
            pointers.back().push_back(channel.data());
    }
    // Runs once the pointer lists are complete, because a later push_back could move the array a
    // record points to. A bus without channels gets null.
    for (size_t bus = 0; bus < samples.size(); ++bus) {
        vst3::AudioBusBuffers record;
        record.numChannels = static_cast<int32_t>(samples[bus].size());
        record.channelBuffers32 = pointers[bus].empty() ? nullptr : pointers[bus].data();
        records.push_back(record);
    }
}

std::string utf8(const vst3::TChar* text)
{
    // 128 UTF-16 units take at most 384 bytes in UTF-8, so a full String128 fits with its
    // terminator.
    char buffer[512];
    vst3::copyToUtf8(text, buffer, sizeof buffer);
    return buffer;
}

}  // namespace vst3test
