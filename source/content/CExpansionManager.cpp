#include "source/content/CExpansionManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "CORE/CFileDataStream.h"
#include "CORE/CMemoryDataStream.h"
#include "CORE/FileSystem.h"
#include "source/content/CExpansion.h"
#include "source/content/ExpansionFile.h"

namespace {
constexpr const char* kReferencePrefix = "#ID#";
}

int64_t parseReferenceId(const char* text)
{
    if (!CExpansionManager::isContentReference(text))
        return 0;
    const char* p = text + std::strlen(kReferencePrefix);
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t value = 0;  // wraps as the stored unsigned form does
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    return static_cast<int64_t>(negative ? 0 - value : value);
}

CExpansionManager& CExpansionManager::getInstance() {
    static CExpansionManager manager;
    return manager;
}

void CExpansionManager::getExpansionList(std::vector<CExpansion*>& list) const { list = expansions; }

void CExpansionManager::initialize() {
    std::lock_guard<std::mutex> guard(lock);
    ++scans;
}

int32_t CExpansionManager::getScanCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return scans;
}

void CExpansionManager::addListener(CQuorvel* core) {
    std::lock_guard<std::mutex> guard(lock);
    for (CQuorvel* listed : listeners) {
        if (listed == core) {
            return;
        }
    }
    listeners.push_back(core);
}

void CExpansionManager::removeListener(CQuorvel* core) {
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (*it == core) {
            listeners.erase(it);
            return;
        }
    }
}

bool CExpansionManager::hasListener(const CQuorvel* core) const {
    std::lock_guard<std::mutex> guard(lock);
    for (const CQuorvel* listed : listeners) {
        if (listed == core) {
            return true;
        }
    }
    return false;
}

bool CExpansionManager::isContentReference(const char* path) {
    return path != nullptr && std::strncmp(path, kReferencePrefix, std::strlen(kReferencePrefix)) == 0;
}

namespace {

// The id of a "#ID#<decimal>/..." reference; false when the text is not one.
bool referenceId(const char* reference, int64_t* id)
{
    if (!CExpansionManager::isContentReference(reference))
        return false;
    const char* p = reference + std::strlen(kReferencePrefix);
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9')
        return false;
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value > (UINT64_MAX - 9) / 10)
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (*p != '/' && *p != '\0')
        return false;
    *id = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return true;
}

bool hasParentSegment(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string CExpansionManager::resolvePath(const char* path) const
{
    if (path == nullptr)
        return {};
    if (!isContentReference(path))
        return path;
    std::unique_ptr<ExpansionFile> file(resolveContentReference(path, false));
    return file ? file->getAbsolutePath() : std::string();
}

Core::IStreamInterface* CExpansionManager::openContentStream(const char* path) const
{
    std::unique_ptr<ExpansionFile> file(resolveContentReference(path, false));
    if (!file)
        return nullptr;
    if (file->getKind() == ExpansionFile::kInContainer) {
        uint32_t size = 0;
        void* data = file->readData(&size);
        if (!data || size > static_cast<uint32_t>(INT32_MAX)) {
            ExpansionFile::freeData(data);
            return nullptr;
        }
        return new Core::CMemoryDataStream(data, static_cast<int32_t>(size), Core::CMemoryDataStream::kOwnedMalloc);
    }
    auto stream = std::make_unique<Core::CFileDataStream>();
    if (!stream->open(file->getAbsolutePath().c_str()))
        return nullptr;
    return stream.release();
}

ExpansionFile* CExpansionManager::resolveContentReference(const char* path, bool) const
{
    if (path == nullptr || !*path)
        return nullptr;
    if (!isContentReference(path))
        return new ExpansionFile(nullptr, path, path);
    int64_t id = 0;
    if (!referenceId(path, &id) || id == 0)
        return nullptr;
    const char* slash = std::strchr(path + std::strlen(kReferencePrefix), '/');
    if (slash == nullptr)
        return nullptr;
    const std::string relative = slash;
    // A reference never leads out of its expansion.
    if (hasParentSegment(relative))
        return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    for (CExpansion* expansion : expansions) {
        if (expansion->getId() != id)
            continue;
        if (expansion->getKind() == CExpansion::kContainer) {
            if (!expansion->findContainerEntry(relative.substr(1)))
                return nullptr;
            return new ExpansionFile(expansion, relative, path);
        }
        const std::string full = expansion->getRoot() + relative;
        return Core::file_exists(full.c_str()) ? new ExpansionFile(expansion, full, path) : nullptr;
    }
    return nullptr;
}

void CExpansionManager::registerFolderExpansion(int64_t id, const std::string& name, const std::string& root)
{
    std::lock_guard<std::mutex> guard(lock);
    std::string folder = root;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    registered.push_back(std::make_unique<CExpansion>(id, name, CExpansion::kFolder, folder));
    expansions.push_back(registered.back().get());
}

void CExpansionManager::registerContainerExpansion(int64_t id, const std::string& name,
                                                   std::map<std::string, std::string> entries)
{
    std::lock_guard<std::mutex> guard(lock);
    registered.push_back(std::make_unique<CExpansion>(id, name, CExpansion::kContainer, std::string()));
    registered.back()->setContainerEntries(std::move(entries));
    expansions.push_back(registered.back().get());
}

void CExpansionManager::removeRegisteredExpansions()
{
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& expansion : registered)
        std::erase(expansions, expansion.get());
    registered.clear();
}

const CExpansion* CExpansionManager::findExpansionOfReference(const char* reference) const
{
    int64_t id = 0;
    if (!referenceId(reference, &id))
        return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    for (const CExpansion* expansion : expansions)
        if (expansion->getId() == id)
            return expansion;
    return nullptr;
}

std::string CExpansionManager::getExpansionName(int64_t id) const
{
    std::lock_guard<std::mutex> guard(lock);
    for (const CExpansion* expansion : expansions)
        if (expansion->getId() == id)
            return expansion->getName();
    return "unknown expansion";
}

std::string CExpansionManager::makeContentReference(const char* path) const
{
    if (!path || !*path)
        return {};
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (hasParentSegment(text))
        return {};
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = expansions.rbegin(); it != expansions.rend(); ++it) {
        const CExpansion* expansion = *it;
        const std::string& root = expansion->getRoot();
        if (expansion->getKind() != CExpansion::kFolder || root.empty())
            continue;
        if (text.size() > root.size() + 1 && text.compare(0, root.size(), root) == 0 && text[root.size()] == '/')
            return std::string(kReferencePrefix) + std::to_string(expansion->getId()) + text.substr(root.size());
    }
    return {};
}
