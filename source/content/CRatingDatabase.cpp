#include "source/content/CRatingDatabase.h"

#include <algorithm>

#include "CORE/CDataStore.h"
#include "source/content/ContentNameHash.h"
#include "source/engine/CQuorvel.h"

namespace {

constexpr const char* kRatedKey = "rated";
constexpr size_t kHashBytes = 8;
constexpr int kStoreForm = Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble;

}  // namespace

uint64_t CRatingDatabase::hashName(const char* name) { return caseFoldedDjb2<uint64_t>(name ? name : ""); }

std::string CRatingDatabase::defaultFilePath()
{
    std::string path = CQuorvel::getContentPath(0);
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += '/';
    return path + "rating.qvdb";
}

bool CRatingDatabase::isRatedLocked(uint64_t hash) const
{
    return std::find(ratedHashes.begin(), ratedHashes.end(), hash) != ratedHashes.end();
}

void CRatingDatabase::setRatedLocked(uint64_t hash, bool rated)
{
    const auto found = std::find(ratedHashes.begin(), ratedHashes.end(), hash);
    if (rated && found == ratedHashes.end())
        ratedHashes.push_back(hash);
    else if (!rated && found != ratedHashes.end())
        ratedHashes.erase(found);
}

void CRatingDatabase::loadLocked(const std::string& path)
{
    ratedHashes.clear();
    Core::CDataStore store(kStoreForm);
    filePath = path;
    store.load_from_file(filePath.c_str());
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(kRatedKey, &data, &size);
    if (!data)
        return;
    // Whole values only; a shorter tail is ignored.
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t at = 0; at + kHashBytes <= size; at += kHashBytes) {
        uint64_t hash = 0;
        for (size_t k = 0; k < kHashBytes; ++k)
            hash |= static_cast<uint64_t>(bytes[at + k]) << (8 * k);
        ratedHashes.push_back(hash);
    }
}

void CRatingDatabase::saveLocked(const std::string& path)
{
    Core::CDataStore store(kStoreForm);
    if (!ratedHashes.empty()) {
        std::vector<uint8_t> block(ratedHashes.size() * kHashBytes);
        for (size_t i = 0; i < ratedHashes.size(); ++i)
            for (size_t k = 0; k < kHashBytes; ++k)
                block[i * kHashBytes + k] = static_cast<uint8_t>(ratedHashes[i] >> (8 * k));
        store.set_data(kRatedKey, block.data(), static_cast<uint32_t>(block.size()));
    }
    filePath = path;
    (void)store.save_to_file(filePath.c_str());
}

int CRatingDatabase::getRating(const char* name) { return isRated(name) ? 1 : 0; }

void CRatingDatabase::setRating(const char* name, bool rated)
{
    const std::string path = defaultFilePath();
    // Change and write under one hold, so a scan's load never sees a change its file lacks.
    std::lock_guard<std::mutex> guard(lock);
    setRatedLocked(hashName(name), rated);
    saveLocked(path);
}

void CRatingDatabase::load() { loadFrom(defaultFilePath()); }

void CRatingDatabase::save() { saveTo(defaultFilePath()); }

void CRatingDatabase::loadFrom(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock);
    loadLocked(path);
}

void CRatingDatabase::saveTo(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock);
    saveLocked(path);
}

bool CRatingDatabase::isRated(const char* name)
{
    const uint64_t hash = hashName(name);
    std::lock_guard<std::mutex> guard(lock);
    return isRatedLocked(hash);
}

void CRatingDatabase::setRated(const char* name, bool rated)
{
    const uint64_t hash = hashName(name);
    std::lock_guard<std::mutex> guard(lock);
    setRatedLocked(hash, rated);
}

std::vector<uint64_t> CRatingDatabase::getRatedHashes()
{
    std::lock_guard<std::mutex> guard(lock);
    return ratedHashes;
}

std::string CRatingDatabase::getFilePath()
{
    std::lock_guard<std::mutex> guard(lock);
    return filePath;
}
