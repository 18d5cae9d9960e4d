#pragma once

#include <cstdint>

#include "lib/Merra_CViewContainer.h"

namespace Merra {

class CBitmap;
class CVUBar;

// A stereo level meter: the left and right bars in one transparent view that covers both. The
// editor's main output meter; its owner feeds it the output's level pair.
class CStereoVUView : public CViewContainer {
public:
    // The rectangles are in the parent's coordinates; the view takes their union. The bitmap is
    // shared by both bars and not owned. The integer is the skin's zero offset, which a stereo
    // meter does not use.
    CStereoVUView(const CRect& leftRect, const CRect& rightRect, CBitmap* bitmap, int32_t zeroOffset,
                  int32_t horizontal);

    // Linear peak levels; both bars redraw.
    void setLevels(float left, float right);

    CVUBar* getLeftBar() const { return leftBar_; }
    CVUBar* getRightBar() const { return rightBar_; }

private:
    CVUBar* leftBar_ = nullptr;   // children of the view
    CVUBar* rightBar_ = nullptr;
};

}  // namespace Merra
