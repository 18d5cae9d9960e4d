#include "source/engine/wavetable/CSamplePool.h"

#include <algorithm>
#include <memory>

#include "CORE/PathUtils.h"
#include "source/files/CMultiSample.h"

namespace {

constexpr const char* kPoolExtensions = "qvms|wav|aif|aiff|rsmpl|grnlr|qvmg|sfz|gtr";

const char* ownerText(const char* owner) { return owner ? owner : ""; }

}  // namespace

CSamplePool::CSamplePool() { Core::Threads::create_lock(lock); }

CSamplePool::~CSamplePool()
{
    for (SamplePoolEntry* entry : entries) {
        delete entry->sample;
        delete entry;
    }
    entries.clear();
    Core::Threads::destroy_lock(lock);
}

bool CSamplePool::holds(const SamplePoolEntry* entry) const
{
    return entry && std::find(entries.begin(), entries.end(), entry) != entries.end();
}

SamplePoolEntry* CSamplePool::loadSample(const char* path, const char* owner, bool forceNew, int32_t rangeFrom,
                                         int32_t rangeTo)
{
    if (!path)
        return nullptr;
    if (!forceNew)
        if (SamplePoolEntry* found = shareHeldSample(path, owner))
            return found;
    Core::Threads::ScopedLock guard(&lock);
    lastResult = Core::CResult::ok_result;
    if (!forceNew)
        for (SamplePoolEntry* held : entries)
            if (!held->pending && held->path == path) {
                // Another thread loaded the file since the look-up: one entry per path, or a
                // release by name could free the other thread's entry.
                held->refCount += 1;
                held->owners.emplace_back(ownerText(owner));
                return held;
            }
    if (!Core::has_extension(path, kPoolExtensions))
        return nullptr;

    auto entry = std::make_unique<SamplePoolEntry>();
    entry->path = path;
    Core::CResult result;
    std::unique_ptr<CMultiSample> sample(CMultiSample::createFromFile(path, &result));
    if (result.differs(Core::CResult::ok_result)) {
        lastResult = result;
        return nullptr;
    }
    // A kind the readers do not build gives no object; an entry without one would hand users a
    // null sample.
    if (!sample)
        return nullptr;
    if (forceNew && rangeFrom != -1 && rangeTo != -1 && !sample->isMultisample)
        sample->trimSample(rangeFrom, rangeTo);
    entry->sample = sample.release();
    entry->refCount = 1;
    entry->owners.emplace_back(ownerText(owner));
    entries.push_back(entry.get());
    return entry.release();
}

SamplePoolEntry* CSamplePool::shareHeldSample(const char* path, const char* owner)
{
    SamplePoolEntry* found = nullptr;
    {
        Core::Threads::ScopedLock guard(&lock);
        for (SamplePoolEntry* entry : entries)
            if (!entry->pending && entry->path == path) {
                found = entry;
                break;
            }
        if (!found)
            return nullptr;
        lastResult = Core::CResult::ok_result;
        // The new reference keeps the entry alive while its tune file is read.
        found->refCount += 1;
        found->owners.emplace_back(ownerText(owner));
    }
    // The tune side file may have been edited since the first load. Voices play the sample
    // meanwhile: the file is read beside it, and its values go in between two blocks. The
    // pool's lock is not held then, as the render may take it under its own.
    const CMultiSample::TuneValues tune = CMultiSample::readTuneValues(found->sample->path.c_str());
    // A pool without a render serialises the writes by its own lock.
    Core::Threads::ScopedLock render(renderLock_ ? renderLock_ : &lock);
    found->sample->applyTune(tune);
    return found;
}

SamplePoolEntry* CSamplePool::loadSampleRecord(const sample_zone_t& record, const char* path, const char* owner,
                                               bool takeOwnership)
{
    auto entry = std::make_unique<SamplePoolEntry>();
    entry->pending = true;
    entry->path = path ? path : "";
    entry->sample = new CMultiSample();
    entry->sample->initFromSample(record, path, takeOwnership);
    entry->refCount = 1;
    entry->owners.emplace_back(ownerText(owner));
    Core::Threads::ScopedLock guard(&lock);
    entries.push_back(entry.get());
    return entry.release();
}

void CSamplePool::retainSample(SamplePoolEntry* entry, const char* owner)
{
    Core::Threads::ScopedLock guard(&lock);
    if (!holds(entry))
        return;
    entry->refCount += 1;
    entry->owners.emplace_back(ownerText(owner));
}

void CSamplePool::retainSample(CMultiSample* sample, const char* owner)
{
    if (!sample)
        return;
    Core::Threads::ScopedLock guard(&lock);
    for (SamplePoolEntry* entry : entries)
        if (entry->sample == sample) {
            retainSample(entry, owner);
            return;
        }
}

int32_t CSamplePool::releaseSample(SamplePoolEntry* entry, const char* owner)
{
    Core::Threads::ScopedLock guard(&lock);
    const auto at = entry ? std::find(entries.begin(), entries.end(), entry) : entries.end();
    if (at == entries.end())
        return 0;
    entry->refCount -= 1;
    const auto tag = std::find(entry->owners.begin(), entry->owners.end(), ownerText(owner));
    if (tag != entry->owners.end())
        entry->owners.erase(tag);
    if (entry->refCount > 0)
        return 0;
    entries.erase(at);
    delete entry->sample;
    delete entry;
    return 1;
}

int32_t CSamplePool::releaseSample(CMultiSample* sample, const char* owner)
{
    if (!sample)
        return 0;
    Core::Threads::ScopedLock guard(&lock);
    for (SamplePoolEntry* entry : entries)
        if (entry->sample == sample)
            return releaseSample(entry, owner);
    return 0;
}

int32_t CSamplePool::releaseSampleEntry(SamplePoolEntry* entry, const char* owner)
{
    return releaseSample(entry, owner);
}

int32_t CSamplePool::releaseSampleByName(const char* path, const char* owner)
{
    if (!path)
        return 0;
    // Searched under the lock: other threads append and remove entries meanwhile.
    Core::Threads::ScopedLock guard(&lock);
    for (SamplePoolEntry* entry : entries)
        if (!entry->pending && entry->path == path)
            return releaseSampleEntry(entry, owner);
    return 0;
}

Core::CResult CSamplePool::getLastResult()
{
    Core::Threads::ScopedLock guard(&lock);
    return lastResult;
}

int32_t CSamplePool::getNumEntries()
{
    Core::Threads::ScopedLock guard(&lock);
    return static_cast<int32_t>(entries.size());
}

bool CSamplePool::contains(const SamplePoolEntry* entry)
{
    Core::Threads::ScopedLock guard(&lock);
    return holds(entry);
}
