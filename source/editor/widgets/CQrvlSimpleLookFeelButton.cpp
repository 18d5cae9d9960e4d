/*
 * Paints a text button through the shared look and feel object, the on state choosing the pressed
 * appearance.
 */
#include "source/editor/widgets/CQrvlSimpleLookFeelButton.h"

#include "source/editor/widgets/CQuorvelLookAndFeel.h"

namespace Merra {

// Null text becomes an empty string, because a std::string must not be built from a null pointer.
CQrvlSimpleLookFeelButton::CQrvlSimpleLookFeelButton(const CRect& size, CFrame* frame, CControlListener* listener,
                                                     int32_t tag, const char* text)
    : Merra_ActionButton(size, frame, listener, tag, nullptr, 0, false, 1.0f), text_(text ? text : "")
{
}

void CQrvlSimpleLookFeelButton::draw(CDrawContext* context)
{
    gQuorvelLookAndFeel->drawButton(context, text_.c_str(), getViewSize(),
                                    isOn() ? CLookAndFeel::kButtonPressed : 0);
    setDirty(false);
}

}  // namespace Merra
