#pragma once

// What the further insert effects share beside their base: registering a static parameter
// table, the travel-scaled value path, the mix rule of send mode, the silent-frame counter and
// the two wrapped state forms. The common value path is CInsertFX::modulatedValue and the bare
// state form is CInsertFX's own getChunk and setChunk.

#include <cstdint>

#include "CORE/CDataStore.h"
#include "CORE/CSettingStore.h"
#include "CORE/VectorOps.h"
#include "framework/CPropertyManager.h"
#include "framework/ParameterProperty.h"

class CInsertFX;

namespace EffectSkeleton {

// An output sample within +-this counts as silent.
constexpr float kSilence = 1e-10f;

// Gets (or makes) the property of every row in table order and adds the listener with
// immediate notification, so that it hears each row's initial value once; properties[i]
// (when given) becomes the property of rows[i] before its listener is added.
void registerRows(Ostra::CPropertyManager& manager, const Ostra::EffectParameterRow* rows, int32_t count,
                  Ostra::ParameterChangeListener* listener, Ostra::ParameterProperty** properties);

// The listener stops hearing each given property; null entries are skipped.
void leaveRows(Ostra::ParameterProperty* const* properties, int32_t count, Ostra::ParameterChangeListener* listener);

// The value path of a parameter whose modulation depth scales the control's travel instead of
// the range: the offset moves the normalised position, the depth pushes that position towards
// 1 (positive) or 0 (negative), and the curve maps the result. Returns the plain value and
// stores the scaled position (0..1) in *travel. Both pair members 0 give the property's value.
float travelScaledValue(Ostra::ParameterProperty* property, const float* pair, float* travel);

// In send mode the engine gets a fully wet mix, whatever the property holds.
inline float sendModeMix(bool sendMode, float mix) { return sendMode ? 1.0f : mix; }

// After the base's setSendMode: the mix is no longer offered for automation, and the
// listener applies it once under the new mode.
void applySendMode(Ostra::ParameterProperty* mix, Ostra::ParameterChangeListener* listener);

// The base's tail counter over one processed block: every frame adds one, a frame with either
// output sample outside +-kSilence sets it back to 0. Saturates instead of wrapping.
void countSilentFrames(int32_t& counter, const float* const* outputs, int32_t frames);

// An effect's block through its engine, which takes the block's sample position; without an
// engine (its allocation failed) the signal passes unchanged.
template <typename Engine>
void processThroughEngine(Engine* engine, float** inputs, float** outputs, int32_t frames, double samplePosition)
{
    if (frames <= 0)
        return;
    if (!engine) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    engine->process(inputs, outputs, frames, samplePosition);
}

// The settings-store state: the property chunk as record "PP_DATA" beside the effect's own
// records, in one serialised block.
class SettingsStoreState {
public:
    static constexpr const char* kPropertyRecord = "PP_DATA";

    // Clears the store and adds the property chunk; the effect adds its own records after it.
    CSettingStore& beginSave(CInsertFX& effect);
    // The serialised block, kept by the store until the next save or load; returns its size.
    int32_t finishSave(void** data, int32_t* size);
    int32_t save(CInsertFX& effect, void** data, int32_t* size);

    // Replaces the store by the block and mutes the properties; unless a preset file is being
    // applied, every property returns to its default first, so that what the block lacks ends
    // there (a preset file keeps the current values instead). "PP_DATA" is read through a
    // fresh key converter (or through the given one). The effect reads its own records from
    // the result before finishLoad.
    CSettingStore& beginLoad(CInsertFX& effect, const void* data, int32_t size,
                             Ostra::CPropertyManager::IIDConverter* converter = nullptr);
    // Every listener hears every property once; an existing editor is marked for redrawing.
    void finishLoad(CInsertFX& effect);
    void load(CInsertFX& effect, const void* data, int32_t size);

    CSettingStore& store() { return store_; }

private:
    CSettingStore store_;
};

// The data-store state: a key store holding the property chunk under one entry (normally
// "pp_data") beside the effect's own entries; compressed and scrambled unless made plain.
class DataStoreState {
public:
    static constexpr const char* kPropertyEntry = "pp_data";

    explicit DataStoreState(const char* propertyEntry = kPropertyEntry, bool packed = true);

    // Clears the store and stores the property chunk; the effect adds its own entries after it.
    Core::CDataStore& beginSave(CInsertFX& effect);
    // The saved form, kept by the store until the next save or load; returns its size.
    int32_t finishSave(void** data, int32_t* size);
    int32_t save(CInsertFX& effect, void** data, int32_t* size);

    // With acceptBareChunk, a block that starts with "ppCh" is an older bare property chunk:
    // it goes to the bare form as it is and the result is false. Otherwise the store is loaded
    // and a present, non-empty property entry goes to the bare form (a missing or empty one
    // leaves the parameters as they are); the result is true and the effect reads its own
    // entries from store().
    bool load(CInsertFX& effect, const void* data, int32_t size, bool acceptBareChunk);

    Core::CDataStore& store() { return store_; }

private:
    const char* propertyEntry_;
    bool packed_;
    Core::CDataStore store_;
};

}  // namespace EffectSkeleton
