#pragma once

#include <cstdint>
#include <vector>

#include "source/engine/parameters/param_descriptor_t.h"

class CQuorvelParam;
namespace Core {
class CDataStore;
}
namespace Ostra {
class IPluginParameter;
}

// Naming argument that names records by the note name of the index ("C", "C#", ... "B").
constexpr int32_t kParamNamingNotes = 4;
// One stored record: minimum, maximum, plain value (float32 each) and a 64-byte name.
constexpr int32_t kParamRecordSize = 76;

// Turns a stored value into the value to use, in the parameter's own units: form 1 for a record
// value with the record's range, form 0 for a normalised value of the older names form (range 0,
// 0).
using ParamValueConverter = float (*)(const param_descriptor_t* descriptor, float value, float storedMin,
                                      float storedMax, int32_t form, void* user);

// Writes "num_params" and the "param_data" records (plain values by each descriptor's range and
// law, names from the identifier formats) into the store's current folder. The caller writes
// "quick_load" beside them.
void saveModuleParameters(Core::CDataStore* store, const float* values, const param_descriptor_t* table,
                          int32_t count, int32_t moduleIndex, int32_t instances, int32_t naming);

// Fills count normalised values from the store's current folder: defaults first, then the
// records matched by name, or "quick_load" by position when there are no records, or the older
// names form. Every value read is limited to 0..1; a stored number that is not finite leaves the
// default.
void loadModuleParameters(float* values, Core::CDataStore* store, int32_t storedCount,
                          const param_descriptor_t* table, int32_t count, int32_t moduleIndex, int32_t instances,
                          int32_t naming, ParamValueConverter converter, void* user);

// The module index whose record names the store's current folder holds: the preferred one when
// any of its names is there, else the first of 0..instances - 1 that has one, else the preferred
// one. A block saved from another instance (a module preset of another oscillator) then loads by
// its own names.
int32_t findStoredModuleIndex(Core::CDataStore* store, const param_descriptor_t* table, int32_t count,
                              int32_t preferred, int32_t instances, int32_t naming);

// The record name of a descriptor for the module index under the naming rule; 64 bytes.
void formatParamRecordName(char* buffer, const param_descriptor_t* descriptor, int32_t moduleIndex, int32_t naming);

// The module parameters among a list of host parameters, with copies of their descriptors and
// their normalised values, in the list's order: what a preset block of handed-in parameters
// saves and loads.
struct ModuleParameterList {
    std::vector<CQuorvelParam*> parameters;
    std::vector<param_descriptor_t> descriptors;
    std::vector<float> values;

    int32_t count() const { return static_cast<int32_t>(parameters.size()); }
};
ModuleParameterList collectModuleParameters(Ostra::IPluginParameter* const* parameters, int32_t count);
