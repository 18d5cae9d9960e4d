#pragma once

#include <cstdint>

#include "source/editor/widgets/Merra_TextEditModable.h"

namespace Merra {

class CCustomOptionMenu;
class CMenuItem;

// The "SPEED:" value of an envelope: a speed factor from 1/10 to 10 over a normalised parameter
// (0.5 is the factor 1). A vertical drag moves it with musical snap points (400 pixels span the
// range), a right click offers the fractions and multiples in a two-column menu, and while the
// parameter is modulated the modulated factor is shown in the modulation colour. GUI thread.
class CTimeScaleControl : public Merra_TextEditModable {
public:
    static constexpr float kDragStep = 0.0025f;  // per pixel
    static constexpr int32_t kDragCursorKind = 3;
    static constexpr int32_t kMenuColumnLength = 9;

    CTimeScaleControl(const CRect& rect, Ostra::IPluginParameter* parameter);
    // The speed menu is the copy's own.
    CTimeScaleControl(const CTimeScaleControl& other);
    ~CTimeScaleControl() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // An open speed menu closes with the control.
    bool removed(CView* parent) override;
    // The modulated value becomes the modulated speed factor while a parameter is bound.
    bool calcModulatedValue(int32_t flags) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CTimeScaleControl"; }
    CView* newCopy() const override { return new CTimeScaleControl(*this); }

    // The normalised value of a factor in thousandths, limited to 0..1.
    static float normalizedOfSpeed(int32_t thousandths);
    // The factor in thousandths a drag lands on: quantised, then snapped to the musical points.
    static int32_t snapDraggedSpeed(int32_t thousandths);

    CCustomOptionMenu* getSpeedMenu() const { return speedMenu_; }

private:
    void buildSpeedMenu();
    void chooseSpeed(CMenuItem* item);
    // Reports a new value to the parameter, the host and the listener.
    void takeValue(float value);

    CCustomOptionMenu* speedMenu_ = nullptr;
    double dragStartValue_ = 0.0;
    double dragStartY_ = 0.0;
    double lastDragY_ = 0.0;
};

}  // namespace Merra
