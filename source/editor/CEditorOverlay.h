#pragma once

#include <cstdint>

#include "lib/Merra_CTextLabel.h"
#include "lib/Merra_CViewContainer.h"

namespace Merra {

class CFontDesc;

// The title strip of an editor overlay: the title centred, with corner brackets around a box
// just wider than the text. Font and colours come from the skin on every paint.
class CEditorOverlayHeader : public CTextLabel {
public:
    static constexpr double kHeight = 20.0;

    explicit CEditorOverlayHeader(const CRect& size);
    CEditorOverlayHeader(const CEditorOverlayHeader& other) = default;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CEditorOverlayHeader(*this); }
    const char* getClassName() const override { return "CEditorOverlayHeader"; }
};

// A page opened over the editor's pages (the sample, spectral, freeform, granular and drum
// sample editors derive from it): a container, hidden when built, that swallows the presses
// and moves its children leave, so nothing under it reacts. The derived editors override the
// show, hide and close hooks. GUI thread.
class CEditorOverlay : public CViewContainer {
public:
    CEditorOverlay(const CRect& size, CFrame* frame, bool withHeader);
    // The copy shares the header.
    CEditorOverlay(const CEditorOverlay& other) = default;

    // Shows or hides the children with the overlay.
    void setVisible(bool visible) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CEditorOverlay(*this); }
    const char* getClassName() const override { return "CEditorOverlay"; }

    // Hides, then repaints the frame under the overlay.
    virtual void hideOverlay();
    virtual void showOverlay();
    // Nothing here; a derived editor announces its closing.
    virtual void onClose() {}
    // The header's text; nothing without a header, as for the three setters below.
    virtual void setTitle(const char* text);

    void setHeaderFont(CFontDesc* font, int32_t size);
    void setHeaderFontColor(const CColor& colour);
    void setHeaderSize(const CRect& rect);

    CEditorOverlayHeader* getHeader() const { return header; }

protected:
    CEditorOverlayHeader* header = nullptr;  // a child, or none
};

}  // namespace Merra
