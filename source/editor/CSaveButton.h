#pragma once

// The whole-instrument preset button of the top bar: its menu loads a preset file through a
// file dialog, saves the sound to its own file or to one the user names, or, after a question,
// initialises every setting. GUI thread only.

#include <cstdint>
#include <string>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CView.h"

class CQuorvel;

namespace Merra {
class CCustomOptionMenu;
class CFrame;
class CMenuItem;
}  // namespace Merra

class CSaveButton : public Merra::CView, public CControlListener {
public:
    // The menu's tags.
    static constexpr int32_t kLoadTag = 1;
    static constexpr int32_t kSaveTag = 2;
    static constexpr int32_t kSaveAsTag = 3;
    static constexpr int32_t kInitializeTag = 4;
    // The pressed face lies this far down the element bitmap.
    static constexpr int32_t kFrameHeight = 42;
    static constexpr int32_t kElementId = 1;

    // At (477, 8), 86 x 42, on the frame; the frame may be null.
    CSaveButton(Merra::CFrame* parent, CQuorvel* core);
    // The same core and state, with a menu of its own.
    CSaveButton(const CSaveButton& other);
    ~CSaveButton() override;

    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    // Rebuilds the menu and opens it.
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseExited(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    Merra::CView* newCopy() const override { return new CSaveButton(*this); }
    const char* getClassName() const override { return "CSaveButton"; }

    void valueChanged(Merra::CControl* control) override;
    // What a chosen entry of the menu does.
    void handle_context(Merra::CMenuItem* entry);

    Merra::CCustomOptionMenu* getMenu() const { return menu_; }
    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hover_; }

private:
    void makeMenu();
    void saveTo(const std::string& path);
    void saveAs();

    Merra::CCustomOptionMenu* menu_ = nullptr;  // owned; its listener is this button
    CQuorvel* core_;
    bool hover_ = false;
    bool pressed_ = false;
};
