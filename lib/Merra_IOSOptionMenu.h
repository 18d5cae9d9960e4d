#pragma once

#include <cstdint>

#include "CORE/CBaseObject.h"

namespace Merra {

class COptionMenu;

// What a native pop-up chose: the menu (the one shown or a sub-menu at any depth) and the
// entry's position in it, separators counted; no menu when the user dismissed the pop-up.
struct COptionMenuResult {
    COptionMenu* menu = nullptr;
    int32_t index = 0;
};

// The platform's pop-up for an option menu, made by the frame's window for one pop-up and
// forgotten afterwards.
class IOSOptionMenu : public CBaseObject {
public:
    // Shows the menu with its sub-menus modally; returns once the user chose or dismissed.
    virtual COptionMenuResult popup(COptionMenu* menu) = 0;
};

}  // namespace Merra
