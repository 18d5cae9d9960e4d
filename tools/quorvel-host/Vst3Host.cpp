/*
 * Loads a VST3 module, or takes a factory from the same process, brings up its component,
 * controller and processor, and runs audio through them in blocks. load() and loadFactory() both
 * end in createInstance(), which also fills description_; start() sets up the buses from that
 * description, and processBlock() hands over queued parameter changes and the MIDI translated for
 * VST3. setTransport() fills the context that the following blocks pass on. The interface pointers
 * are counted references held by this object, and unload() gives them back before the module goes.
 */
#include "tools/quorvel-host/Vst3Host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/vst3/IBStream.h"

namespace quorvelhost {

namespace {

namespace fs = std::filesystem;

// The category by which a VST3 factory marks its processor classes; createInstance() compares the
// whole text.
constexpr const char* kAudioModuleClass = "Audio Module Class";
// Says that a note carries no id of its own, which leaves channel and pitch to match a note-off
// with its note-on.
constexpr int32_t kNoNoteId = -1;

// A field filled to its last character may lack a terminator, so the length is bounded by the
// array size.
template <size_t N>
std::string fieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Ends at a zero or at the capacity, whichever comes first. U+00E9 takes the two-byte branch and
// becomes C3 A9; U+20AC takes the three-byte branch and becomes E2 82 AC.
std::string utf8Of(const vst3::TChar* text, size_t capacity)
{
    std::string result;
    for (size_t i = 0; i < capacity && text[i]; ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else if (c < 0x800) {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Surrogate halves come out as they are; names of ours are in the first plane.
            result += static_cast<char>(0xE0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

std::string hexOf(const char* id)
{
    std::string text;
    char digits[3];
    for (int i = 0; i < 16; ++i) {
        // The step through uint8_t keeps a negative char from widening: byte 0xA5 gives A5, not
        // FFFFFFA5. The buffer has room for two digits and the terminator.
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(static_cast<uint8_t>(id[i])));
        text += digits;
    }
    return text;
}

// A successful queryInterface() adds a reference, so whoever receives a non-null pointer has to
// release it. A null object and a refused interface both give nullptr.
template <class Interface>
Interface* ask(vst3::FUnknown* object)
{
    void* answer = nullptr;
    if (!object || object->queryInterface(Interface::iid.toTUID(), &answer) != vst3::kResultOk || !answer)
        return nullptr;
    return static_cast<Interface*>(answer);
}

// A bundle's module: Contents/x86_64-linux/ and the bundle's name with ".so".
std::string moduleOfBundle(const fs::path& bundle)
{
    // For quorvel.vst3 this is quorvel.vst3/Contents/x86_64-linux/quorvel.so.
    return (bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so")).string();
}

}  // namespace

Vst3Host::Vst3Host() = default;

Vst3Host::~Vst3Host() { unload(); }

// Returns false so that callers can record the reason and leave in one statement.
bool Vst3Host::fail(const std::string& message)
{
    error_ = message;
    return false;
}

bool Vst3Host::load(const std::string& path)
{
    unload();
    std::error_code code;
    modulePath_ = fs::is_directory(path, code) ? moduleOfBundle(path) : path;
    if (!fs::is_regular_file(modulePath_, code))
        return fail("no VST3 module at '" + modulePath_ + "'");
    if (!module_.load(modulePath_))
        return fail(module_.getError());

    using ModuleEntry = bool (*)(void*);
    using GetFactory = vst3::IPluginFactory* (*)();
    auto* entry = reinterpret_cast<ModuleEntry>(module_.findSymbol("ModuleEntry"));
    moduleExit_ = reinterpret_cast<bool (*)()>(module_.findSymbol("ModuleExit"));
    auto* getFactory = reinterpret_cast<GetFactory>(module_.findSymbol("GetPluginFactory"));
    if (!entry || !moduleExit_)
        return fail("the module exports no ModuleEntry and ModuleExit, which Linux hosts call");
    if (!getFactory)
        return fail("the module exports no GetPluginFactory");
    if (!entry(module_.nativeHandle())) {
        // unload() calls ModuleExit through this pointer; clearing it keeps a failed entry from
        // being followed by an exit.
        moduleExit_ = nullptr;
        return fail("the module's ModuleEntry failed");
    }
    vst3::IPluginFactory* factory = getFactory();
    if (!factory)
        return fail("GetPluginFactory gave no factory");
    const bool made = createInstance(factory);
    // The reference that getFactory() gave is returned whether or not an instance was made; the
    // component and controller are counted on their own.
    factory->release();
    return made;
}

// The factory's reference stays with the caller, so unlike load() this does not release it.
bool Vst3Host::loadFactory(vst3::IPluginFactory* factory)
{
    unload();
    if (!factory)
        return fail("no factory");
    modulePath_ = "(in-process)";
    return createInstance(factory);
}

bool Vst3Host::createInstance(vst3::IPluginFactory* factory)
{
    int32_t classIndex = -1;
    vst3::PClassInfo info{};
    // The first matching class wins. The loop ends as soon as classIndex is set, so info still
    // holds that class when its id is used below.
    for (int32_t i = 0; i < factory->countClasses() && classIndex < 0; ++i)
        if (factory->getClassInfo(i, &info) == vst3::kResultOk && fieldText(info.category) == kAudioModuleClass)
            classIndex = i;
    if (classIndex < 0)
        return fail("the factory has no class of the category \"Audio Module Class\"");

    void* object = nullptr;
    if (factory->createInstance(info.cid, vst3::IComponent::iid.toTUID(), &object) != vst3::kResultOk || !object)
        return fail("the factory made no component of its class");
    component_ = static_cast<vst3::IComponent*>(object);
    if (component_->initialize(&application_) != vst3::kResultOk)
        return fail("the component did not initialise");

    // A single-component plug-in answers the controller itself; otherwise it names its class.
    controller_ = ask<vst3::IEditController>(component_);
    if (!controller_) {
        vst3::TUID controllerId = {};
        object = nullptr;
        if (component_->getControllerClassId(controllerId) == vst3::kResultOk &&
            factory->createInstance(controllerId, vst3::IEditController::iid.toTUID(), &object) == vst3::kResultOk &&
            object) {
            controller_ = static_cast<vst3::IEditController*>(object);
            // Decides who ends the controller in unload(): a separate one gets its own
            // terminate(), while one that is the component itself ends with the component's.
            separateController_ = true;
            if (controller_->initialize(&application_) != vst3::kResultOk)
                return fail("the edit controller did not initialise");
        }
    }
    processor_ = ask<vst3::IAudioProcessor>(component_);
    if (!processor_)
        return fail("the component has no audio processor");
    // A plug-in without a controller is still accepted; it can process, but the parameter calls
    // then answer 0 or kNoParameter.
    if (controller_) {
        controller_->setComponentHandler(&handler_);
        midiMapping_ = ask<vst3::IMidiMapping>(controller_);
        // The controller learns the component's state, as after every load.
        Vst3MemoryStream state;
        if (component_->getState(&state) == vst3::kResultOk) {
            // Writing the state leaves the stream at its end, so without the rewind the controller
            // would find nothing to read.
            state.seek(0, vst3::IBStream::kIBSeekSet, nullptr);
            controller_->setComponentState(&state);
        }
    }
    describe(factory, classIndex);
    return true;
}

// Goes from the oldest factory interface to the newest, so a later answer replaces an earlier one:
// the Unicode name wins over the plain one. Needs component_ to be set, and counts no parameters
// without a controller_.
void Vst3Host::describe(vst3::IPluginFactory* factory, int32_t classIndex)
{
    Description& d = description_;
    vst3::PFactoryInfo factoryInfo{};
    if (factory->getFactoryInfo(&factoryInfo) == vst3::kResultOk)
        d.factoryVendor = fieldText(factoryInfo.vendor);
    vst3::PClassInfo info{};
    factory->getClassInfo(classIndex, &info);
    d.name = fieldText(info.name);
    d.category = fieldText(info.category);
    d.classId = hexOf(info.cid);
    if (auto* second = ask<vst3::IPluginFactory2>(factory)) {
        vst3::PClassInfo2 more{};
        if (second->getClassInfo2(classIndex, &more) == vst3::kResultOk) {
            d.subCategories = fieldText(more.subCategories);
            d.vendor = fieldText(more.vendor);
            d.version = fieldText(more.version);
            d.sdkVersion = fieldText(more.sdkVersion);
        }
        second->release();
    }
    if (auto* third = ask<vst3::IPluginFactory3>(factory)) {
        vst3::PClassInfoW wide{};
        if (third->getClassInfoUnicode(classIndex, &wide) == vst3::kResultOk)
            d.name = utf8Of(wide.name, 64);
        third->release();
    }
    d.parameterCount = controller_ ? controller_->getParameterCount() : 0;
    d.audioInputs = component_->getBusCount(vst3::kAudio, vst3::kInput);
    d.eventInputs = component_->getBusCount(vst3::kEvent, vst3::kInput);
    d.eventOutputs = component_->getBusCount(vst3::kEvent, vst3::kOutput);
    const int32_t outputs = component_->getBusCount(vst3::kAudio, vst3::kOutput);
    for (int32_t bus = 0; bus < outputs; ++bus) {
        vst3::BusInfo busInfo{};
        if (component_->getBusInfo(vst3::kAudio, vst3::kOutput, bus, busInfo) != vst3::kResultOk)
            continue;
        d.outputBusNames.push_back(utf8Of(busInfo.name, 128));
        // A negative count is held at 0 because sizeBuffers() adds these numbers up into a vector
        // size.
        d.outputBusChannels.push_back(std::max(busInfo.channelCount, 0));
    }
}

// The order matters: processing stops first, the controller lets go of handler_, the interfaces
// are released, and the component is terminated before its reference is given back. ModuleExit and
// the unloading of the module come after that, since the objects' code lives in the module. Each
// pointer is tested and then cleared, so a second call finds none left to release.
void Vst3Host::unload()
{
    stop();
    if (controller_) {
        controller_->setComponentHandler(nullptr);
        if (separateController_)
            controller_->terminate();
        controller_->release();
    }
    controller_ = nullptr;
    separateController_ = false;
    if (midiMapping_)
        midiMapping_->release();
    midiMapping_ = nullptr;
    if (processor_)
        processor_->release();
    processor_ = nullptr;
    if (component_) {
        component_->terminate();
        component_->release();
    }
    component_ = nullptr;
    if (moduleExit_)
        moduleExit_();
    moduleExit_ = nullptr;
    module_.unload();
    description_ = Description{};
}

bool Vst3Host::start(double sampleRate, int32_t blockSize)
{
    if (!processor_)
        return fail("no plug-in is loaded");
    // VST3 takes a new set-up only while the component is inactive, so calling start() again first
    // stops what is running.
    stop();
    setup_ = {vst3::kRealtime, vst3::kSample32, blockSize, sampleRate};
    if (processor_->canProcessSampleSize(vst3::kSample32) != vst3::kResultTrue)
        return fail("the processor cannot process 32-bit samples");
    if (processor_->setupProcessing(setup_) != vst3::kResultOk)
        return fail("the processor refused the set-up");
    // Buses are switched on while the component is still inactive, before setActive(true) below.
    for (int32_t bus = 0; bus < static_cast<int32_t>(description_.outputBusChannels.size()); ++bus)
        component_->activateBus(vst3::kAudio, vst3::kOutput, bus, true);
    for (int32_t bus = 0; bus < description_.eventInputs; ++bus)
        component_->activateBus(vst3::kEvent, vst3::kInput, bus, true);
    sizeBuffers(blockSize);
    if (component_->setActive(true) != vst3::kResultOk)
        return fail("the component did not activate");
    active_ = true;
    // A processor may leave this unimplemented; it processes all the same.
    processor_->setProcessing(true);
    processing_ = true;
    return true;
}

// Undoes start() in reverse order, processing before activation. The two flags make it skip
// whatever was not reached, so it also fits after a failed start() and when called twice.
void Vst3Host::stop()
{
    if (processing_ && processor_)
        processor_->setProcessing(false);
    processing_ = false;
    if (active_ && component_)
        component_->setActive(false);
    active_ = false;
}

// One buffer per output channel, with each bus given a window into a flat list of pointers. The
// capacity only grows: after 512 frames a block of 276 keeps the buffers, while one of 1024 has
// them built anew.
void Vst3Host::sizeBuffers(int32_t frames)
{
    if (frames <= bufferFrames_ && !outputBuses_.empty())
        return;
    bufferFrames_ = std::max(frames, bufferFrames_);
    int32_t channels = 0;
    for (int32_t count : description_.outputBusChannels)
        channels += count;
    outputBuffers_.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(bufferFrames_)));
    // The pointers are collected again because the assign above may have moved the samples; old
    // ones would dangle.
    outputPointers_.clear();
    for (std::vector<float>& buffer : outputBuffers_)
        outputPointers_.push_back(buffer.data());
    outputBuses_.assign(description_.outputBusChannels.size(), vst3::AudioBusBuffers{});
    size_t first = 0;
    for (size_t bus = 0; bus < outputBuses_.size(); ++bus) {
        outputBuses_[bus].numChannels = description_.outputBusChannels[bus];
        // With buses of 2, 1 and 2 channels, first is 0, 2 and 3.
        outputBuses_[bus].channelBuffers32 = outputPointers_.data() + first;
        first += static_cast<size_t>(description_.outputBusChannels[bus]);
    }
    // Input buses get silence: the instrument has none, an effect hears nothing.
    inputBuffers_.assign(static_cast<size_t>(2 * description_.audioInputs),
                         std::vector<float>(static_cast<size_t>(bufferFrames_), 0.0f));
    inputPointers_.clear();
    for (std::vector<float>& buffer : inputBuffers_)
        inputPointers_.push_back(buffer.data());
    inputBuses_.assign(static_cast<size_t>(description_.audioInputs), vst3::AudioBusBuffers{});
    for (size_t bus = 0; bus < inputBuses_.size(); ++bus) {
        inputBuses_[bus].numChannels = 2;
        // Every input bus is treated as stereo, so bus 1 begins at the third pointer.
        inputBuses_[bus].channelBuffers32 = inputPointers_.data() + 2 * bus;
    }
}

void Vst3Host::setTransport(const TransportState& transport)
{
    // Starting from an empty context drops the last block's flags, so kPlaying does not linger
    // once the transport stops. The sample rate comes from the set-up that start() stored.
    context_ = vst3::ProcessContext{};
    context_.state = vst3::ProcessContext::kTempoValid | vst3::ProcessContext::kProjectTimeMusicValid |
                     vst3::ProcessContext::kBarPositionValid | vst3::ProcessContext::kTimeSigValid |
                     (transport.playing ? vst3::ProcessContext::kPlaying : 0u);
    context_.sampleRate = setup_.sampleRate;
    context_.projectTimeSamples = static_cast<int64_t>(transport.samplePosition);
    context_.continousTimeSamples = context_.projectTimeSamples;
    context_.projectTimeMusic = transport.ppqPosition;
    context_.barPositionMusic = transport.barStartPosition;
    context_.tempo = transport.tempo;
    context_.timeSigNumerator = transport.timeSignatureNumerator;
    context_.timeSigDenominator = transport.timeSignatureDenominator;
}

// Notes and key pressure become VST3 events. Controllers, channel pressure and pitch bend have no
// input event of that kind, so they become parameter points by way of the plug-in's own MIDI
// mapping.
void Vst3Host::translate(const BlockMidiEvent& midi)
{
    const uint8_t status = midi.bytes[0] & 0xF0;
    const auto channel = static_cast<int16_t>(midi.bytes[0] & 0x0F);
    const auto data1 = static_cast<int16_t>(midi.bytes[1] & 0x7F);
    const uint8_t data2 = midi.bytes[2] & 0x7F;
    vst3::Event event{};
    event.busIndex = 0;
    event.sampleOffset = midi.deltaFrames;
    event.flags = vst3::Event::kIsLive;
    // A note-on with velocity 0 means note-off in MIDI, so it falls through to the next branch.
    // Velocities scale to 0..1: 100 becomes about 0.787.
    if (status == 0x90 && data2 > 0) {
        event.type = vst3::Event::kNoteOnEvent;
        event.noteOn = {channel, data1, 0.0f, data2 / 127.0f, 0, kNoNoteId};
    } else if (status == 0x80 || status == 0x90) {
        event.type = vst3::Event::kNoteOffEvent;
        event.noteOff = {channel, data1, data2 / 127.0f, kNoNoteId, 0.0f};
    } else if (status == 0xA0) {
        event.type = vst3::Event::kPolyPressureEvent;
        event.polyPressure = {channel, data1, data2 / 127.0f, kNoNoteId};
    } else {
        int16_t controller = -1;
        double value = 0.0;
        if (status == 0xB0) {
            controller = data1;
            value = data2 / 127.0;
        } else if (status == 0xD0) {
            controller = vst3::kAfterTouch;
            value = data1 / 127.0;
        } else if (status == 0xE0) {
            controller = vst3::kPitchBend;
            // The first data byte holds the low seven bits. The centre, bytes 0 and 64, gives 8192
            // / 16383, just above 0.5, and 127 with 127 gives 1.0.
            value = ((data2 << 7) | data1) / 16383.0;
        }
        vst3::ParamID id = 0;
        // Program changes and controllers the plug-in does not map do not reach it.
        if (controller < 0 || !midiMapping_ ||
            midiMapping_->getMidiControllerAssignment(0, channel, controller, id) != vst3::kResultOk)
            return;
        int32_t index = 0;
        if (vst3::IParamValueQueue* queue = inputChanges_.addParameterData(id, index))
            queue->addPoint(midi.deltaFrames, value, index);
        return;
    }
    inputEvents_.events.push_back(event);
}

void Vst3Host::processBlock(const std::vector<BlockMidiEvent>& events, int32_t frames)
{
    if (!processor_)
        return;
    sizeBuffers(frames);
    inputEvents_.events.clear();
    inputChanges_.clear();
    outputChanges_.clear();
    // Queued changes go in at offset 0 and ahead of the block's MIDI, so they hold from its first
    // sample. Emptying the queue afterwards delivers each of them once.
    for (const PendingChange& change : pendingChanges_) {
        int32_t index = 0;
        if (vst3::IParamValueQueue* queue = inputChanges_.addParameterData(change.id, index))
            queue->addPoint(0, change.value, index);
    }
    pendingChanges_.clear();
    for (const BlockMidiEvent& event : events)
        translate(event);

    vst3::ProcessData data;
    data.processMode = setup_.processMode;
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = frames;
    data.numInputs = static_cast<int32_t>(inputBuses_.size());
    data.numOutputs = static_cast<int32_t>(outputBuses_.size());
    // An empty vector's data() may still be non-null, so a plug-in without buses is given an
    // explicit null.
    data.inputs = inputBuses_.empty() ? nullptr : inputBuses_.data();
    data.outputs = outputBuses_.empty() ? nullptr : outputBuses_.data();
    data.inputParameterChanges = &inputChanges_;
    data.outputParameterChanges = &outputChanges_;
    data.inputEvents = &inputEvents_;
    data.outputEvents = &outputEvents_;
    data.processContext = &context_;
    processor_->process(data);
}

bool Vst3Host::saveState(std::vector<uint8_t>& state)
{
    if (!component_)
        return fail("no plug-in is loaded");
    Vst3MemoryStream stream;
    if (component_->getState(&stream) != vst3::kResultOk)
        return fail("the component gave no state");
    // Reached only after success, so a failed call leaves the caller's vector as it was.
    state = std::move(stream.bytes);
    return true;
}

// The component comes first and may refuse; only then does the controller get the same bytes, read
// from the start again, so that its parameter values follow the loaded state.
bool Vst3Host::loadState(const std::vector<uint8_t>& state)
{
    if (!component_)
        return fail("no plug-in is loaded");
    Vst3MemoryStream stream;
    stream.bytes = state;
    if (component_->setState(&stream) != vst3::kResultOk)
        return fail("the component refused the state");
    if (controller_) {
        stream.seek(0, vst3::IBStream::kIBSeekSet, nullptr);
        controller_->setComponentState(&stream);
    }
    return true;
}

int32_t Vst3Host::parameterCount() const { return controller_ ? controller_->getParameterCount() : 0; }

// An index the controller rejects and a missing controller both give kNoParameter, which callers
// have to test for.
vst3::ParamID Vst3Host::parameterId(int32_t index) const
{
    vst3::ParameterInfo info{};
    if (!controller_ || controller_->getParameterInfo(index, info) != vst3::kResultOk)
        return kNoParameter;
    return info.id;
}

// Only queues the change: the processor sees it at the start of the next processBlock(), and
// several changes keep the order in which they were made.
void Vst3Host::setParameter(vst3::ParamID id, double normalized) { pendingChanges_.push_back({id, normalized}); }

double Vst3Host::getParameter(vst3::ParamID id) const
{
    return controller_ ? controller_->getParamNormalized(id) : 0.0;
}

// The scaling belongs to the controller; without one the answer is 0.0, which looks the same as a
// real zero.
double Vst3Host::toPlain(vst3::ParamID id, double normalized) const
{
    return controller_ ? controller_->normalizedParamToPlain(id, normalized) : 0.0;
}

uint32_t Vst3Host::latencySamples() const { return processor_ ? processor_->getLatencySamples() : 0; }

// Adds up the counts of the host objects that are handed to the plug-in as members of this class.
// The memory streams are left out, as they live only for one call.
uint32_t Vst3Host::hostReferences() const
{
    return application_.references() + handler_.references() + inputEvents_.references() +
           outputEvents_.references() + inputChanges_.references() + outputChanges_.references();
}

// "editor" is the view name VST3 defines for a plug-in's main window. The caller owns the returned
// view and has to release it; without a controller there is none.
vst3::IPlugView* Vst3Host::createEditorView()
{
    return controller_ ? controller_->createView("editor") : nullptr;
}

}  // namespace quorvelhost
