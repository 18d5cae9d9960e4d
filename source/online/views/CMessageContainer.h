#pragma once

#include <cstdint>
#include <string>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

namespace Merra {

// The message panel over a content-manager page: a coloured box 200 high across the middle with
// the message text and an optional "CLOSE" button. While shown it takes every press, so that
// nothing below is clicked.
class CMessageContainer : public CView {
public:
    // Box colours by kind; kind 3 is a wait message without its close button, kind 4 hides.
    static constexpr uint32_t kPlain = 0;
    static constexpr uint32_t kError = 1;
    static constexpr uint32_t kSuccess = 2;
    static constexpr uint32_t kWait = 3;
    static constexpr uint32_t kHide = 4;

    // Starts hidden.
    CMessageContainer(const CRect& size, CFrame* frame);

    void draw(CDrawContext* context) override;
    // The close button hides the panel; every press is answered handled.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    void showMessage(uint32_t kind, const std::string& text);

    // In the view's own coordinates (the top-left is 0, 0).
    const CRect& getBoxRect() const { return box_; }
    const CRect& getCloseButtonRect() const { return closeButton_; }
    const CRect& getTextRect() const { return textRect_; }
    const CColor& getColour() const { return colour_; }
    const std::string& getText() const { return text_; }
    bool isCloseButtonShown() const { return closeButtonShown_; }

private:
    // A rectangle of the view's own coordinates in its parent's, where it draws.
    CRect placed(const CRect& rect) const;

    std::string text_;
    CRect closeButton_;
    CRect textRect_;
    CColor colour_;
    CRect box_;
    bool closeButtonShown_ = true;
};

}  // namespace Merra
