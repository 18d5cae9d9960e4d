/*
 * Turns a tree of option menus into a native pop-up, shows it and translates the chosen id back
 * into a menu and an entry index. popup() drives it all: build the items, find the corner,
 * present, look up the result. The link between both ends is a flat numbering in which each menu
 * takes a block of ids as long as its entry count. build() and getMenuForFlatIndex() must agree on
 * that order, or a choice would land on the wrong entry.
 */
#include "lib/Merra_COptionMenu_WIN32.h"

#include <cstdio>

#include "Controls/Merra_COptionMenu.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/textfield/TextCodec.h"

namespace Merra {

namespace {

// Deeper trees are taken for a menu that holds itself somewhere below.
constexpr int kMaxDepth = 64;
// Native menus make no column breaks from this many entries on.
constexpr int32_t kColumnBreakLimit = 255;

// Prefix 3 with number 7 and title "Saw" gives "07 Saw". Prefixes outside 2 to 4 return the bare
// title, which also keeps the array index in range.
std::string prefixed(int32_t prefix, int32_t number, const char* title)
{
    static const char* const kFormats[] = {nullptr, nullptr, "%1d %s", "%02d %s", "%03d %s"};
    // No format is given for 1: the entry shows its title alone.
    if (prefix < 2 || prefix > 4)
        return title;
    // The first call just measures. The buffer gets one char more for the terminator that snprintf
    // writes, and the resize cuts it off again.
    const int length = std::snprintf(nullptr, 0, kFormats[prefix], int(number), title);
    if (length <= 0)
        return title;
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), kFormats[prefix], int(number), title);
    text.resize(size_t(length));
    return text;
}

}  // namespace

std::u16string COptionMenu_WIN32::toNativeText(const std::string& utf8) { return gui::toUtf16(utf8, kMaxTextUnits); }

bool COptionMenu_WIN32::buildMenu(COptionMenu* menu, gui::PopupMenu& out, int32_t& runningId)
{
    return build(menu, out.items, runningId, 0);
}

bool COptionMenu_WIN32::build(COptionMenu* menu, std::vector<gui::PopupItem>& out, int32_t& runningId, int depth)
{
    // Failing here happens before any id is taken. At the top it stops the pop-up; further down it
    // just costs the parent one entry.
    if (!menu || depth > kMaxDepth)
        return false;
    const int32_t base = runningId;
    const int32_t count = menu->getNbEntries();
    // The whole block is reserved before any submenu is built. A root with 5 entries has ids 0 to
    // 4; its first submenu, with 3 entries, gets 5 to 7, and the next one starts after that
    // submenu's own descendants.
    runningId += count;
    const bool showChecks = (menu->getStyle() & (kCheckStyle | kMultipleCheckStyle)) != 0;
    const int32_t perColumn = menu->getOptionInt();
    const CMenuItemList& items = *menu->getItems();
    // Separators count in i too, so both ids and prefix numbers step over them: an entry after a
    // separator at index 1 has id base + 2 and number 3.
    for (int32_t i = 0; i < int32_t(items.size()); ++i) {
        const CMenuItem* item = items[size_t(i)];
        gui::PopupItem entry;
        if (item->isSeparator()) {
            entry.separator = true;
            out.push_back(std::move(entry));
            continue;
        }
        entry.text = toNativeText(prefixed(menu->getPrefixNumbers(), i + 1, item->getTitleText()));
        // With 10 per column, breaks fall at indexes 10, 20 and so on; a separator at such a place
        // gets none.
        entry.columnBreak = count < kColumnBreakLimit && perColumn > 0 && i != 0 && i % perColumn == 0;
        const int32_t flags = item->getFlags();
        entry.grayed = (flags & CMenuItem::kDisabled) != 0;
        entry.disabled = (flags & CMenuItem::kTitle) != 0;
        entry.checked = showChecks && (flags & CMenuItem::kChecked) != 0;
        if (COptionMenu* subMenu = item->getSubmenu()) {
            entry.hasSubMenu = true;
            // The entry is left out, but the ids of its neighbours do not shift, as they come from
            // i.
            if (!build(subMenu, entry.subItems, runningId, depth + 1))
                continue;
        } else {
            // Entries with a submenu get no id here, though their place in the block stays
            // reserved.
            entry.id = base + i;
        }
        out.push_back(std::move(entry));
    }
    return true;
}

CPoint COptionMenu_WIN32::popupPosition(COptionMenu* menu)
{
    CRect rect = menu->getViewSize();
    CPoint origin;
    menu->localToFrame(origin);
    rect.offset(origin);
    CFrame* frame = menu->getFrame();
    if (frame && frame->getEditor()) {
        // The copy is the input, because the call writes its result into rect.
        CRect guiRect = rect;
        frame->toPlatformRect(rect, guiRect);
    }
    // The pop-up style opens over the control from its top edge, other styles open below it.
    CPoint corner(rect.left, (menu->getStyle() & kPopupStyle) ? rect.top : rect.bottom);
    if (frame) {
        double x = 0, y = 0;
        frame->getPosition(x, y);
        corner.x += x;
        corner.y += y;
    }
    // Cuts towards zero: 120.8 becomes 120 and -3.5 becomes -3.
    return CPoint(double(int64_t(corner.x)), double(int64_t(corner.y)));
}

COptionMenuResult COptionMenu_WIN32::resultForId(COptionMenu* menu, int32_t id)
{
    COptionMenuResult result;
    if (!menu || id < 0)
        return result;
    int32_t local = 0, nextBase = 0;
    // An id that belongs to no menu leaves the default result, as a null menu or a negative id
    // does.
    if (COptionMenu* found = menu->getMenuForFlatIndex(id, local, nextBase)) {
        result.menu = found;
        result.index = local;
    }
    return result;
}

COptionMenuResult COptionMenu_WIN32::popup(COptionMenu* menu)
{
    gui::PopupMenu native;
    int32_t runningId = 0;
    if (!menu || !buildMenu(menu, native, runningId))
        return {};
    const CPoint corner = popupPosition(menu);
    gui::PopupRequest request;
    // The request holds a pointer to this local menu, which therefore has to stay in place until
    // presentPopup() returns.
    request.menu = &native;
    request.x = int(corner.x);
    request.y = int(corner.y);
    request.owner = window_ ? os::nativeWindow(window_) : nullptr;
    const uint8_t* fontData = nullptr;
    uint32_t fontSize = 0;
    standardFont.getFontData(fontData, fontSize);
    request.font.data = fontData;
    request.font.size = fontSize;
    const int32_t id = gui::presentPopup(request);
    // The no-choice value is tested first, so it is not looked up as an id.
    return id == gui::kNoChoice ? COptionMenuResult{} : resultForId(menu, id);
}

}  // namespace Merra
