#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/engine/modules/CModuleListener.h"
#include "source/modmatrix/ModRecords.h"

class CModuleKeeper;
class CQuorvel;
struct voice_t;

// A registered source or target of the matrix, in the handler's list.
template <typename Record>
struct ModListEntry {
    uint8_t inactive = 0;  // not offered: its owner is inactive, or an unused slot-strength target
    Record* record = nullptr;
    std::string groupName;  // the group it was registered under
};

using ModSourceEntry = ModListEntry<mod_source_t>;
using ModTargetEntry = ModListEntry<mod_target_t>;

// A named group of sources or targets: indices into the source or target list.
struct ModGroup {
    static constexpr size_t kNameLength = 255;

    std::string name;
    std::vector<int32_t> members;
};

// The modulation matrix of one instance: the registered sources and targets in lists and named
// groups, owned from registration until the records are released.
class CModHandler : public CModuleListener {
public:
    CModHandler(CQuorvel* core, CModuleKeeper* keeper);
    ~CModHandler() override;

    CModHandler(const CModHandler&) = delete;
    CModHandler& operator=(const CModHandler&) = delete;

    // Adds the record to its list under the group (none: "NO_GROUP"), creating the group when
    // new; the entry stays valid while the record is registered.
    ModSourceEntry* registerSource(mod_source_t* source, const char* groupName);
    ModTargetEntry* registerTarget(mod_target_t* target, const char* groupName);
    ModTargetEntry* findTargetEntry(const mod_target_t* target);
    // Takes the target out of the matrix; the caller keeps and frees the record.
    void removeTarget(mod_target_t* target);
    // Empties every slot routed to the target; the record stays registered.
    void removeRoutesToTarget(mod_target_t* target);
    void removeGroupMember(std::vector<ModGroup>& groups, const std::string& groupName, int32_t listIndex,
                           bool renumber);
    bool isSourceEnabled(const mod_source_t* source) const;
    void setSourceEnabled(mod_source_t* source, bool enabled);
    void refreshActiveFlags();
    void clearTargetValues();
    void releaseRecords();

    // The voice pool calls it for every voice it takes back.
    void onVoiceEnd(voice_t* voice);
};
