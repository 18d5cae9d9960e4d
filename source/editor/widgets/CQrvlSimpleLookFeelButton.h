#pragma once

#include <cstdint>
#include <string>

#include "Controls/Merra_ActionButton.h"

namespace Merra {

// A text button without bitmaps, drawn by the product's look and feel: pressed while on.
class CQrvlSimpleLookFeelButton : public Merra_ActionButton {
public:
    CQrvlSimpleLookFeelButton(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag,
                              const char* text);
    CQrvlSimpleLookFeelButton(const CQrvlSimpleLookFeelButton& other) = default;

    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CQrvlSimpleLookFeelButton(*this); }

    void setText(const char* text) { text_ = text ? text : ""; }
    const std::string& getText() const { return text_; }

private:
    std::string text_;
};

}  // namespace Merra
