#pragma once

// The message box a frame shows on top, and where to click one of its buttons.

#include <cmath>
#include <string>

#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CFrame.h"

namespace testsupport {

// The open box that lies on top of the frame's views; null when none is open there.
inline Merra::CBasicMessageBox* topMessageBox(Merra::CFrame* frame)
{
    const int32_t count = frame ? frame->getNbViews() : 0;
    auto* box = count ? dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(count - 1)) : nullptr;
    return box && !box->isClosed() ? box : nullptr;
}

// The centre of the button with the caption, in whole frame units; false when the box has none.
inline bool messageBoxButtonCentre(Merra::CBasicMessageBox* box, const char* caption, Merra::CPoint& centre)
{
    if (!box)
        return false;
    for (const Merra::CBasicMessageBox::Button& button : box->getButtons())
        if (std::string(button.text) == caption) {
            centre = Merra::CPoint(std::floor((button.rect.left + button.rect.right) / 2),
                                   std::floor((button.rect.top + button.rect.bottom) / 2));
            return true;
        }
    return false;
}

}  // namespace testsupport
