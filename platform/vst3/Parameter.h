#pragma once

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IEditController.h"

namespace vst3 {

// One parameter of a controller: its information for the host, its normalised value and the
// conversions between normalised value, plain value and text. The value may be written on the
// audio thread while the host reads it on its main thread, so it is kept atomically.
class Parameter : public FObject {
public:
    Parameter();
    explicit Parameter(const ParameterInfo& info);
    // A null title, unit text or short title is an empty one; the short title defaults to the title.
    Parameter(const TChar* title, ParamID id, const TChar* units = nullptr, ParamValue defaultNormalized = 0.0,
              int32_t stepCount = 0, int32_t flags = ParameterInfo::kCanAutomate, UnitID unit = kRootUnitId,
              const TChar* shortTitle = nullptr);

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }

    // Clamped into 0..1; true when the value changed.
    virtual bool setNormalized(ParamValue value);
    virtual ParamValue getNormalized() const { return valueNormalized.load(std::memory_order_relaxed); }
    // The plain value, with the precision's decimals, or as a whole number for a stepped parameter.
    virtual void toString(ParamValue normalized, String128 text) const;
    // A plain value read from the start of the text; false when there is none.
    virtual bool fromString(const TChar* text, ParamValue& normalized) const;
    // Continuous: the normalised value itself. Stepped: the step, 0 to the step count.
    virtual ParamValue toPlain(ParamValue normalized) const;
    virtual ParamValue toNormalized(ParamValue plain) const;

    int32_t getPrecision() const { return precision; }
    void setPrecision(int32_t decimals) { precision = decimals; }

protected:
    ParameterInfo info{};
    std::atomic<ParamValue> valueNormalized{0.0};
    int32_t precision = 4;
};

// A stepped parameter whose steps are named by a list of texts.
class StringListParameter : public Parameter {
public:
    StringListParameter(const TChar* title, ParamID id, const TChar* units = nullptr,
                        int32_t flags = ParameterInfo::kCanAutomate, UnitID unit = kRootUnitId,
                        const TChar* shortTitle = nullptr);

    // Each text adds one step.
    void appendString(const TChar* text);
    int32_t getStringCount() const { return static_cast<int32_t>(strings.size()); }

    void toString(ParamValue normalized, String128 text) const override;
    // Only one of the texts, exactly.
    bool fromString(const TChar* text, ParamValue& normalized) const override;

private:
    struct Entry {
        String128 text;
    };
    std::vector<Entry> strings;
};

// The parameters of a controller in the order they were added, found by position or by id.
// Holds one reference on each.
class ParameterContainer {
public:
    ParameterContainer() = default;
    ~ParameterContainer();
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;

    // Adds a reference of its own; an id already present is refused and null returned.
    Parameter* addParameter(Parameter* parameter);
    // Lookups take no lock and allocate nothing; null when there is none.
    Parameter* getParameter(ParamID id) const;
    Parameter* getParameterByIndex(int32_t index) const;
    int32_t getParameterCount() const { return static_cast<int32_t>(list.size()); }
    void removeAll();

private:
    std::vector<Parameter*> list;
    std::unordered_map<ParamID, Parameter*> byId;
};

}  // namespace vst3
