#pragma once

#include <cstdint>
#include <string>

class CQuorvel;
class IContentFile;
namespace Core {
class IStreamInterface;
}

// A listed expansion, as a preset names the content it holds.
struct ContentExpansion {
    int64_t id = 0;
    std::string name;
};

// What the file readers ask of the content library: the files that paths and content
// references ("#ID#/...") stand for. The content layer installs its resolver at start-up (see
// ContentResolver); any thread.
class IContentResolver {
public:
    virtual ~IContentResolver() = default;

    virtual bool isContentReference(const char* path) const = 0;
    // The absolute path (a container's file: its relative path); a plain path unchanged; empty
    // when a reference does not resolve.
    virtual std::string resolvePath(const char* path) const = 0;
    // A new stream for reading (the caller deletes it), or null when nothing is found.
    virtual Core::IStreamInterface* openContentStream(const char* path) const = 0;
    // A new file object (the caller deletes it), or null when it cannot be resolved; a plain
    // path is the file on disk.
    virtual IContentFile* resolveContentReference(const char* path) const = 0;
    // The reference of a path inside the content library; empty when it has none.
    virtual std::string makeContentReference(const char* path) const = 0;
    // The listed expansion that a reference names; false for none (or a plain path).
    virtual bool findExpansionOfReference(const char* reference, ContentExpansion* found) const = 0;
    // The expansion id a reference names, listed or not; 0 for a plain path.
    virtual int64_t getReferenceId(const char* reference) const = 0;
    // The name of the listed expansion with the id; "unknown expansion" when none is listed.
    virtual std::string getExpansionName(int64_t id) const = 0;

    // Scans the content library once, then tells the core of every rescan
    // ("Notify:ExpansionsChanged") until it is removed.
    virtual void addListener(CQuorvel* core) const = 0;
    virtual void removeListener(CQuorvel* core) const = 0;
};
