#include "source/engine/CQuorvel.h"

#include <cstring>

#include "source/engine/CModuleDispatcher.h"

namespace {

const char* const kOutputPairNames[CQuorvel::kNumOutputPairs] = {
    "Qrvl Master", "Qrvl AUX1", "Qrvl AUX2",  "Qrvl AUX3", "Qrvl AUX4",  "Qrvl BD",
    "Qrvl RIM",    "Qrvl SN",   "Qrvl CLP",   "Qrvl SN2",  "Qrvl PRC1",  "Qrvl CLHH1",
    "Qrvl PRC2",   "Qrvl CLHH2", "Qrvl Ride", "Qrvl OPHH", "Qrvl CRSH",
};

// Until the preset writer lands the core's state is an opaque blob; hosts refuse an empty
// chunk, so a fresh instance starts from this fixed one.
const uint8_t kDefaultStateBlob[] = {'Q', 'r', 'v', 'l', 'S', 't', 'a', 't', 'e', 1, 0, 0, 0};

}  // namespace

CQuorvel::LockPair::LockPair()
{
    Core::Threads::create_lock(processing);
    Core::Threads::create_lock(oscillatorParameter);
    Core::Threads::create_lock(core);
}

CQuorvel::LockPair::~LockPair()
{
    Core::Threads::destroy_lock(core);
    Core::Threads::destroy_lock(oscillatorParameter);
    Core::Threads::destroy_lock(processing);
}

CQuorvel::CQuorvel(Ostra::OstraCallback* callback)
    : presetHolder_(this),
      undoManager_(this, kUndoSteps),
      callback_(callback),
      editor_(std::make_unique<Merra::CMerrabelEditor>(kEditorWidth, kEditorHeight)),
      stateBlob_(std::begin(kDefaultStateBlob), std::end(kDefaultStateBlob))
{
    dispatcher_ = std::make_unique<CModuleDispatcher>(this);
    presetHolder_.setVoiceLimit(64);
}

CQuorvel::~CQuorvel()
{
    // Undo steps belong to engine objects: they go first.
    undoManager_.clear();
    dispatcher_.reset();
}

CModuleKeeper* CQuorvel::getModuleKeeper() { return dispatcher_ ? dispatcher_->getModuleKeeper() : nullptr; }

void CQuorvel::process(Ostra::IProcessContext* context)
{
    if (!context)
        return;
    float** outputs = context->getOutputs();
    const int32_t channels = context->getNumOutputPairs() * 2;
    const int32_t frames = context->getNumFrames();
    if (!outputs || frames <= 0)
        return;
    for (int32_t channel = 0; channel < channels; ++channel)
        if (outputs[channel])
            std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(frames));
}

void CQuorvel::parameterChanged(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    if (parameter->hostIndex >= 0 && callback_)
        callback_->automate(parameter->hostIndex, static_cast<float>(parameter->getNormalized()));
}

int32_t CQuorvel::getChunk(void** data)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    handedOutBlob_ = stateBlob_;
    *data = handedOutBlob_.data();
    return static_cast<int32_t>(handedOutBlob_.size());
}

void CQuorvel::setChunk(const void* data, int32_t size)
{
    if (!data || size <= 0)
        return;
    beginSetChunk();
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        const auto* bytes = static_cast<const uint8_t*>(data);
        stateBlob_.assign(bytes, bytes + size);
    }
    endSetChunk();
}

void CQuorvel::beginSetChunk() { editor_->notify("Notify:BeginSetPreset"); }

void CQuorvel::endSetChunk()
{
    editor_->notify("Notify:EndSetPreset");
    for (int32_t i = 0; i < getNumParameters(); ++i) {
        Ostra::IPluginParameter* parameter = getParameter(i);
        if (parameter && parameter->hostIndex >= 0 && callback_)
            callback_->automate(parameter->hostIndex, static_cast<float>(parameter->getNormalized()));
    }
}

void CQuorvel::processMidi(Ostra::MidiList& events)
{
    for (Ostra::MidiRecord& record : events) {
        Ostra::MidiRecord* position = &record;
        Ostra::decodeMidiEvent(&position);
    }
}

bool CQuorvel::getOutputName(int32_t channel, Core::IString* name)
{
    const int32_t pair = channel / 2;
    if (pair < 0 || pair >= kNumOutputPairs || !name)
        return false;
    name->set(kOutputPairNames[pair]);
    return true;
}
