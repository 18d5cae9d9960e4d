#include "source/online/views/ContentManagerBitmaps.h"

#include "framework/BuiltinArchives.h"
#include "framework/CResourceArchive.h"
#include "lib/Merra_CBitmap.h"

namespace Merra {

const CColor kContentManagerPanelColor(82, 82, 82, 255);

CBitmap* loadContentManagerBitmap(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // An archive of its own: the calling thread's open archive (the skin's, the main one)
    // stays open and untouched.
    const Ostra::BuiltinArchiveData builtin = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kContent);
    Ostra::CResourceArchive archive(builtin.data, builtin.size);
    int32_t size = 0;
    void* data = archive.extract(name, &size);
    if (data == nullptr || size <= 0)
        return nullptr;
    auto* bitmap = new CBitmap(data, static_cast<size_t>(size));
    archive.release(data);
    return bitmap;
}

}  // namespace Merra
