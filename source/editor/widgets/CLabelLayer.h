#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

namespace Merra {

// The static captions of a panel in one light view: each label a text centred on its x below
// its y, in the layer's colour, shown while its group bits meet the layer's mask. Flags from
// 0x400 on turn a caption vertical. With the skin's label blur above 0.1 a blurred black copy
// lies under every caption. Takes no mouse input.
class CLabelLayer : public CView {
public:
    static constexpr int32_t kDefaultMask = 31;
    // Each caption's rectangle reaches this far either side of its x.
    static constexpr double kHalfWidth = 100.0;
    // Flags from here on draw the caption rotated: by -pi/2 with kRotateLeftFlag, else +pi/2.
    static constexpr int32_t kVerticalFlags = 0x400;
    static constexpr int32_t kRotateLeftFlag = 0x400;
    // A skin blur at or below this draws no shadow pass.
    static constexpr float kMinShadowBlur = 0.1f;

    struct label_t {
        int32_t flags = 0;
        int32_t x = 0;
        int32_t y = 0;
        std::string text;
    };

    // The colour starts as the skin's label font colour.
    explicit CLabelLayer(const CRect& size);

    void addLabel(int32_t x, int32_t y, const char* text, int32_t flags);
    // The visible groups; callers redraw.
    void setTextStyle(int32_t mask) { mask_ = mask; }
    int32_t getMask() const { return mask_; }
    const std::vector<label_t>& getLabels() const { return labels_; }

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CLabelLayer(*this); }
    const char* getClassName() const override { return "CLabelLayer"; }

    CColor color;  // the font colour of every label

private:
    void drawLabels(CDrawContext* context, double height);

    std::vector<label_t> labels_;
    int32_t mask_ = kDefaultMask;
};

}  // namespace Merra
