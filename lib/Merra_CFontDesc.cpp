#include "lib/Merra_CFontDesc.h"

#include <cstring>

#include "CORE/IStreamInterface.h"
#include "framework/BuiltinArchives.h"
#include "framework/CResourceArchive.h"
#include "framework/ResourceStore.h"
#include "lib/Merra_CDrawContext_GL.h"

namespace Merra {

int32_t fontStyleFromKind(int32_t kind)
{
    switch (kind) {
    case 1: return 1;
    case 2: return 3;
    default: return 2;
    }
}

CFontDesc::CFontDesc(const char* name, Core::IStreamInterface* stream, int32_t kind)
    : renderingStyle(fontStyleFromKind(kind))
{
    const int32_t count = stream ? stream->size() : 0;
    if (count > 0) {
        uint8_t* bytes = new uint8_t[size_t(count)];
        int32_t filled = 0;
        while (filled < count) {
            const int32_t got = stream->read(bytes + filled, count - filled);
            if (got <= 0)
                break;
            filled += got;
        }
        // A stream shorter than it claims keeps what it gave.
        regular = CFontFace{bytes, uint32_t(filled), name, 1};
    } else {
        regular.name = name;
    }
    bold = regular;
}

namespace {

// A face of its own copy of an extracted entry's bytes.
CFontFace copiedFace(const void* entry, int32_t count, const char* name, uint8_t flag)
{
    CFontFace face;
    if (count > 0) {
        face.data = new uint8_t[size_t(count)];
        std::memcpy(face.data, entry, size_t(count));
        face.byteCount = uint32_t(count);
    }
    face.name = name;
    face.flag = flag;
    return face;
}

// The entry copied into a new array, or an empty face when the archive has none of that name.
CFontFace copyEntry(const char* name, uint8_t flag)
{
    namespace store = Ostra::ResourceStore;
    int32_t count = 0;
    void* entry = store::getResource(name, &count);
    if (!entry)
        return {};
    CFontFace face = copiedFace(entry, count, name, flag);
    store::releaseResource(entry);
    return face;
}

// The same from an archive of its own, which leaves the calling thread's open archive alone.
CFontFace copyEntry(Ostra::CResourceArchive& archive, const char* name, uint8_t flag)
{
    int32_t count = 0;
    void* entry = name ? archive.extract(name, &count) : nullptr;
    if (!entry)
        return {};
    CFontFace face = copiedFace(entry, count, name, flag);
    archive.release(entry);
    return face;
}

bool isPackedArchive(const void* bytes, int64_t size)
{
    return bytes && size >= 8 && std::memcmp(bytes, "RESOURCE", 8) == 0;
}

}  // namespace

CFontDesc::CFontDesc(const void* archive, int64_t archiveSize, const char* regularName, const char* boldName,
                     const double* size_, int32_t kind)
    : size(size_ ? *size_ : kDefaultSize), renderingStyle(fontStyleFromKind(kind))
{
    if (isPackedArchive(archive, archiveSize)) {
        deferredArchive = archive;
        deferredArchiveSize = archiveSize;
        deferredRegularName = regularName;
        deferredBoldName = boldName;
        return;
    }
    namespace store = Ostra::ResourceStore;
    store::openArchive(archive, archiveSize);
    regular = copyEntry(regularName, 1);
    if (!boldName || boldName == regularName)
        bold = regular;
    else
        bold = copyEntry(boldName, 0);
    store::closeArchive();
}

void CFontDesc::loadDeferredFaces() const
{
    if (!deferredArchive)
        return;
    std::call_once(deferredLoad, [this] {
        Ostra::CResourceArchive archive(deferredArchive, deferredArchiveSize);
        regular = copyEntry(archive, deferredRegularName, 1);
        if (!deferredBoldName || deferredBoldName == deferredRegularName)
            bold = regular;
        else
            bold = copyEntry(archive, deferredBoldName, 0);
    });
}

const CFontFace& CFontDesc::getRegularFace() const
{
    loadDeferredFaces();
    return regular;
}

const CFontFace& CFontDesc::getBoldFace() const
{
    loadDeferredFaces();
    return bold;
}

const CFontFace& CFontDesc::selected() const
{
    loadDeferredFaces();
    return faceSelector == 1 ? bold : regular;
}

CFontDesc::~CFontDesc()
{
    CDrawContext_GL::forgetFont(this);
    delete[] regular.data;
    if (bold.flag == 0)
        delete[] bold.data;
    regular = CFontFace{};
    bold = CFontFace{};
}

const char* CFontDesc::getName() const
{
    return selected().name;
}

void CFontDesc::getFontData(const uint8_t*& data, uint32_t& byteCount) const
{
    data = selected().data;
    byteCount = data ? selected().byteCount : 0;
}

namespace {

constexpr double kStandardSize = 12.0;
const char* const kRegularName = "arial.ttf";
const char* const kBoldName = "arialbd.ttf";

Ostra::BuiltinArchiveData fontArchive()
{
    return Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kFonts);
}

}  // namespace

// Both read only the embedded bytes and the resource store, which is made on first use, so
// they do not depend on the order in which other files' statics are built.
CFontDesc standardFont(fontArchive().data, fontArchive().size, kRegularName, kBoldName, &kStandardSize, 1);
CFontDesc standardFontStyle3(fontArchive().data, fontArchive().size, kRegularName, kBoldName, &kStandardSize, 2);

}  // namespace Merra
