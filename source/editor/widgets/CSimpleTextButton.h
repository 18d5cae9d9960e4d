#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Controls/Merra_ActionButton.h"

// A flat text button without bitmap: momentary, on while the mouse is pressed; its press
// callback runs on mouse down with the button's value. It takes its frame when attached.
class CSimpleTextButton : public Merra::Merra_ActionButton {
public:
    using PressCallback = std::function<void(long value)>;

    CSimpleTextButton(const Merra::CRect& size, CControlListener* listener, const char* label);
    CSimpleTextButton(const CSimpleTextButton& other) = default;

    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    CView* newCopy() const override { return new CSimpleTextButton(*this); }

    void setPressCallback(PressCallback callback) { pressCallback_ = std::move(callback); }
    const std::string& getLabel() const { return label_; }

private:
    std::string label_;
    PressCallback pressCallback_;
};
