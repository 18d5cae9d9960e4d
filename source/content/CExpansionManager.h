#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CORE/IStreamInterface.h"

class CExpansion;
class CQuorvel;
class ExpansionFile;

// The expansion id of a content reference: after "#ID#" an optional '-' and the decimal digits up
// to the first other character (no digits give 0); 0 for a text that is no reference.
int64_t parseReferenceId(const char* text);

// Resolves content references ("#ID#<expansion id>/<relative path>") and plain paths to the
// files they stand for, and opens them. The content scan is not built: only registered
// expansions are installed, references resolve into them (without the fall-back search of the
// content lists) and plain paths to themselves.
class CExpansionManager {
public:
    static CExpansionManager& getInstance();

    void getExpansionList(std::vector<CExpansion*>& list) const;

    // Rescans the content location under the manager's lock; no expansion is found yet.
    void initialize();
    int32_t getScanCount() const;
    // Cores told about content updates; a core is listed once.
    void addListener(CQuorvel* core);
    void removeListener(CQuorvel* core);
    bool hasListener(const CQuorvel* core) const;

    static bool isContentReference(const char* path);
    // The absolute path (a container's file: its relative path); a plain path unchanged; empty
    // when a reference does not resolve.
    std::string resolvePath(const char* path) const;
    // A new stream for reading (the caller deletes it), or null when nothing is found.
    Core::IStreamInterface* openContentStream(const char* path) const;
    // A new file object (the caller deletes it), or null when it cannot be resolved: a reference
    // needs an installed expansion with its (non-zero) id that holds the file.
    ExpansionFile* resolveContentReference(const char* path, bool flag) const;

    // Folder expansions: the scan of the content location that finds them is not built, so they
    // are registered by whoever knows them (the tests). Registered last wins a shared folder.
    void registerFolderExpansion(int64_t id, const std::string& name, const std::string& root);
    // A container expansion with its entries (name: relative path without the leading '/').
    void registerContainerExpansion(int64_t id, const std::string& name, std::map<std::string, std::string> entries);
    void removeRegisteredExpansions();
    // The installed expansion whose id a "#ID#" reference names; null for anything else.
    const CExpansion* findExpansionOfReference(const char* reference) const;
    // "unknown expansion" when no installed expansion has the id.
    std::string getExpansionName(int64_t id) const;
    // The reference of a path inside an installed folder expansion; empty otherwise, and for a
    // path with a ".." segment.
    std::string makeContentReference(const char* path) const;

private:
    CExpansionManager() = default;

    std::vector<CExpansion*> expansions;
    std::vector<std::unique_ptr<CExpansion>> registered;
    std::vector<CQuorvel*> listeners;
    int32_t scans = 0;
    mutable std::mutex lock;
};
