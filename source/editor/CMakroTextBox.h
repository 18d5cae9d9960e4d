#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"

class CQuorvel;

namespace Merra {
class CCustomOptionMenu;
class CModableKnob;
class CModulationSourceDropper;
class Merra_TextEdit;
}  // namespace Merra

// The name field of one macro: the macro's name, editable, over the handle the macro is dragged
// from onto a modulation target (the field's left edge shows the grip). Dimmed while no matrix
// slot holds the macro's source; the name fields of the two macro buttons offer the special mode
// on a right click. GUI thread.
class CMakroTextBox : public Merra::CViewContainer {
public:
    static constexpr uint8_t kUsedAlpha = 255;
    static constexpr uint8_t kUnusedAlpha = 127;
    static constexpr float kUsedDialAlpha = 1.0f;
    static constexpr float kUnusedDialAlpha = 0.7f;
    // The name edit leaves the handle this much on the left.
    static constexpr double kHandleWidth = 10.0;

    CMakroTextBox(const Merra::CSkinFile::textbox_item_t& item, Merra::CFrame* frame, CQuorvel* core, int32_t macroIndex);
    CMakroTextBox(const CMakroTextBox& other);
    ~CMakroTextBox() override;

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    const char* getClassName() const override { return "CMakroTextBox"; }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMakroTextBox(*this); }

    // The special-mode menu at the field.
    void handle_context();
    // The name from the preset, the name's alpha and the knob's by the source's use.
    void refreshFromPreset();
    // The committed text becomes the macro's name in the preset; the frame hears of it.
    void commitName(const char* text);

    void setKnob(Merra::CModableKnob* knob) { knob_ = knob; }
    void setButtonBox(bool on) { isButtonBox_ = on; }

    int32_t getMacroIndex() const { return macroIndex_; }
    bool isButtonBox() const { return isButtonBox_; }
    Merra::Merra_TextEdit* getNameEdit() const { return nameEdit_; }
    Merra::CModableKnob* getKnob() const { return knob_; }
    Merra::CModulationSourceDropper* getDropper() const { return dropper_; }
    Merra::CCustomOptionMenu* getContextMenu() const { return contextMenu_; }

private:
    void bindNameEdit();
    // The drag handle over the whole field, for the macro's source.
    Merra::CModulationSourceDropper* makeDropper(Merra::CFrame* frame);
    void applyColours();

    CQuorvel* core_;
    int32_t macroIndex_;
    Merra::Merra_TextEdit* nameEdit_ = nullptr;         // a child
    Merra::CModableKnob* knob_ = nullptr;               // a sibling, dials only
    Merra::CModulationSourceDropper* dropper_ = nullptr;  // a child
    bool isButtonBox_ = false;
    Merra::CCustomOptionMenu* contextMenu_ = nullptr;   // one reference
    Merra::CColor textColour_{255, 255, 255, 255};
};

// The macro button special-mode menu of a macro button's field or holder: one entry, "Macro Button
// Special Mode", ticked while the mode is on; choosing it switches the mode. Opens at the view's
// rectangle; the menu is made on first use.
void openMacroSpecialModeMenu(Merra::CCustomOptionMenu*& menu, Merra::CView* view, CQuorvel* core);
// The source "MMX_Macro <index>" of the core's matrix; null without one.
struct mod_source_t* findMacroSource(CQuorvel* core, int32_t macroIndex);

// Locating the source flashes the rectangle (in the view's coordinates) on the view's root frame.
// The callback the source had is replaced.
void assignShowMod(struct mod_source_t* source, const Merra::CRect& rect, Merra::CView* view);
// Takes the callback that assignShowMod installed out of the source (its views are going).
void releaseShowMod(struct mod_source_t* source);
