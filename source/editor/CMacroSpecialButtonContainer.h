#pragma once

#include <cstdint>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/IMidiDropShapeDraw.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

class CQuorvel;

namespace Merra {
class CBitmap;
class CCustomOptionMenu;
}  // namespace Merra

// The holder of one macro button: the button bound to the macro's host parameter, and a drop
// target, so a modulation source dropped on it modulates the button. A right click offers the
// special mode in which the two macro buttons act together. GUI thread.
class CMacroSpecialButtonContainer
    : public Merra::CModResponderViewTemplate<Merra::CViewContainer, Merra::IModDragNDropResponderMulti, 1> {
public:
    using Template = Merra::CModResponderViewTemplate<Merra::CViewContainer, Merra::IModDragNDropResponderMulti, 1>;
    static constexpr uint8_t kHighlightFillAlpha = 60;

    // The button shows its effective state: its own state with the modulation of its parameter
    // applied. Four frames of one state's height: off, on, on while modulation holds it off, off
    // while modulation holds it on (the reversed-frames flag swaps the lit ones). The special
    // mode shows a strip of its own.
    class _button_ : public Merra::Merra_ActionButton, public Merra::IMidiDropShapeDraw {
    public:
        _button_(const Merra::CRect& size, Merra::CFrame* frame, Ostra::IPluginParameter* parameter, CQuorvel* core);
        _button_(const _button_& other);
        ~_button_() override;
        void draw(Merra::CDrawContext* context) override;
        void drawDropShape(Merra::CDrawContext* context, const Merra::CRect& rect) override;
        CView* newCopy() const override { return new _button_(*this); }

        // One reference taken of each.
        void setStrips(Merra::CBitmap* normal, Merra::CBitmap* special, int32_t heightOfOneState);
        // The target's scaled and additive amounts; either may be null.
        void setModulationValues(const float* scaled, const float* additive);
        // The frame the state and modulation give now.
        int32_t currentFrame() const;
        Merra::CBitmap* currentStrip() const;

    private:
        CQuorvel* core_;
        Merra::CBitmap* specialStrip_ = nullptr;
        Merra::CBitmap* normalStrip_ = nullptr;
        const float* scaledAmount_ = nullptr;
        const float* additiveAmount_ = nullptr;
        int32_t stripHeight_ = 0;
    };

    CMacroSpecialButtonContainer(const char* skinKey, Merra::CFrame* frame, CQuorvel* core, int32_t macroIndex);
    CMacroSpecialButtonContainer(const CMacroSpecialButtonContainer& other);
    ~CMacroSpecialButtonContainer() override;

    void drawRect(Merra::CDrawContext* context, const Merra::CRect& updateRect) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    const char* getClassName() const override { return "CMacroSpecialButtonContainer"; }
    CView* newCopy() const override { return new CMacroSpecialButtonContainer(*this); }

    void handle_context();
    int32_t getMacroIndex() const { return macroIndex_; }
    _button_* getButton() const { return button_; }
    Merra::CCustomOptionMenu* getContextMenu() const { return contextMenu_; }

private:
    CQuorvel* core_;
    int32_t macroIndex_;
    Merra::CCustomOptionMenu* contextMenu_ = nullptr;  // made at the first right click
    _button_* button_ = nullptr;                       // a child
};
