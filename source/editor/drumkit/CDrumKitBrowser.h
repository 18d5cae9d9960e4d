/*
 * The browser is a container for a list and a header, and CreateDrumKitBrowser is what puts the
 * three together. Mode and link exist twice, in the header and in the list: the header takes the
 * clicks and passes changes on, so code that sets one side must see to the other. The name display
 * has no pointer to the list; the two meet through messages sent to the frame.
 */
#pragma once

// The drum-kit browser of the routing area (the installed expansions, then an expansion's kits or
// sequences) and the kit name display with its previous and next buttons. GUI thread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Controls/Merra_ListView.h"
#include "lib/Merra_CViewContainer.h"
#include "source/content/ContentList.h"
#include "source/editor/drumkit/CDrumFileSaver.h"

class CExpansion;
class CQuorvel;

namespace Merra {

class CBitmap;
class CCustomOptionMenu;
class CDrumKitBrowserMenu;
class CMenuItem;

// The constructor leaves both child pointers null; the factory, a friend, adds the children and
// sets them.
class CDrumKitBrowser : public CViewContainer {
public:
    CDrumKitBrowser(const CRect& size, CFrame* frame, CQuorvel* core);
    ~CDrumKitBrowser() override;
    CDrumKitBrowserMenu* getHeader() const { return header_; }
    class CDrumKitBrowserFileView* getList() const { return list_; }

private:
    friend CDrumKitBrowser* CreateDrumKitBrowser(CFrame* frame, CQuorvel* core, const CRect& rect);
    CQuorvel* core_;
    CDrumKitBrowserMenu* header_ = nullptr;
    class CDrumKitBrowserFileView* list_ = nullptr;
};

class CDrumKitBrowserFileView : public Merra_ListView {
public:
    // The modes are also the indices into selectedRow_ and scroll_, so a mode must be 0 or 1.
    static constexpr int32_t kDrums = 0;
    static constexpr int32_t kSequences = 1;

    CDrumKitBrowserFileView(const CRect& size, CFrame* frame, CQuorvel* core);
    ~CDrumKitBrowserFileView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CDrumKitBrowserFileView"; }
    void drawItem(CDrawContext* context, const CRect& cell, int32_t row) override;
    void onItemClicked(int32_t row, const CRect& cell, const CPoint& where, CButtonState buttons) override;

    // The list takes the mode; the old mode's scroll offset is kept.
    void setMode(int32_t mode);
    int32_t getMode() const { return mode_; }
    // Sets the list's own flag; the square in the header does not follow.
    void setLink(bool on) { link_ = on; }
    bool getLink() const { return link_; }
    void setColours(const CColor& mouseOver, const CColor& selectedRow, const CColor& text, const CColor& selectedText);
    // The entries of the mode inside the current expansion, the back entry first.
    void buildEntries(int32_t mode, std::vector<ContentListEntry>& out) const;
    // Refreshes entries_ but not the rows, so fillRows has to follow or the row count is out of
    // step.
    void buildEntries() { buildEntries(mode_, entries_); }
    void fillRows();
    void copyExpansions();
    void openRow(int32_t row);
    // d = +1 next, -1 previous.
    void step(int32_t d);
    // The caller sends DrumSamplesChanged afterwards; a linked sequence is announced inside.
    void loadKit(const char* path);
    void loadSequence(const char* path);
    // Called when the header changed the mode while an expansion is open.
    void modeSwitched();

    // The mask keeps the index within the two slots: 2 reads slot 0, 3 reads slot 1.
    int32_t getSelectedRowOfMode(int32_t mode) const { return selectedRow_[size_t(mode & 1)]; }
    CExpansion* getCurrentExpansion() const { return current_; }
    const std::vector<ContentListEntry>& getEntries() const { return entries_; }
    const std::vector<CExpansion*>& getExpansions() const { return expansions_; }
    int32_t getHoveredRow() const { return hoveredRow_; }

private:
    void openExpansion(CExpansion* expansion);
    void selectStoredRow();
    const char* rowText(int32_t row, std::string& scratch) const;

    CQuorvel* core_;
    int32_t mode_ = kDrums;
    // One row for each mode, -1 for none, kept while the other mode is shown.
    std::array<int32_t, 2> selectedRow_{-1, -1};
    std::array<CPoint, 2> scroll_{};
    int32_t hoveredRow_ = -1;
    // In the scrolled coordinates of the cells; -1, -1 while no row is under the mouse.
    CPoint hoverPoint_{-1, -1};
    bool link_ = true;
    CColor mouseOver_, selectedRowColour_, text_, selectedText_;
    // The index is the row number, with the back entry at 0.
    std::vector<ContentListEntry> entries_;
    // Raw pointers that this class does not delete, read again when the expansions change.
    std::vector<CExpansion*> expansions_;
    // Null while the expansion list is shown; this decides what a row index means.
    CExpansion* current_ = nullptr;
};

// The header line: "Drums" and "Seq." halves and the link square between them.
class CDrumKitBrowserMenu : public CView {
public:
    CDrumKitBrowserMenu(const CRect& size, CDrumKitBrowserFileView* list);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    void setColours(const CColor& mouseOver, const CColor& selectedRow, const CColor& text, const CColor& selectedText);
    // Changes the header alone; the list has a setMode of its own.
    void setMode(int32_t mode) { mode_ = mode; }
    int32_t getMode() const { return mode_; }
    void setLink(bool on) { link_ = on; }
    bool getLink() const { return link_; }
    const CRect& getLinkRect() const { return linkRect_; }

private:
    CDrumKitBrowserFileView* list_;
    int32_t mode_ = 0;
    bool link_ = true;
    CRect linkRect_;
    CColor mouseOver_, selectedRow_, text_, selectedText_;
};

// The current kit's name with a menu button and previous / next buttons.
class CDrumKitNameDisplay : public CView {
public:
    // The tags start at 1, because onMenuChoice uses 0 for no item.
    static constexpr int32_t kSaveKitTag = 1;
    static constexpr int32_t kSaveKitAsTag = 2;
    static constexpr int32_t kSaveSequenceTag = 3;
    static constexpr int32_t kSaveSequenceAsTag = 4;

    CDrumKitNameDisplay(const char* keyPrefix, CFrame* frame, CQuorvel* core);
    ~CDrumKitNameDisplay() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

    const std::string& getText() const { return text_; }
    CCustomOptionMenu* getMenu() const { return menu_; }
    const CRect& getPrevRect() const { return prev_.rect; }
    const CRect& getNextRect() const { return next_.rect; }
    const CRect& getMenuRect() const { return menuRect_; }

private:
    struct Button {
        CBitmap* bitmap = nullptr;  // the skin's bitmap cache's
        // Relative to the view's top left corner.
        CRect rect;
        // Height of one image in the bitmap, and so the y at which the pressed image starts.
        int32_t heightOfOne = 0;
        bool pressed = false;
        const char* message = nullptr;
    };
    void readText();
    // The save entries, each enabled when it can write now.
    void rebuildMenu();
    void onMenuChoice(CMenuItem* item);
    void drawButton(CDrawContext* context, const Button& button);

    CQuorvel* core_;
    CDrumFileSaver kitSaver_;
    CDrumFileSaver sequenceSaver_;
    std::string text_;
    CColor fontColour_{255, 255, 255, 255};
    float fontSize_ = 12.0f;
    int32_t fontStyle_ = 0;
    CCustomOptionMenu* menu_ = nullptr;  // owned
    CBitmap* menuBitmap_ = nullptr;
    CRect menuRect_;
    // Set on the press and used on the release, when the menu opens.
    bool menuPressed_ = false;
    Button prev_, next_;
};

CDrumKitBrowser* CreateDrumKitBrowser(CFrame* frame, CQuorvel* core, const CRect& rect);

}  // namespace Merra
