#pragma once

#include "lib/Merra_CTextLabel.h"

namespace Merra {

// A caption in a fixed box: a text wider than the box at the label's font size is drawn a whole
// size smaller at a time, down to kSmallestSize, rather than cut at the box's edges.
class CFittedTextLabel : public CTextLabel {
public:
    static constexpr int32_t kSmallestSize = 9;

    using CTextLabel::CTextLabel;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CFittedTextLabel(*this); }
    const char* getClassName() const override { return "CFittedTextLabel"; }
};

}  // namespace Merra
