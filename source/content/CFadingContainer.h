#pragma once

// A container shown and hidden as a whole: its own visibility changes, its children keep
// theirs. Mouse presses and moves go to the children and are always answered handled, so
// nothing under the container takes them. The base of the browser's panes. GUI thread.

#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CViewContainer.h"

class CFadingContainer : public Merra::CViewContainer {
public:
    CFadingContainer(const Merra::CRect& size, Merra::CFrame* frame);

    void setVisible(bool visible) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CView* newCopy() const override { return new CFadingContainer(*this); }
    const char* getClassName() const override { return "CFadingContainer"; }

    // The fade's clock and a flag byte for whoever drives the fade.
    Merra::CAnimationTimer animation;
    uint8_t flag = 0;
};
