/*
 * Opens the archive in the store, copies one entry out and closes the store again.
 */
#include "support/BuiltinResource.h"

#include "framework/ResourceStore.h"

namespace testsupport {

std::string builtinResource(Ostra::BuiltinArchive archive, const char* name)
{
    namespace store = Ostra::ResourceStore;
    const Ostra::BuiltinArchiveData data = Ostra::getBuiltinArchive(archive);
    store::closeArchive();
    store::openArchive(data.data, data.size);
    int32_t size = 0;
    void* bytes = store::getResource(name, &size);
    // The bytes are copied before the release below; a null result becomes an empty string, the
    // same as an empty entry.
    std::string content = bytes ? std::string(static_cast<const char*>(bytes), size_t(size)) : "";
    store::releaseResource(bytes);
    store::closeArchive();
    return content;
}

}  // namespace testsupport
