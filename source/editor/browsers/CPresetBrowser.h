#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_ObjectConstructorInfoBase.h"

class IPresetBrowserInterface;

namespace Merra {
class CBitmap;
class CFontDesc;
class CFrame;
class COptionMenu;
class Merra_ActionButton;
class Merra_TextEdit;
}  // namespace Merra

namespace Notify {
// Sent to the frame after a kind restored its factory presets.
extern const char PresetFolderChanged[];
}  // namespace Notify

// Four characters as one tag, the first in the most significant byte.
constexpr int32_t presetBrowserTag(const char (&text)[5])
{
    return int32_t(uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
                   uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3])));
}

// The preset strip of a module or an effect editor: the current preset's name between a
// previous and a next arrow, a menu button, and the preset menu with the kind's presets
// (grouped by subfolder) and its commands. It works only through the preset kind's interface,
// so one view serves every kind. Every menu opening and every step rescans the kind's folder
// first. GUI thread only.
class CPresetBrowser : public Merra::CViewContainer, public CControlListener {
public:
    // Style bits.
    static constexpr int32_t kBrowserMenuAtLeft = 1;  // menu button at the left; a left click on the name opens the menu
    static constexpr int32_t kBrowserSplitMenu = 2;   // menu button: commands only; right click: presets only
    static constexpr int32_t kBrowserNameFrame = 4;   // corner brackets around the name
    static constexpr int32_t kBrowserNoNameField = 8;

    // Menu tags; presets carry their list index.
    static constexpr int32_t kTagSave = 0xFFFF;
    static constexpr int32_t kTagSaveAs = 0x10000;
    static constexpr int32_t kTagDelete = 0x10001;
    static constexpr int32_t kTagRename = 0x10002;
    static constexpr int32_t kTagOpenFolder = 0x10003;
    static constexpr int32_t kTagFactory = 0x10004;
    static constexpr int32_t kTagDefault = 0x10005;
    static constexpr int32_t kTagFirstMenuEntry = 100000;
    static constexpr int32_t kEntriesPerColumn = 32;

    // What the browser is built from, in this order; members not set stay zero.
    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;

        int32_t kind = 0;
        double left = 0, top = 0, right = 0, bottom = 0;
        int32_t tag = 0;  // the style bits above; also the view's tag
        Merra::CFrame* frame = nullptr;
        IPresetBrowserInterface* presetInterface = nullptr;  // not owned
        Merra::CBitmap* leftArrow = nullptr;  // not counted: the bitmap cache keeps it
        Merra::CBitmap* rightArrow = nullptr;
        Merra::CBitmap* contextButton = nullptr;
        double arrowOffsetX = 0, arrowOffsetY = 0;
        int32_t contextOffset = 0;
        int32_t rightArrowOffset = 0;
        // The buttons' mouse areas are their rectangles shrunk by these on each side.
        double hitInsetX = 0, hitInsetY = 0;
    };

    explicit CPresetBrowser(const CInfo& info);
    // The same kind, style and settings, with a menu and children of its own.
    CPresetBrowser(const CPresetBrowser& other);
    ~CPresetBrowser() override;

    // The kind's name display becomes this browser's name field.
    void setPresetInterface(IPresetBrowserInterface* presetInterface);
    IPresetBrowserInterface* getPresetInterface() const { return kindAlive() ? presetInterface_ : nullptr; }
    // The three do nothing without a name field.
    virtual void setNameFont(Merra::CFontDesc* font, int32_t size);
    virtual void setNameColor(const Merra::CColor& colour);
    virtual void setNameTextStyle(int32_t style);

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    bool removed(Merra::CView* parent) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    void drawBackgroundRect(Merra::CDrawContext* context, const Merra::CRect& rect) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CPresetBrowser"; }
    Merra::CView* newCopy() const override { return new CPresetBrowser(*this); }

    void valueChanged(Merra::CControl* control) override;

    // Builds, shows and carries out the preset menu; with onlyCommands and the split style, the
    // commands alone.
    void showPresetMenu(bool onlyCommands);
    void savePresetAsDialog();
    // With useCurrentEntry a name equal to the current entry's rewrites that entry's own file.
    void savePresetTo(const char* path, bool useCurrentEntry);
    // The desktop's file browser on the kind's folder.
    void openPresetFolder();
    // One step through the visiting order: grouped entries first, then the others, wrapping.
    void stepPreset(bool forward);

    const CInfo& getInfo() const { return info_; }
    int32_t getStyle() const { return style_; }
    Merra::CFontDesc* getNameFont() const;
    int32_t getNameFontSize() const;
    Merra::CColor getNameColor() const;
    int32_t getNameTextStyle() const;
    Merra::COptionMenu* getMenu() const { return menu_; }
    Merra::Merra_ActionButton* getPrevButton() const { return prevButton_; }
    Merra::Merra_ActionButton* getNextButton() const { return nextButton_; }
    Merra::Merra_ActionButton* getMenuButton() const { return menuButton_; }
    Merra::Merra_TextEdit* getNameField() const { return nameField_; }

    // The field's tags: showing the name, and a rename under way.
    static constexpr int32_t kNameTag = presetBrowserTag("name");
    static constexpr int32_t kRenameTag = presetBrowserTag("rnam");

private:
    void buildChildren();
    // The kind's lifetime, where the kind tells it; a kind gone is no kind.
    bool kindAlive() const;
    void linkKindDisplay();
    void unlinkKindDisplay();
    Merra::Merra_ActionButton* makeButton(const Merra::CRect& rect, Merra::CBitmap* bitmap);
    void addCommands(int32_t flags, int32_t current);
    void addPresets(int32_t current);
    void carryOut(int32_t tag);
    void showLoadedName(int32_t index);

    CInfo info_;
    IPresetBrowserInterface* presetInterface_ = nullptr;  // not owned
    std::weak_ptr<const bool> kindLife_;
    bool kindHasLife_ = false;
    Merra::COptionMenu* menu_ = nullptr;  // owned; never a child
    Merra::Merra_ActionButton* prevButton_ = nullptr;
    Merra::Merra_ActionButton* nextButton_ = nullptr;
    Merra::Merra_ActionButton* menuButton_ = nullptr;
    Merra::Merra_TextEdit* nameField_ = nullptr;
    int32_t style_ = 0;
};
