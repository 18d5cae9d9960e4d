#pragma once

#include "lib/Merra_CRect.h"

namespace Merra {

class CFrame;

// A view class with a modulation drop target added: the view as it is, carrying the drop
// interface. The flags are the drop behaviour's own; 0 is a plain view whose zones are in the
// parent's coordinates.
template <class ViewBase, class DropResponder, int kFlags>
class CModResponderViewTemplate : public ViewBase, public DropResponder {
public:
    static constexpr int kResponderFlags = kFlags;

    CModResponderViewTemplate(const CRect& size, CFrame* frame) : ViewBase(size, frame) {}
};

}  // namespace Merra
