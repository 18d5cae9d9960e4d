#pragma once

namespace Merra {

class CDrawContext;
struct CRect;

// A control that outlines itself while a MIDI controller assignment is dragged over it; the
// assignment view asks the control under the mouse.
class IMidiDropShapeDraw {
public:
    virtual void drawDropShape(CDrawContext* context, const CRect& rect) = 0;

protected:
    ~IMidiDropShapeDraw() = default;
};

}  // namespace Merra
