#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "source/editor/widgets/CEnvelopeOptionBar.h"

namespace Merra {

class CCustomOptionMenu;
class CEnvDummyParameter;

// The "MODE:" selector of an envelope's play mode: shows the envelope's mode as read at each
// draw, sets it from a pop-up of the seven modes and tells the frame "@LoopModeChanged", on which
// the envelope displays re-read their markers. Bound to a stand-in parameter of its own so that
// its hint reads "ENVELOPE MODE: <mode>". GUI thread.
class CEnvelopeOptionBar::CLoopModeControl : public CControl, public CControlListener {
public:
    static constexpr int32_t kModeCount = 7;
    static constexpr int32_t kTimedReleaseBit = 0x1000;

    CLoopModeControl(const CRect& rect, CFrame* frame, libFX::CNPointEnvelope* envelope, const CColor& labelColour,
                     const CColor& valueColour);
    // The same rectangles, colours, text and envelope, with a menu and a parameter of its own.
    CLoopModeControl(const CLoopModeControl& other);
    ~CLoopModeControl() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    // An open pop-up closes with the control.
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CLoopModeControl"; }
    CView* newCopy() const override { return new CLoopModeControl(*this); }

    // The menu's choice.
    void valueChanged(CControl* control) override;
    using CControl::valueChanged;

    // The selector's text of a mode word: empty outside the table.
    static const char* modeText(int32_t mode);

    void setEnvelope(libFX::CNPointEnvelope* envelope);
    libFX::CNPointEnvelope* getEnvelope() const { return envelope_; }
    CCustomOptionMenu* getMenu() const { return menu_; }
    CEnvDummyParameter* getModeParameter() const { return parameter_; }
    const char* getCurrentText() const { return currentText_; }
    const CRect& getValueRect() const { return valueRect_; }
    const CRect& getLabelRect() const { return labelRect_; }

private:
    // The parameter and the menu, each the control's own.
    void build(CFrame* frame);
    const char* textOfEnvelope() const;

    libFX::CNPointEnvelope* envelope_;
    CCustomOptionMenu* menu_ = nullptr;
    CPoint lastMouse_{-1, -1};
    CEnvDummyParameter* parameter_ = nullptr;
    const char* currentText_ = "";
    CRect valueRect_;
    CRect labelRect_;
    CColor labelColour_;
    CColor valueColour_;
};

}  // namespace Merra
