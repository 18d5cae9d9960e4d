#pragma once

#include "source/editor/fx/CCommonFXButton.h"

namespace Merra {

// A momentary text button on the effect editors' look: a framed box or corner brackets with a
// caption. Its release sends "@OpenEQPopup" down its frame's view tree. GUI thread.
class CSoftButton : public CCommonFXButton, public CControlListener {
public:
    static constexpr int32_t kCaptionSize = 64;

    explicit CSoftButton(const char* key);

    void setCaption(const char* caption);
    const char* getCaption() const { return caption_; }

    void draw(CDrawContext* context) override;
    void valueChanged(CControl* control) override;
    using CCommonFXButton::valueChanged;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CSoftButton"; }
    CView* newCopy() const override;

    int32_t getFrameStyle() const { return frameStyle_; }

private:
    char caption_[kCaptionSize] = {};
    CColor captionColour_{255, 255, 255, 255};
    float captionSize_ = 12.0f;
    int32_t captionStyle_ = 0;
    int32_t frameStyle_ = 0;
    CColor frameColour_{255, 255, 255, 0};
    CColor fillColour_{255, 255, 255, 0};
    float lineWidth_ = 1.0f;
};

}  // namespace Merra
