#pragma once

// The editor's three font descriptions, shared by pointer for the whole process; views never
// copy or free them.

#include <cstdint>

#include "lib/Merra_CFontDesc.h"
#include "source/editor/CondensedFont.h"

namespace Merra {

// The faces one description reads from the main built-in archive.
struct EditorFontFaces {
    const char* regular;
    const char* bold;  // the very pointer of `regular` when both are one file (read once)
    int32_t kind;
};

extern const EditorFontFaces kRobotoFaces;
extern const EditorFontFaces kMyriadProBoldFaces;
extern const EditorFontFaces kOswaldFaces;

extern CFontDesc kFontRoboto;
extern CFontDesc kFontMyriadProBold;
// The main font; the same object as condensedFont.
extern CFontDesc& kFontOswald;

}  // namespace Merra
