#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"

namespace Ostra {

class ParameterProperty;

// Receives the changes of a parameter property, synchronously on the changing thread.
class ParameterChangeListener {
public:
    virtual ~ParameterChangeListener() {}
    virtual void parameterChanged(ParameterProperty* property) = 0;
};

// An owner's static description of one property.
struct EffectParameterRow {
    std::string key;
    std::string name;
    std::string shortName;
    float min = 0.0f;
    float max = 1.0f;
    float value = 0.0f;
    float defaultValue = 0.0f;
    bool automatable = true;
    float skew = 0.0f;
    int32_t unitKind = 1;
    int32_t id = 0;
};

// Owner object that formats a plain value in place of the built-in unit formats.
class IParameterValueFormatter {
public:
    virtual ~IParameterValueFormatter() = default;
    virtual void format(float plainValue, char* out, bool withUnit) = 0;
};

// The framework's complete parameter: a named float with range, skew law, default, unit kind,
// change listeners and tagged attachments.
class ParameterProperty : public IPluginParameter {
public:
    using ValueToText = void (*)(float plainValue, char* out, bool withUnit);
    using ValueToTextEx = void (*)(ParameterProperty* property, float plainValue, char* out,
                                   bool withUnit, void* userData);
    using TextToValue = std::function<float(const char*)>;

    ParameterProperty();
    ~ParameterProperty() override;
    ParameterProperty& operator=(const ParameterProperty& other);
    ParameterProperty(const ParameterProperty&) = delete;

    // IPluginParameter
    Core::IString* getInternalName() override { return &internalName; }
    Core::IString* getName() override { return &name; }
    Core::IString* getUnit() override { return &unit; }
    double getNormalized() override { return toNormalizedFloat(loadValue()); }
    void setNormalized(double normalized, int32_t origin) override;
    void getDisplayText(double normalized, Core::IString* out) override;
    void setFromText(Core::IString* text) override;
    double toNormalized(double plain) override { return toNormalizedFloat(static_cast<float>(plain)); }
    double fromNormalized(double normalized) override { return fromNormalizedFloat(static_cast<float>(normalized)); }
    int32_t getFlags() override { return automatable ? kFlagAutomatable : 0; }
    int32_t getStepCount() override { return stepCount; }
    double getDefaultNormalized() override { return toNormalizedFloat(defaultValue); }
    void getDisplayTextEx(double normalized, Core::IString* out, int32_t flags) override;

    virtual void setName(const char* text) { name.set(text); }
    virtual const char* getNameText() { return name.c_str(); }
    virtual void copyName(char* out) { name.copy_to(out); }
    virtual void setShortName(const char* text) { shortName.set(text); }
    virtual const char* getShortName() { return shortName.c_str(); }
    virtual void copyShortName(char* out) { shortName.copy_to(out); }
    virtual void setInternalName(const char* text) { internalName.set(text); }
    virtual const char* getInternalNameText() { return internalName.c_str(); }
    virtual const char* getUnitText() { return unit.c_str(); }
    virtual void copyUnit(char* out) { unit.copy_to(out); }
    virtual void setUnitKind(int32_t kind);
    virtual int32_t getUnitKind() { return unitKind; }
    virtual float getMin() { return min; }
    virtual float getMax() { return max; }
    virtual void setMin(float newMin);
    virtual void setMax(float newMax);
    virtual void addListener(ParameterChangeListener* listener, bool notifyNow);
    virtual void removeListener(ParameterChangeListener* listener);
    virtual void setNormalizedExcept(ParameterChangeListener* except, float normalized);
    virtual void setNormalizedAndNotify(float normalized) { setNormalizedExcept(nullptr, normalized); }
    virtual void parseText(const char* text);
    virtual void setValueExcept(ParameterChangeListener* except, float plain);
    virtual void setValue(float plain) { setValueExcept(nullptr, plain); }
    virtual void resetToDefault() { setValue(defaultValue); }
    virtual void setDefault(float newDefault) { defaultValue = clamp(newDefault); }
    virtual float getNormalizedDefault() { return toNormalizedFloat(defaultValue); }
    virtual float getNormalizedDefaultValue() { return toNormalizedFloat(defaultValue); }
    virtual float getDefault() { return defaultValue; }
    virtual void setSkew(float newSkew);
    virtual float getSkew() { return skew; }
    virtual int32_t getIntValue();
    virtual bool getBoolValue() { return loadValue() >= 0.5f; }
    virtual float getNormalizedValue() { return toNormalizedFloat(loadValue()); }
    virtual float getValue() { return loadValue(); }
    virtual void setAutomatable(bool isAutomatableNow) { automatable = isAutomatableNow; }
    virtual bool isAutomatable() { return automatable; }
    virtual void setup(const EffectParameterRow& row);
    virtual void* getUserData() { return userData; }
    virtual void formatValue(float plain, char* out, int32_t flags);

    // Every listener hears of the current value again, most recently added first; nothing
    // while notification is off. For values that changed outside the property (modulation).
    void notifyChange() { notifyListeners(nullptr); }

    void setValueLabel(int32_t tag, void* pointer);
    void* getValueLabel(int32_t tag);

    // Into the range; a reversed range (min > max) clamps into [max, min].
    float clamp(float x) const;
    float toNormalizedFloat(float plain) const;
    float fromNormalizedFloat(float normalized) const;

    // Unit text of a unit kind ("ms", "%", "dB", "Hz" or empty).
    static const char* unitTextOfKind(int32_t kind);

    int32_t id = 0;
    int32_t automationIndex = -1;
    // A four-character code of the parameter's owner kind: 'p_fx' for an effect's parameter,
    // 0 for the core's.
    int32_t ownerCode = 0;
    ValueToText valueToText = nullptr;
    ValueToTextEx valueToTextEx = nullptr;
    IParameterValueFormatter* valueFormatter = nullptr;
    TextToValue textToValue;
    void* userData = nullptr;
    // A load mutes the listeners on its thread while the editor may set the value on another.
    std::atomic<bool> notify{true};

protected:
    void notifyListeners(ParameterChangeListener* except);
    // The editor, the host and the audio thread read and set the value at once: each access is
    // one relaxed atomic access, so none sees a torn value.
    float loadValue() const { return std::atomic_ref<float>(const_cast<float&>(value)).load(std::memory_order_relaxed); }
    void storeValue(float v) { std::atomic_ref<float>(value).store(v, std::memory_order_relaxed); }

    Core::CStringBufferd<64> internalName;
    Core::CStringBufferd<128> name;
    Core::CStringBufferd<64> shortName;
    Core::CStringBufferd<64> unit;
    int32_t stepCount = 0;
    int32_t unitKind = 1;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    float skew = 0.0f;
    bool automatable = true;

private:
    // Listeners are published as an immutable list (most recent first). A notification reads
    // it without locking or allocating; add and remove publish a new list. A removal waits
    // until no other thread still reads a list it replaced, so a removed listener is never
    // called once removeListener has returned. Replaced lists are freed at a moment when no
    // notification runs at all.
    struct ListenerList {
        std::vector<ParameterChangeListener*> entries;
        std::atomic<int32_t> readers{0};
    };

    void publishListeners(ListenerList* replacement);
    void waitForReadersOfReplacedLists();
    void freeUnreadListsLocked();
    bool isStillListening(ListenerList* notified, ParameterChangeListener* listener) const;

    std::atomic<ListenerList*> listeners{nullptr};
    std::atomic<int32_t> activeNotifications{0};
    std::mutex listenerWriteLock;
    std::vector<ListenerList*> replacedLists;
    std::map<int32_t, void*> attachments;
};

}  // namespace Ostra
