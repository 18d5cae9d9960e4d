#pragma once

#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CValueDragger.h"
#include "source/editor/widgets/CSimpleTextButton.h"

namespace Merra {

// The system page's one look for its controls, read from the skin when drawn: the rectangle
// filled and framed in the page's item colours (the fill doubled while lit), the text centred in
// the page's item font.
void drawSystemPageControl(CDrawContext* context, const CRect& rect, const char* text, bool lit);

// A row's menu: the current entry's title in the page's control look.
class CMyContextMenu : public CCustomOptionMenu {
public:
    CMyContextMenu(const CRect& size, CFrame* frame, CControlListener* listener);

    void draw(CDrawContext* context) override;
};

// The "Select..." control of a path row: lit while pressed; the release tells the listener
// wherever the mouse is, so that a row's dialog opens once per click.
class CSelectControl : public CControl {
public:
    CSelectControl(const CRect& size, CFrame* frame, CControlListener* listener);
    CSelectControl(const CSelectControl& other) = default;
    ~CSelectControl() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CSelectControl(*this); }
    const char* getClassName() const override { return "CSelectControl"; }

    bool isPressed() const { return pressed; }

    const char* title = "Select...";
    bool pressed = false;
};

// The content tab's text button in the page's control look, lit while pressed.
class CSyspageButton : public CSimpleTextButton {
public:
    CSyspageButton(const CRect& size, CControlListener* listener, const char* title);

    void draw(CDrawContext* context) override;
};

// The tuning field: typed like a text field, dragged vertically between its limits, reset to
// 440 Hz by the middle button. Every drag step tells the listener.
class TuneTextEdit : public Merra_TextEdit {
public:
    static constexpr float kDefaultTuning = 440.0f;

    TuneTextEdit(const CRect& size, CFrame* frame, CControlListener* listener, float minimum, float maximum);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // The value in Hz; the text shows it with three decimals.
    void setValue(float value) override;

    bool isDragging() const { return dragging; }

    CValueDragger dragger;
    bool dragging = false;
    float minValue;
    float maxValue;
};

}  // namespace Merra
