#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

// A bar of three buttons drawn from one film strip (one image of the whole bar per selection)
// that selects one of three plain values of its parameter and takes dropped modulation sources;
// the selection modulation reaches is drawn faintly over it.
class CMultiButtonBar : public Merra::CModResponderViewTemplate<Merra::CControl, Merra::IModDragNDropResponderMulti, 0>,
                        public Merra::IModControl {
public:
    using Template = Merra::CModResponderViewTemplate<Merra::CControl, Merra::IModDragNDropResponderMulti, 0>;
    static constexpr int32_t kButtons = 3;
    // The layer above the dials' shadows, and the opacity of the copy drawn there.
    static constexpr int32_t kCoverLayer = 11;
    static constexpr uint8_t kCoverAlpha = 140;
    static constexpr float kModulatedAlpha = 0.95f;

    // Rectangle prefix + ".pos", strip prefix + ".bitmap_path" with prefix + ".height_of_one",
    // buttons prefix + ".btn1.pos" to ".btn3.pos" in the bar's own coordinates (its parent's).
    CMultiButtonBar(const char* skinKey, Merra::CFrame* frame, CControlListener* listener, int32_t tag);
    CMultiButtonBar(const CMultiButtonBar& other) = default;

    void draw(Merra::CDrawContext* context) override;
    // The first button under the point (edges included) is selected; handled everywhere.
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    // The plain value 0, 1 or 2.
    void setValue(float value) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void setParameter(Ostra::IPluginParameter* parameter) override;

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CMultiButtonBar"; }
    Merra::CView* newCopy() const override { return new CMultiButtonBar(*this); }

    int32_t getSelection() const { return selection_; }
    int32_t getImageHeight() const { return imageHeight_; }
    const Merra::CRect& getButtonRect(int32_t index) const { return buttons_[index]; }

protected:
    // Selection i's image, and its copy at the cover layer.
    void drawSelection(Merra::CDrawContext* context, int32_t index);

    int32_t imageHeight_;
    int32_t selection_ = 0;
    Merra::CRect buttons_[kButtons];
};
