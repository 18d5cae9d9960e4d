#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/IPluginBase.h"
#include "framework/IPluginParameter.h"

namespace Ostra {

// The host's view of the core's parameters: the automatable ones in core order, numbered from 0.
// Each listed parameter learns its number (hostIndex). Indexes are not checked: callers keep
// 0 <= index < count().
class AutomatableParameterList {
public:
    // Display and label texts are at most this long, terminator included.
    static constexpr int32_t kTextLength = 64;

    struct Entry {
        uint8_t editing = 0;  // 1 between the host's begin-edit and end-edit
        IPluginParameter* parameter = nullptr;
    };

    // A null core leaves the list empty.
    void build(IPluginBase* core);
    void rebuild();

    int32_t count() const { return static_cast<int32_t>(entries.size()); }
    IPluginParameter* getParameter(int32_t index) const { return entries[index].parameter; }
    void setNormalized(int32_t index, double value);
    // What the host set last, while the parameter still holds the value it had then (a set
    // while the core renders reaches the parameter at the next block); else the parameter's.
    double getNormalized(int32_t index) const;
    void markEditing(int32_t index) { entries[index].editing = 1; }
    void clearEditing(int32_t index) { entries[index].editing = 0; }
    bool isEditing(int32_t index) const { return entries[index].editing != 0; }
    // -1 when the parameter is not listed.
    int32_t indexOf(const IPluginParameter* parameter) const;

    // At most length - 1 characters, always terminated; nothing is written for a length below 1.
    void getName(int32_t index, char* buffer, int32_t length) const;
    // The buffers must hold kTextLength bytes.
    void getDisplay(int32_t index, double value, char* buffer) const;
    void getLabel(int32_t index, char* buffer) const;

private:
    // A host's set, from its own threads, as its readback sees it until the parameter moves.
    struct HostSet {
        std::atomic<double> value{0.0};
        std::atomic<double> parameterBefore{0.0};
        std::atomic<bool> waiting{false};
    };

    IPluginBase* core = nullptr;
    std::vector<Entry> entries;
    // Read back clears a set once its parameter has moved.
    mutable std::vector<HostSet> hostSets;
};

}  // namespace Ostra
