#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/ParameterProperty.h"

namespace Ostra {

// A parameter row whose texts are fixed 128-byte fields, as static tables in C form keep them.
struct FixedEffectParameterRow {
    char key[128];
    char name[128];
    char shortName[128];
    float min;
    float max;
    float value;
    float defaultValue;
    bool automatable;
    float skew;
    int32_t unitKind;
    int32_t id;
};

// The parameter properties of one owner (an insert effect): lookup by key, id or position,
// numbering of the automatable ones, bulk notification control, and the "ppCh" chunk that
// saves and restores all their values.
class CPropertyManager {
public:
    // Maps keys and values of chunks written by older versions of the owner.
    class IIDConverter {
    public:
        // The key under which a stored record is applied; null skips the record.
        virtual const char* convertName(const char* recordKey) = 0;
        virtual float convertValue(ParameterProperty* /*property*/, float storedValue,
                                   float /*storedMin*/, float /*storedMax*/)
        {
            return storedValue;
        }

    protected:
        ~IIDConverter() = default;  // owned by the caller, never deleted through this
    };

    static constexpr int32_t kHeaderSize = 48;
    static constexpr int32_t kRecordSize = 64;
    static constexpr int32_t kRecordKeySize = 52;
    static constexpr int32_t kChunkVersion = 0x1000;

    CPropertyManager();
    virtual ~CPropertyManager();
    CPropertyManager(const CPropertyManager&) = delete;
    CPropertyManager& operator=(const CPropertyManager&) = delete;

    // The caller keeps ownership. Automatable properties get the next automation index.
    void addProperty(ParameterProperty* property);
    // The property of the row's key, or a new one set up from the row and owned here.
    ParameterProperty* getProperty(const EffectParameterRow& row);
    ParameterProperty* getProperty(const FixedEffectParameterRow& row);
    ParameterProperty* getPropertyAt(int32_t index) const;
    ParameterProperty* findPropertyById(int32_t id) const;
    ParameterProperty* findProperty(const char* key) const;
    // The key with its first non-zero number replaced by index: Band2Gain, 5 -> Band5Gain.
    ParameterProperty* findPropertyIndexed(const char* key, int32_t index) const;
    // Takes the property out of both lists; it is not deleted.
    void removeProperty(const char* key);
    void removeProperty(ParameterProperty* property);
    int32_t getNumProperties() const { return static_cast<int32_t>(properties.size()); }

    // Builds the chunk into a buffer kept until the next call; returns its size, or 0 (with
    // *out untouched) when the records cannot be compressed into their own size.
    int32_t getChunk(void** out);
    void setChunk(const void* data, int32_t size, IIDConverter* converter);
    // Applies the records of the first chunk found in the bytes. With index >= 0 every record
    // key has its number replaced by index; properties whose id is excluded are left alone.
    // Damaged or foreign data changes nothing.
    void readChunk(const void* data, int32_t size, int32_t index,
                   const std::vector<int32_t>& excludedIds, IIDConverter* converter);

    void muteNotifications();
    void unmuteAndNotify();
    void resetAllToDefault();

    const std::vector<ParameterProperty*>& getAutomatableProperties() const { return automatableProperties; }

    bool compress = true;
    bool versionCheck = true;
    int32_t minVersion = 0;
    int32_t maxVersion = 0xFFFFFF;

private:
    static bool keyEquals(ParameterProperty* property, const char* key);
    void applyRecords(const uint8_t* records, int32_t count, int32_t index,
                      const std::vector<int32_t>& excludedIds, IIDConverter* converter);
    ParameterProperty* findRecordTarget(const char* recordKey, int32_t index, IIDConverter* converter) const;

    char tag[20] = {};
    std::vector<ParameterProperty*> properties;
    std::vector<ParameterProperty*> automatableProperties;
    std::vector<std::unique_ptr<ParameterProperty>> ownedProperties;
    std::vector<uint8_t> chunkBuffer;
};

}  // namespace Ostra
