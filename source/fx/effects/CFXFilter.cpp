#include "source/fx/effects/CFXFilter.h"

#include <cstring>

#include "CORE/VectorOps.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 1 share of the range, 13 a list value.
const Ostra::EffectParameterRow kRows[CFXFilter::kNumParameters] = {
    {"FilterCutoff", "FilterCutoff", "FilterCutoff", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 0},
    {"FilterReso", "FilterReso", "FilterReso", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 1},
    {"FilterResoMode", "FilterResoMode", "FilterResoMode", 0.0f, 11.0f, 1.0f, 1.0f, false, 0.0f, 13, 2},
    {"FilterAdditional", "FilterDriveCombBand", "FilterDriveCombBand", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 3},
    {"FilterAddMode", "FilterAddMode", "FilterAddMode", 0.0f, 2.0f, 0.0f, 0.0f, false, 0.0f, 13, 4},
    {"FilterType", "FilterType", "FilterType", 0.0f, 47.0f, 0.0f, 0.0f, false, 0.0f, 13, 5},
    {"FilterKeytrack", "FilterKeyTrack", "FilterKeyTrack", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 6},
};

// The filter value and parameter kind each parameter drives; -1 for none.
constexpr int32_t kTargets[CFXFilter::kNumParameters] = {
    CMasterFilter::kCutoff,  CMasterFilter::kResonance, CMasterFilter::kResoMode, CMasterFilter::kAdditional,
    -1,                      CMasterFilter::kType,      CMasterFilter::kKeytrack,
};

// Filter value 6, the master filter's post gain, sits at its middle: 0 dB.
constexpr float kUnityGainValue = 0.5f;
constexpr int32_t kTailFrames = 4096;

constexpr const char* kAdditionalModeEntry = "postprocess";
constexpr const char* kTriggerTypeEntry = "trigger_module_type";
constexpr const char* kTriggerFlagEntry = "trigger_index_flag";

void putInt(Core::CDataStore& store, const char* key, int32_t value) { store.set_data(key, &value, sizeof value); }

// A 4-byte entry, else the fallback.
int32_t readInt(Core::CDataStore& store, const char* key, int32_t fallback)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    if (!data || size != sizeof(int32_t))
        return fallback;
    int32_t value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

}  // namespace

CFXFilter::CFXFilter()
{
    filter_ = new CMasterFilter(values_);
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    filter_->updateFilter();
    setTempo(120.0f);
    loadInitialPreset();
    values_[CMasterFilter::kGain] = kUnityGainValue;
}

CFXFilter::~CFXFilter()
{
    delete filter_;
}

void CFXFilter::setSampleRate(float /*rate*/) { tailLength_ = kTailFrames; }

void CFXFilter::reset() { filter_->updateFilter(); }

void CFXFilter::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    if (kTargets[id] < 0)
        return;
    const int32_t kind = kTargets[id];
    const float v = property->getValue();
    values_[kind] = id == kType ? v / float(kNumFilterTypeSteps) : v;
    // The filter applies the pair itself, on top of the value.
    filter_->setTargetModulation(kind, modulation_[id][0], modulation_[id][1]);
    filter_->applyParameter(kind);
    if (id == kType)
        filter_->updateFilter();
}

void CFXFilter::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (transport && transport->tempo != tempo_)
        setTempo(transport->tempo);
    if (bypass_ || frames <= 0)
        return;
    Core::vec_copy(inputs[0], outputs[0], frames);
    Core::vec_copy(inputs[1], outputs[1], frames);
    filter_->process(outputs, frames);
}

void CFXFilter::onMidiEvent(const Ostra::MidiRecord* record)
{
    if (!record || (record->bytes[0] & 0xF0) != Ostra::MidiRecord::kNoteOn)
        return;
    if (triggerType_ >= 0 && triggerFlag_ >= 0 && !isNoteFromSource(triggerType_, uint64_t(uint32_t(triggerFlag_))))
        return;
    filter_->setKeyNote(record->bytes[1]);
}

void CFXFilter::setAdditionalMode(int32_t mode) { filter_->setPostMode(mode); }

int32_t CFXFilter::getAdditionalMode() const { return filter_->getPostMode(); }

void CFXFilter::setTriggerSource(int32_t type, int32_t indexFlag)
{
    triggerType_ = type;
    triggerFlag_ = indexFlag;
}

void CFXFilter::getTriggerSource(int32_t* type, int32_t* indexFlag) const
{
    if (type)
        *type = triggerType_;
    if (indexFlag)
        *indexFlag = triggerFlag_;
}

int32_t CFXFilter::getChunk(void** data, int32_t* size)
{
    Core::CDataStore& store = state_.beginSave(*this);
    putInt(store, kAdditionalModeEntry, getAdditionalMode());
    putInt(store, kTriggerTypeEntry, triggerType_);
    putInt(store, kTriggerFlagEntry, triggerFlag_);
    return state_.finishSave(data, size);
}

void CFXFilter::setChunk(const void* data, int32_t size)
{
    const int32_t length = data ? (size > 0 ? size : 0) : 0;
    if (length >= kBareChunkMinimum && std::memcmp(data, "ppCh", 4) == 0) {
        CInsertFX::setChunk(data, length);
        setAdditionalMode(0);
        return;
    }
    state_.load(*this, data, length, false);
    Core::CDataStore& store = state_.store();
    const int32_t mode = readInt(store, kAdditionalModeEntry, 0);
    triggerType_ = readInt(store, kTriggerTypeEntry, -1);
    triggerFlag_ = readInt(store, kTriggerFlagEntry, -1);
    setAdditionalMode(mode);
}
