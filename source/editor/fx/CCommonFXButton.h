#pragma once

#include <memory>
#include <string>

#include "source/editor/widgets/Merra_ActionButtonModResponder.h"

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

// The on/off switch of the effect editors: a bracketed box whose lamp is lit in the key's
// colour while on, or in the modulation colour while a modulation moves the parameter. A key
// with a picture ("<key>.bitmap_path": off, on, then both hovered) shows its face instead, with
// the modulation as a ring, so the label on the face stays readable. Takes dropped modulation
// sources when the parameter carries a target. GUI thread.
class CCommonFXButton : public Merra_ActionButtonModResponder {
public:
    static constexpr float kBelowHalfDimming = 0.6f;

    CCommonFXButton(const char* key, Ostra::IPluginParameter* parameter);
    // The separate modulation control is not copied.
    CCommonFXButton(const CCommonFXButton& other);
    ~CCommonFXButton() override = default;

    void draw(CDrawContext* context) override;
    // At every idle pass: asks for a paint when modulation changes the lamp.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CCommonFXButton"; }
    CView* newCopy() const override { return new CCommonFXButton(*this); }

    const CColor& getColor() const { return colour_; }
    // A derived button's own modulation control: its values replace the embedded one's.
    void setModulationControl(std::unique_ptr<IModControl> control) { modControl_ = std::move(control); }
    IModControl* getModulationControl() const { return modControl_.get(); }

private:
    // The lamp's colour now, its alpha 0 when unlit.
    CColor currentLamp();
    // True while a modulation moves the parameter away from its base value.
    bool isModulated();
    // The key's picture, null without one.
    CBitmap* face();
    void drawFace(CDrawContext* context, const CColor& lamp);

    CColor colour_{255, 255, 255, 255};
    CColor drawnLamp_{0, 0, 0, 0};
    std::unique_ptr<IModControl> modControl_;
    std::string key_;
    bool faceRead_ = false;
    CBitmap* face_ = nullptr;  // owned by the skin's bitmap cache
    int32_t faceHeight_ = 0;   // of one state
    int32_t faceStates_ = 0;
};

}  // namespace Merra
