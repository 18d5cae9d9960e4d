#pragma once

// What views use of the skin model: its frame style record and its bitmaps by name.

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CBitmap;
class CDrawContext;

class CSkinFile {
public:
    // A framed shape: 0 none, 1 rectangle, 2 rounded rectangle, 3 ellipse.
    struct frame_style_t {
        int32_t type = 0;
        CColor frameColour;
        float lineWidth = 0.0f;
        CColor fillColour;
        float cornerRadius = 0.0f;

        // Filled, and stroked as well when the outline has a width and is not transparent.
        void draw(CDrawContext* context, const CRect& rect) const;
    };

    virtual ~CSkinFile() = default;
    // The active skin's bitmap of that name, else the default skin's; null when neither has it.
    // Not counted for the caller.
    virtual CBitmap* getBitmap(const char* /*name*/) { return nullptr; }
};

}  // namespace Merra

namespace Merra {

// The process's skin model, for lookups that have no skin at hand; null until one is installed
// (the skin model owns the instance, not the caller).
CSkinFile* getSkinFile();
void installSkinFile(CSkinFile* skin);

}  // namespace Merra
