#include "source/online/views/ContentManagerBitmaps.h"

#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"
#include "lib/Merra_CBitmap.h"

namespace Merra {

const CColor kContentManagerPanelColor(82, 82, 82, 255);

CBitmap* loadContentManagerBitmap(const char* name)
{
    namespace store = Ostra::ResourceStore;
    const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kContent);
    store::openArchive(archive.data, archive.size);
    CBitmap* bitmap = nullptr;
    if (name != nullptr && store::hasResource(name))
        bitmap = new CBitmap(name, false);
    store::closeArchive();
    return bitmap;
}

}  // namespace Merra
