#pragma once

// Font descriptions: a size, the bytes of a regular and a bold TrueType face, which face is
// selected and the software renderer's glyph rendering style.

#include <cstdint>
#include <mutex>

#include "CORE/CBaseObject.h"

namespace Core {
class IStreamInterface;
}

namespace Merra {

// One face of a description: font file bytes in memory and the face's name. The name is not
// copied and must outlive the description.
struct CFontFace {
    uint8_t* data = nullptr;
    uint32_t byteCount = 0;
    const char* name = nullptr;
    // Regular face: 1 once data is loaded. Bold face: 1 when it shares the regular face's data
    // (freed once, with the regular face), 0 when it owns data of its own.
    uint8_t flag = 0;
};

// Rendering style of a font kind: 1 gives 1, 2 gives 3, any other kind 2.
int32_t fontStyleFromKind(int32_t kind);

// A font as the draw contexts need it; they key their font caches by the selected face's name.
class CFontDesc : public CBaseObject {
public:
    static constexpr double kDefaultSize = 12.0;
    // Both draw contexts scale a face to a height from descender to ascender of this many times
    // the size: the skins' font sizes and layouts were made on text drawn so.
    static constexpr double kTextHeightPerSize = 1.2;

    // The whole stream becomes the regular face; the bold face shares it.
    CFontDesc(const char* name, Core::IStreamInterface* stream, int32_t kind);
    // From a resource archive in memory: both faces copied out of it, the bold one shared when
    // its name is null or the very pointer of the regular name. A missing entry leaves its face
    // empty. A packed archive (the built-in ones) is read on the first use of a face, so fonts
    // nothing draws with cost no memory; the archive must outlive the description.
    CFontDesc(const void* archive, int64_t archiveSize, const char* regularName, const char* boldName,
              const double* size, int32_t kind);
    ~CFontDesc() override;
    CFontDesc(const CFontDesc&) = delete;
    CFontDesc& operator=(const CFontDesc&) = delete;

    // The selected face's name (the bold one for selector 1).
    const char* getName() const;
    // The selected face's bytes; null and 0 when it has none.
    void getFontData(const uint8_t*& data, uint32_t& byteCount) const;
    void setSize(double newSize) { size = newSize; }

    const CFontFace& getRegularFace() const;
    const CFontFace& getBoldFace() const;

    double size = kDefaultSize;
    int32_t faceSelector = 0;  // 0 regular, 1 bold; stored by the draw context's font selection

private:
    const CFontFace& selected() const;
    // Copies the faces out of a deferred archive, once, on whichever thread asks first.
    void loadDeferredFaces() const;

    mutable CFontFace regular;
    mutable CFontFace bold;
    // Set while the faces wait in the archive.
    const void* deferredArchive = nullptr;
    int64_t deferredArchiveSize = 0;
    const char* deferredRegularName = nullptr;
    const char* deferredBoldName = nullptr;
    mutable std::once_flag deferredLoad;

public:
    int32_t renderingStyle = 2;
};

// The standard font: size 12, rendering style 1, "arial.ttf" and "arialbd.ttf" of the built-in
// font archive; built at load time and destroyed at exit. A draw context given no font uses it.
// Whoever selects it with a size or a face changes this shared description. Never forget it.
extern CFontDesc standardFont;
// The same faces with rendering style 3.
extern CFontDesc standardFontStyle3;

}  // namespace Merra
