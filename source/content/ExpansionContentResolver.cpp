#include "source/content/ExpansionContentResolver.h"

#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/files/ContentResolver.h"

namespace {

const ExpansionContentResolver expansionContent;

// Static libraries keep this object in every link through the linker option that names
// installContentResolver (cmake/QuorvelTargets.cmake).
const bool contentResolverInstalled = (installContentResolver(), true);

}  // namespace

bool ExpansionContentResolver::isContentReference(const char* path) const
{
    return CExpansionManager::isContentReference(path);
}

std::string ExpansionContentResolver::resolvePath(const char* path) const
{
    return CExpansionManager::getInstance().resolvePath(path);
}

Core::IStreamInterface* ExpansionContentResolver::openContentStream(const char* path) const
{
    return CExpansionManager::getInstance().openContentStream(path);
}

IContentFile* ExpansionContentResolver::resolveContentReference(const char* path) const
{
    return CExpansionManager::getInstance().resolveContentReference(path, false);
}

std::string ExpansionContentResolver::makeContentReference(const char* path) const
{
    return CExpansionManager::getInstance().makeContentReference(path);
}

bool ExpansionContentResolver::findExpansionOfReference(const char* reference, ContentExpansion* found) const
{
    const CExpansion* expansion = CExpansionManager::getInstance().findExpansionOfReference(reference);
    if (!expansion)
        return false;
    if (found) {
        found->id = expansion->getId();
        found->name = expansion->infoName;
    }
    return true;
}

int64_t ExpansionContentResolver::getReferenceId(const char* reference) const { return parseReferenceId(reference); }

std::string ExpansionContentResolver::getExpansionName(int64_t id) const
{
    return CExpansionManager::getInstance().getExpansionName(id);
}

void ExpansionContentResolver::addListener(CQuorvel* core) const
{
    CExpansionManager& manager = CExpansionManager::getInstance();
    manager.initialize();
    manager.addListener(core);
}

void ExpansionContentResolver::removeListener(CQuorvel* core) const
{
    CExpansionManager::getInstance().removeListener(core);
}

void installContentResolver() { ContentResolver::install(&expansionContent); }
