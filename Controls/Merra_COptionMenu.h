#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CParamDisplay.h"

namespace Merra {

class COptionMenu;
using CMenuItemList = std::vector<CMenuItem*>;

// Style bits of a display that menus read.
constexpr uint32_t kCheckStyle = 0x1;
constexpr uint32_t kPopupStyle = 0x200;  // the pop-up opens over the control instead of below it
constexpr uint32_t kMultipleCheckStyle = 0x400;  // radio style: only the current entry is checked

// A control that shows the current entry of its list and pops up the list when clicked. Its value
// is the value index of the current entry: its position among the entries that are not
// separators. Positions ("raw" indexes) count every entry. Entries may open sub-menus, which are
// option menus themselves. The added operations call each other through their virtual slots, so
// a derived menu that replaces one changes every caller. Used on the editor's thread only.
class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag,
                CBitmap* background = nullptr, CBitmap* pressedBackground = nullptr, uint32_t style = 0);
    // One entry per text, "-" a separator; binds the parameter when one is given.
    COptionMenu(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter, const char* const* entries,
                int32_t count);
    // The same items (shared), a fresh selection and no last result.
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new COptionMenu(*this); }
    const char* getClassName() const override { return "COptionMenu"; }
    // The display text at half alpha when disabled, over the pressed background while focused.
    void draw(CDrawContext* context) override;
    // Left and right buttons pop the menu up; always answers without capture then.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // Makes the entry of the value index floor(value + 0.02) current.
    void setValue(float value) override;
    void valueChanged() override;

    // A title "-" appends a separator, ignoring index and flags. Index -1 appends.
    virtual CMenuItem* addEntry(const char* title, int32_t index = -1, int32_t flags = 0);
    virtual CMenuItem* addEntrySubMenu(COptionMenu* subMenu, const char* title);
    // Takes over the caller's reference. Indexes outside 0..count append.
    virtual CMenuItem* addEntryItem(CMenuItem* item, int32_t index = -1);
    // "A|B|C": entry C in sub-menu B of entry A, making the sub-menus that are missing.
    virtual CMenuItem* addEntryByPath(const char* path, int32_t index = -1, int32_t flags = 0);
    // One entry per piece between bars, each tagged with its running number.
    virtual void addEntriesFromString(const char* text);
    virtual CMenuItem* addSeparator();
    virtual CMenuItem* addSectionTitle();
    virtual CMenuItem* getCurrent() const;
    // Raw: the position; otherwise the value index.
    virtual int32_t getCurrentIndex(bool raw = false) const;
    // Positions of 0 and below give the first entry.
    virtual CMenuItem* getEntry(int32_t position) const;
    virtual CMenuItemList* getItems() { return &menuItems_; }
    virtual CMenuItem* findEntryByTag(int32_t tag) const;
    virtual int32_t getNbEntries() const { return int32_t(menuItems_.size()); }
    virtual bool setCurrentItem(CMenuItem* item);
    // Raw: a position (refused for separators); otherwise a value index, clamped to the last entry.
    virtual bool setCurrent(int32_t index, bool raw = true);
    virtual bool findIndexByTitle(const char* title);
    virtual bool setCurrentByTag(int32_t tag);
    // The current position and text stay as they are.
    virtual bool removeEntry(int32_t position);
    virtual bool removeAllEntries();
    virtual bool checkEntry(int32_t position, bool checked);
    // Checks only the entry at the position; -1 clears every check of the whole tree.
    virtual bool checkEntryAlone(int32_t position);
    virtual bool isCheckedEntry(int32_t position) const;
    virtual void uncheckAll();
    // Entries per pop-up column; below 1 a single column.
    virtual void setOptionInt(int32_t entriesPerColumn) { entriesPerColumn_ = entriesPerColumn; }
    virtual int32_t getOptionInt() const { return entriesPerColumn_; }
    // 0 to 4: how the native pop-up numbers its entries; other values are ignored.
    virtual void setPrefixNumbers(int32_t prefix);
    // Shows the native pop-up and applies the choice; false when nothing was chosen.
    virtual bool popup();
    virtual COptionMenu* createSubMenu(CFrame* frame);
    virtual void enablePathEntries() { pathMode_ = true; }
    virtual void updateDisplayText();

    void setDisplayText(const char* text) { displayText_ = text ? text : ""; }
    const char* getDisplayText() const { return displayText_.c_str(); }
    // The menu of the last choice (this one or a sub-menu) and the value index chosen there.
    COptionMenu* getLastResult(int32_t& index) const;
    COptionMenu* getSubMenu(int32_t position) const;
    CMenuItem* findItemByTitle(const char* title) const;
    // Every menu of the tree owns a block of consecutive ids: this menu's entries first, then
    // each sub-menu's block (depth first) in the order of the entries holding them.
    COptionMenu* getMenuForFlatIndex(int32_t id, int32_t& localIndex, int32_t& nextBase);
    int32_t getIndexWithoutSeparators(int32_t position) const;

    int32_t getPrefixNumbers() const { return prefixNumbers_; }
    int32_t getLastButtons() const { return lastButtons_; }
    CBitmap* getPressedBackground() const { return pressedBackground_; }
    const CPoint& getPopupOffset() const { return popupOffset_; }
    void setPopupOffset(const CPoint& offset) { popupOffset_ = offset; }
    bool getPathMode() const { return pathMode_; }

private:
    CPoint popupOffset_;
    CMenuItemList menuItems_;
    std::string displayText_;
    int32_t currentIndex_ = -1;
    CBitmap* pressedBackground_ = nullptr;
    int32_t lastButtons_ = 8;
    int32_t entriesPerColumn_ = -1;
    int32_t lastResult_ = -1;
    int32_t prefixNumbers_ = 0;
    COptionMenu* lastMenu_ = nullptr;  // not counted
    bool pathMode_ = false;
};

}  // namespace Merra
