#include "framework/ResourcePackAccess.h"

#include <cstdint>

#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"

namespace Merra {

namespace {

// Per thread: how deep the begin calls are nested and whether the outermost one opened it.
thread_local int32_t t_depth = 0;
thread_local bool t_opened = false;

}  // namespace

void beginResourcePackAccess()
{
    if (t_depth++ > 0)
        return;
    t_opened = !Ostra::ResourceStore::isArchiveOpen();
    if (t_opened) {
        const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
        Ostra::ResourceStore::openArchive(archive.data, archive.size);
    }
}

void endResourcePackAccess()
{
    if (t_depth <= 0 || --t_depth > 0)
        return;
    if (t_opened)
        Ostra::ResourceStore::closeArchive();
    t_opened = false;
}

}  // namespace Merra
