/*
 * Shared building blocks for insert effects: attaching a listener to parameter rows, scaling a
 * parameter's travel, counting silent output and saving or loading state. The two state classes
 * each wrap the property manager's chunk as one entry of a store they keep as a member. Their
 * begin and finish halves let a caller work on the returned store in between, while save and load
 * run the whole sequence.
 */
#include "source/fx/EffectSkeleton.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "source/fx/CInsertFX.h"
#include "source/fx/IFXEditor.h"

namespace EffectSkeleton {

// A row for which the manager has no property leaves a null entry in properties, which leaveRows
// skips. The array, if given, needs room for count entries.
void registerRows(Ostra::CPropertyManager& manager, const Ostra::EffectParameterRow* rows, int32_t count,
                  Ostra::ParameterChangeListener* listener, Ostra::ParameterProperty** properties)
{
    for (int32_t i = 0; i < count; ++i) {
        Ostra::ParameterProperty* property = manager.getProperty(rows[i]);
        if (properties)
            properties[i] = property;
        if (property)
            property->addListener(listener, true);
    }
}

void leaveRows(Ostra::ParameterProperty* const* properties, int32_t count, Ostra::ParameterChangeListener* listener)
{
    for (int32_t i = 0; i < count; ++i)
        if (properties[i])
            properties[i]->removeListener(listener);
}

// Moves the normalized position by the offset, then scales it by the depth: a positive depth goes
// toward 1, a negative one toward 0. From 0.4, a depth of 0.5 gives 0.4 + 0.6 x 0.5 = 0.7, and
// -0.5 gives 0.4 - 0.2 = 0.2. A null pair counts as depth 0 and offset 0.
float travelScaledValue(Ostra::ParameterProperty* property, const float* pair, float* travel)
{
    const float depth = pair ? pair[0] : 0.0f;
    const float offset = pair ? pair[1] : 0.0f;
    if (depth == 0.0f && offset == 0.0f) {
        if (travel)
            *travel = std::clamp(property->getNormalizedValue(), 0.0f, 1.0f);
        // With nothing to apply, the plain value is returned directly, without a trip through the
        // normalized range.
        return property->getValue();
    }
    const float moved = std::clamp(property->getNormalizedValue() + offset, 0.0f, 1.0f);
    // Through the plain value and back, as the range-scaled path goes, so that both paths
    // agree where the depth is 0.
    float position = property->toNormalizedFloat(property->fromNormalizedFloat(moved));
    if (depth > 0.0f)
        position += (1.0f - position) * depth;
    else
        position += depth * position;
    // Needed for depths beyond -1..1, which would carry the position out of range.
    position = std::clamp(position, 0.0f, 1.0f);
    if (travel)
        *travel = position;
    return property->fromNormalizedFloat(position);
}

void applySendMode(Ostra::ParameterProperty* mix, Ostra::ParameterChangeListener* listener)
{
    if (!mix)
        return;
    mix->setAutomatable(false);
    // Called directly because the value itself has not changed, so the listener still gets to
    // react to the new mode.
    if (listener)
        listener->parameterChanged(mix);
}

void countSilentFrames(int32_t& counter, const float* const* outputs, int32_t frames)
{
    if (frames <= 0)
        return;
    const float* left = outputs[0];
    const float* right = outputs[1];
    // Only the frames after the last loud one count once a block has one.
    for (int32_t i = frames - 1; i >= 0; --i)
        if (std::fabs(left[i]) > kSilence || std::fabs(right[i]) > kSilence) {
            // Restarts the count from the last loud frame: in a block of 512 with the last one at
            // index 500, 11 frames are silent.
            counter = frames - 1 - i;
            return;
        }
    // A wholly silent block adds to the running count, which stops at INT32_MAX instead of
    // overflowing.
    counter = counter > INT32_MAX - frames ? INT32_MAX : counter + frames;
}

// ---------------------------------------------------------------------------------------------
// Settings-store state

CSettingStore& SettingsStoreState::beginSave(CInsertFX& effect)
{
    store_.clear();
    void* chunk = nullptr;
    const int32_t length = effect.getPropertyManager().getChunk(&chunk);
    if (chunk && length > 0)
        store_.addData(kPropertyRecord, chunk, length);
    return store_;
}

int32_t SettingsStoreState::finishSave(void** data, int32_t* size)
{
    void* block = nullptr;
    int32_t length = 0;
    store_.serialize(&block, &length);
    if (data)
        *data = block;
    if (size)
        *size = length;
    return length;
}

int32_t SettingsStoreState::save(CInsertFX& effect, void** data, int32_t* size)
{
    beginSave(effect);
    return finishSave(data, size);
}

CSettingStore& SettingsStoreState::beginLoad(CInsertFX& effect, const void* data, int32_t size,
                                             Ostra::CPropertyManager::IIDConverter* converter)
{
    store_.clear();
    store_.deserialize(data, data ? std::max(size, 0) : 0);
    Ostra::CPropertyManager& manager = effect.getPropertyManager();
    // Stays in force until finishLoad, so each beginLoad must be paired with it.
    manager.muteNotifications();
    // The reset must come before the chunk is applied, or it would wipe out the loaded values.
    if (!effect.isBusy())
        manager.resetAllToDefault();
    void* chunk = nullptr;
    int32_t length = 0;
    store_.findData(kPropertyRecord, &chunk, &length);
    if (chunk && length > 0) {
        // Serves only when the caller brings no converter; it lives just for this call.
        CInsertFX::CInserFXPPIDConverter fresh(&manager);
        manager.setChunk(chunk, length, converter ? converter : &fresh);
    }
    return store_;
}

void SettingsStoreState::finishLoad(CInsertFX& effect)
{
    effect.getPropertyManager().unmuteAndNotify();
    if (IFXEditor* editor = effect.getEditor())
        editor->setDirty(true);
}

void SettingsStoreState::load(CInsertFX& effect, const void* data, int32_t size)
{
    beginLoad(effect, data, size);
    finishLoad(effect);
}

// ---------------------------------------------------------------------------------------------
// Data-store state

DataStoreState::DataStoreState(const char* propertyEntry, bool packed)
    : propertyEntry_(propertyEntry),
      packed_(packed),
      store_(packed ? Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble : 0)
{
}

Core::CDataStore& DataStoreState::beginSave(CInsertFX& effect)
{
    store_.clear();
    store_.set_compress(packed_);
    store_.set_scramble(packed_);
    void* chunk = nullptr;
    const int32_t length = effect.getPropertyManager().getChunk(&chunk);
    if (chunk && length > 0)
        store_.set_data(propertyEntry_, chunk, uint32_t(length));
    return store_;
}

int32_t DataStoreState::finishSave(void** data, int32_t* size)
{
    void* form = nullptr;
    uint32_t length = 0;
    store_.save_to_memory(&form, &length);
    // A form too long for the signed result is reported as length 0 with null data, so callers
    // never see a negative size.
    const int32_t result = length > uint32_t(INT32_MAX) ? 0 : int32_t(length);
    if (data)
        *data = result > 0 ? form : nullptr;
    if (size)
        *size = result;
    return result;
}

int32_t DataStoreState::save(CInsertFX& effect, void** data, int32_t* size)
{
    beginSave(effect);
    return finishSave(data, size);
}

// Returns false when the data was a bare property chunk, so there are no further entries to read,
// and true when it went through the store, even if no property entry was found.
bool DataStoreState::load(CInsertFX& effect, const void* data, int32_t size, bool acceptBareChunk)
{
    const int32_t length = data ? std::max(size, 0) : 0;
    if (acceptBareChunk && length >= 4 && std::memcmp(data, "ppCh", 4) == 0) {
        // Drops entries of an earlier load, which could otherwise be read as part of this one.
        store_.clear();
        effect.CInsertFX::setChunk(data, length);
        return false;
    }
    store_.set_compress(packed_);
    store_.set_scramble(packed_);
    store_.load_from_memory(data, uint32_t(length));
    void* chunk = nullptr;
    uint32_t chunkLength = 0;
    store_.get_data(propertyEntry_, &chunk, &chunkLength);
    // The qualified call runs the base class's setChunk, whatever a derived effect declares under
    // that name.
    if (chunk && chunkLength > 0 && chunkLength <= uint32_t(INT32_MAX))
        effect.CInsertFX::setChunk(chunk, int32_t(chunkLength));
    return true;
}

}  // namespace EffectSkeleton
