#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CORE/CResult.h"
#include "CORE/Lock.h"

class CMultiSample;
struct sample_zone_t;

// One pooled multisample with the owners that hold it.
struct SamplePoolEntry {
    CMultiSample* sample = nullptr;  // owned
    std::string path;                // the path it was requested by
    int32_t refCount = 0;
    bool pending = false;  // made from an in-memory record: never shared by path
    std::vector<std::string> owners;  // one tag per reference ("CDispatcher", "DRUMKIT", ...)
};

// The instance's shared sample cache: a file is loaded once, every further request for its path
// shares the object, and the last release frees it. Every operation may be called from any
// thread; all of them take the pool's re-entrant lock, and loads of new paths read files under it.
class CSamplePool {
public:
    CSamplePool();
    ~CSamplePool();
    CSamplePool(const CSamplePool&) = delete;
    CSamplePool& operator=(const CSamplePool&) = delete;

    // The pooled entry of the path with the owner added, or a new one. forceNew always loads a
    // fresh entry and, with both range values other than -1, cuts a single sample to that frame
    // range. Null for a null path, an unknown extension (lastResult stays success) or a file the
    // reader refuses (lastResult carries its result).
    SamplePoolEntry* loadSample(const char* path, const char* owner, bool forceNew, int32_t rangeFrom,
                                int32_t rangeTo);
    // An entry made from a decoded record (a user sample); never found by path or name.
    SamplePoolEntry* loadSampleRecord(const sample_zone_t& record, const char* path, const char* owner,
                                      bool takeOwnership);
    // Adds a reference to an entry of this pool; anything else is ignored.
    void retainSample(SamplePoolEntry* entry, const char* owner);
    // The same for the entry that holds this sample.
    void retainSample(CMultiSample* sample, const char* owner);
    // Drops one reference (and the first matching owner tag); 1 when the entry was freed, 0 when
    // it lives on or is not in the pool.
    int32_t releaseSample(SamplePoolEntry* entry, const char* owner);
    // The same for the entry that holds this sample.
    int32_t releaseSample(CMultiSample* sample, const char* owner);
    int32_t releaseSampleEntry(SamplePoolEntry* entry, const char* owner);
    // Releases the first file entry loaded by this path; 0 when there is none.
    int32_t releaseSampleByName(const char* path, const char* owner);

    // The lock the render holds for a block: the tune values of a held sample change under it.
    void setRenderLock(Core::Threads::Lock* renderLock) { renderLock_ = renderLock; }

    Core::CResult getLastResult();
    int32_t getNumEntries();
    bool contains(const SamplePoolEntry* entry);

private:
    bool holds(const SamplePoolEntry* entry) const;
    // The held file entry of the path with the owner added and its tune file read again; null
    // when none holds it.
    SamplePoolEntry* shareHeldSample(const char* path, const char* owner);

    std::vector<SamplePoolEntry*> entries;
    Core::Threads::Lock lock;
    Core::Threads::Lock* renderLock_ = nullptr;
    Core::CResult lastResult;
};
