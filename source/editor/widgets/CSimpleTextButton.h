#pragma once

#include <functional>
#include <string>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CColor.h"

// A flat text button without a bitmap, in fixed colours with the editor font: the base of the
// system page's buttons. Momentary: on while pressed; its press callback runs on mouse down with
// the button's value. It takes its frame when attached.
class CSimpleTextButton : public Merra::Merra_ActionButton {
public:
    using PressCallback = std::function<void(long value)>;

    static const Merra::CColor kFillOff;
    static const Merra::CColor kFillOn;
    static const Merra::CColor kFontOff;
    static const Merra::CColor kFontOn;
    static constexpr double kFontSize = 10.0;

    CSimpleTextButton(const Merra::CRect& size, CControlListener* listener, const char* label);
    CSimpleTextButton(const CSimpleTextButton& other) = default;

    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CView* newCopy() const override { return new CSimpleTextButton(*this); }

    void setPressCallback(PressCallback callback) { pressCallback_ = std::move(callback); }
    void setLabel(const char* label) { label_ = label ? label : ""; }
    const std::string& getLabel() const { return label_; }

private:
    std::string label_;
    PressCallback pressCallback_;
};
