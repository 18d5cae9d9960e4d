/*
 * Keeps one menu entry's texts, flags and key text, with links to its icon and sub-menu. Both
 * constructors pass the title through setTitle, which splits it into pop-up text and control text.
 * Icon and sub-menu are counted references, taken when set and dropped when replaced or in the
 * destructor, while the key text is a heap copy the item owns.
 */
#include "Controls/Merra_CMenuItem.h"

#include <cstring>

#include "Controls/Merra_COptionMenu.h"
#include "lib/Merra_CBitmap.h"

namespace Merra {

namespace {

char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

CMenuItem::CMenuItem(const char* title, int32_t flags, const char* key, int32_t keyModifiers, CBitmap* icon)
    : key_(copyText(key)), icon_(icon), flags_(flags), keyModifiers_(keyModifiers)
{
    setTitle(title);
    if (icon_)
        icon_->remember();
}

CMenuItem::CMenuItem(const char* title, COptionMenu* subMenu, CBitmap* icon, int32_t tag)
    : subMenu_(subMenu), icon_(icon), tag_(tag)
{
    setTitle(title);
    if (subMenu_)
        subMenu_->remember();
    if (icon_)
        icon_->remember();
}

CMenuItem::~CMenuItem()
{
    if (icon_)
        icon_->forget();
    if (subMenu_)
        subMenu_->forget();
    delete[] key_;
}

void CMenuItem::setTitle(const char* title)
{
    title_.clear();
    if (!title)
        return;
    const char* lineBreak = std::strchr(title, '\n');
    if (!lineBreak) {
        title_ = title;
        displayTitle_ = title_;
        return;
    }
    // "Quarter note\n1/4\nx" gives the pop-up text "Quarter note" and the control text "1/4"; the
    // third line is dropped.
    title_.assign(title, lineBreak);
    const char* second = lineBreak + 1;
    if (!*second) {
        displayTitle_ = title_;
        return;
    }
    const char* secondEnd = std::strchr(second, '\n');
    if (secondEnd)
        displayTitle_.assign(second, secondEnd);
    else
        displayTitle_ = second;
}

void CMenuItem::setSubmenu(COptionMenu* subMenu)
{
    // Remembered first: the new menu may be the old one.
    if (subMenu)
        subMenu->remember();
    if (subMenu_)
        subMenu_->forget();
    subMenu_ = subMenu;
}

void CMenuItem::setIcon(CBitmap* icon)
{
    if (icon)
        icon->remember();
    if (icon_)
        icon_->forget();
    icon_ = icon;
}

void CMenuItem::setKey(const char* key, int32_t keyModifiers)
{
    // Copied before the old text is freed, so a caller may pass the pointer it got from getKey.
    char* copy = copyText(key);
    delete[] key_;
    key_ = copy;
    keyModifiers_ = keyModifiers;
}

// The stored bit is the negative one, hence the inversion: an item with no flags is enabled.
void CMenuItem::setEnabled(bool enabled) { setFlag(kDisabled, !enabled); }
void CMenuItem::setChecked(bool checked) { setFlag(kChecked, checked); }
void CMenuItem::setIsTitle(bool title) { setFlag(kTitle, title); }
void CMenuItem::setIsSeparator(bool separator) { setFlag(kSeparator, separator); }

}  // namespace Merra
