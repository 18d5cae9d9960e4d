#include "source/content/CExpansionManager.h"

#include <cstring>
#include <memory>

#include "CORE/CFileDataStream.h"
#include "source/content/CExpansion.h"
#include "source/content/ExpansionFile.h"

namespace {
constexpr const char* kReferencePrefix = "#ID#";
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

std::string CExpansionManager::resolvePath(const char* path) const {
    if (path == nullptr || isContentReference(path)) {
        return {};
    }
    return path;
}

Core::IStreamInterface* CExpansionManager::openContentStream(const char* path) const {
    const std::string resolved = resolvePath(path);
    if (resolved.empty()) {
        return nullptr;
    }
    auto stream = std::make_unique<Core::CFileDataStream>();
    if (!stream->open(resolved.c_str())) {
        return nullptr;
    }
    return stream.release();
}

ExpansionFile* CExpansionManager::resolveContentReference(const char* path, bool) const {
    const std::string resolved = resolvePath(path);
    if (resolved.empty()) {
        return nullptr;
    }
    return new ExpansionFile(nullptr, resolved, path);
}
