#pragma once

#include <cstdint>
#include <string>

#include "CORE/CBaseObject.h"

namespace Merra {

class CBitmap;
class COptionMenu;

// One entry of a menu: the title shown in a pop-up, the shorter text the control shows while the
// entry is current, flags, the caller's tag, and optional key text, icon and sub-menu. Counted:
// the menu's list holds one reference per entry.
class CMenuItem : public CBaseObject {
public:
    // Item flags.
    static constexpr int32_t kDisabled = 1;
    static constexpr int32_t kTitle = 2;
    static constexpr int32_t kChecked = 4;
    static constexpr int32_t kSeparator = 8;
    static constexpr int32_t kColumnBreak = 16;
    // The tag of separators and column breaks a menu makes itself.
    static constexpr int32_t kSeparatorTag = -9999;

    CMenuItem(const char* title, int32_t flags = 0, const char* key = nullptr, int32_t keyModifiers = 0,
              CBitmap* icon = nullptr);
    // Takes references to the sub-menu and the icon.
    CMenuItem(const char* title, COptionMenu* subMenu, CBitmap* icon = nullptr, int32_t tag = 0);
    // Copying an item has no use in the framework; it would share the sub-menu unclearly.
    CMenuItem(const CMenuItem&) = delete;
    ~CMenuItem() override;

    // The text before the first line break is the pop-up title, the text after it (up to the next
    // one) the control's text; without a second line both are the title. Null empties the title.
    virtual void setTitle(const char* title);
    virtual void setSubmenu(COptionMenu* subMenu);
    virtual void setKey(const char* key, int32_t keyModifiers = 0);
    virtual void setEnabled(bool enabled = true);
    virtual void setChecked(bool checked = true);
    virtual void setIsTitle(bool title = true);
    virtual void setIsSeparator(bool separator = true);
    virtual void setIcon(CBitmap* icon);
    virtual int32_t getFlags() const { return flags_; }
    // The control's text of the entry.
    virtual const char* getTitle() const { return displayTitle_.c_str(); }

    bool isEnabled() const { return !(flags_ & kDisabled); }
    bool isChecked() const { return (flags_ & kChecked) != 0; }
    bool isTitle() const { return (flags_ & kTitle) != 0; }
    bool isSeparator() const { return (flags_ & kSeparator) != 0; }
    bool isColumnBreak() const { return (flags_ & kColumnBreak) != 0; }
    // The pop-up's text of the entry.
    const char* getTitleText() const { return title_.c_str(); }
    const char* getKey() const { return key_; }
    int32_t getKeyModifiers() const { return keyModifiers_; }
    CBitmap* getIcon() const { return icon_; }
    COptionMenu* getSubmenu() const { return subMenu_; }
    void setTag(int32_t tag) { tag_ = tag; }
    int32_t getTag() const { return tag_; }

private:
    void setFlag(int32_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }

    std::string title_;
    std::string displayTitle_;
    char* key_ = nullptr;
    COptionMenu* subMenu_ = nullptr;
    CBitmap* icon_ = nullptr;
    int32_t flags_ = 0;
    int32_t keyModifiers_ = 0;
    int32_t tag_ = 0;
};

}  // namespace Merra
