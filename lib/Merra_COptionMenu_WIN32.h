#pragma once

#include <cstdint>
#include <string>

#include "lib/Merra_CPoint.h"
#include "lib/Merra_IOSOptionMenu.h"
#include "platform/gui/popup/PopupMenu.h"
#include "platform/os/OsWindow.h"

namespace Merra {

// The option menu's pop-up on the window platform: turns the menu and its sub-menus into a
// native pop-up whose command ids follow the menu tree's flat numbering, shows it below the
// control (over it with the pop-up style) and maps the chosen command back to a menu and a
// position. Lives for one pop-up; GUI thread.
class COptionMenu_WIN32 : public IOSOptionMenu {
public:
    // The longest entry text in UTF-16 units (the native buffer holds one more for the end).
    static constexpr size_t kMaxTextUnits = 254;

    // The frame's window: owner of the pop-up; may be null.
    explicit COptionMenu_WIN32(os::WindowHandle window) : window_(window) {}

    COptionMenuResult popup(COptionMenu* menu) override;

    // Appends the native entries of the menu to out, giving its entries the ids from runningId
    // on (then its sub-menus theirs); false when the menu cannot be built.
    static bool buildMenu(COptionMenu* menu, gui::PopupMenu& out, int32_t& runningId);
    // The pop-up's top-left corner in screen pixels.
    static CPoint popupPosition(COptionMenu* menu);
    // The menu and position of a command id; empty for an id no menu holds.
    static COptionMenuResult resultForId(COptionMenu* menu, int32_t id);
    // UTF-8 to UTF-16, cut to kMaxTextUnits at a character boundary; bad bytes become U+FFFD.
    static std::u16string toNativeText(const std::string& utf8);

    os::WindowHandle getWindow() const { return window_; }

private:
    static bool build(COptionMenu* menu, std::vector<gui::PopupItem>& out, int32_t& runningId, int depth);

    os::WindowHandle window_;
};

}  // namespace Merra
