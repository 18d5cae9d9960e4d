#pragma once

#include <cstdint>
#include <memory>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

struct mod_target_t;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {
class CMerrabelEditor;
class IModControl;
}

// The pass band of an oscillator's spectral high-pass and low-pass over its scope: a bar from
// the high-pass edge (left) to the low-pass edge (right), both normalised values across the
// width, with a handle at each edge to drag and a drop zone at each for modulation sources.
// While the mouse is away the band follows the live modulation. GUI thread.
class COscFilterSlider
    : public Merra::CModResponderViewTemplate<Merra::CView, Merra::IModDragNDropResponderMulti, 0> {
public:
    static constexpr double kHandleWidth = 4.0;
    static constexpr double kZoneHalfWidth = 10.0;
    static constexpr double kMinimumGap = 6.0;
    static const Merra::CColor kCrossedColour;

    COscFilterSlider(const Merra::CRect& rect, Merra::CFrame* frame, Ostra::IPluginParameter* lowPass,
                     Ostra::IPluginParameter* highPass);
    ~COscFilterSlider() override;
    COscFilterSlider(const COscFilterSlider&) = delete;
    COscFilterSlider& operator=(const COscFilterSlider&) = delete;

    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseExited(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;

    float getLowPass() const { return lowPassValue_; }
    float getHighPass() const { return highPassValue_; }
    const Merra::CRect& getShownBand() const { return shown_; }
    const Merra::CRect& getTargetBand() const { return target_; }
    Ostra::IPluginParameter* getDragged() const { return dragged_; }
    float getDragLimit() const { return limit_; }

    Merra::CColor barColour{255, 255, 255, 255};
    Merra::CColor handleColour{255, 255, 255, 255};

private:
    double xOf(float value) const;
    void placeBand();
    void readValues(bool modulated);

    Ostra::IPluginParameter* lowPass_;
    Ostra::IPluginParameter* highPass_;
    Merra::CPoint mouse_{-1, -1};
    float lowPassValue_ = 0.0f;
    float highPassValue_ = 1.0f;
    Merra::CRect shown_;
    Merra::CRect target_;
    float limit_ = 0.0f;
    Ostra::IPluginParameter* dragged_ = nullptr;
    mod_target_t* lowPassTarget_ = nullptr;
    mod_target_t* highPassTarget_ = nullptr;
    std::unique_ptr<Merra::IModControl> lowPassReadout_;
    std::unique_ptr<Merra::IModControl> highPassReadout_;
    bool lowPassModulated_ = false;
    bool highPassModulated_ = false;
    // The editor the parameters were registered with; the frame may be gone at destruction.
    Merra::CMerrabelEditor* editor_ = nullptr;
};

// The oscillator's polarity switch: a circle with a diagonal slash, full strength when on and
// half when off; each click flips it.
class CInvertButton : public Merra::Merra_ActionButton {
public:
    CInvertButton(const Merra::CRect& rect, Merra::CFrame* frame, Ostra::IPluginParameter* parameter);
    void draw(Merra::CDrawContext* context) override;
    // The circle centred on the button, half-size 0.28 of its height.
    void placeCircle();

    Merra::CRect circle;
    Merra::CColor invertColour{255, 255, 255, 255};
};
