#pragma once

#include <cstdint>
#include <memory>

#include "framework/ParameterProperty.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/CGainReductionView.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

class CFXCompressor;

namespace Merra {

// The compressor's threshold as a horizontal slider over a 48 dB scale (0 dB at the right
// edge), with the two input levels drawn inside it. The handle glides halfway to the value at
// each paint and shows the modulated value while no drag holds it. Takes dropped modulation
// sources when the threshold is a modulation target. GUI thread.
class CTresholdView : public CModResponderViewTemplate<CView, IModDragNDropResponderMulti, 0>,
                      public Ostra::ParameterChangeListener,
                      public IModControl {
public:
    using Template = CModResponderViewTemplate<CView, IModDragNDropResponderMulti, 0>;
    static constexpr double kHandleWidth = 5.0;
    static constexpr float kFallShare = 0.4f;

    CTresholdView(const char* key, Ostra::ParameterProperty* threshold);
    CTresholdView(const CTresholdView& other);
    ~CTresholdView() override;

    void draw(CDrawContext* context) override;
    void drawScale(CDrawContext* context) const;
    // At every idle pass: a paint while the handle glides or the modulation moves it.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    void parameterChanged(Ostra::ParameterProperty* property) override;
    CView* newCopy() const override { return new CTresholdView(*this); }

    // A new peak shows at once; without one a level falls 40 % of the way per call.
    void followInputPeaks(float left, float right);
    float getInputLevel(int32_t channel) const { return levels_[channel & 1]; }
    float getTargetThreshold() const { return target_; }
    float getShownThreshold() const { return shown_; }
    // Where the handle was drawn last (its left edge) and whether it showed the modulation.
    double getDrawnHandleLeft() const { return drawnHandleLeft_; }
    bool isDragging() const { return dragging_; }
    const FXMeterLook& getLook() const { return look_; }
    // The threshold a point sets: 0 dB at the right edge, -48 dB at the left.
    float valueAt(const CPoint& where) const;

private:
    void showHint();
    // The parameter's value as the target, unless a drag holds it. GUI thread.
    void followParameter();

    FXMeterLook look_;
    Ostra::ParameterProperty* threshold_;
    float target_ = 1.0f;
    float shown_ = 1.0f;
    float levels_[2] = {0.0f, 0.0f};
    bool dragging_ = false;
    CPoint lastPoint_;
    CColor handleColour_{255, 255, 255, 255};
    bool hovered_ = false;
    bool hoverButtonDown_ = false;
    double drawnHandleLeft_ = 0.0;
    bool drawnModulated_ = false;
};

// The transfer curve over threshold and ratio: flat to the knee, then the slope 1 / ratio (1/55
// from ratio 10 on). With both parameters modulation targets it follows their modulated values.
// GUI thread.
class CRatioDisplay : public CView, public Ostra::ParameterChangeListener {
public:
    CRatioDisplay(const char* key, Ostra::ParameterProperty* threshold, Ostra::ParameterProperty* ratio);
    CRatioDisplay(const CRatioDisplay& other);
    ~CRatioDisplay() override;

    void draw(CDrawContext* context) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void parameterChanged(Ostra::ParameterProperty* property) override;
    CView* newCopy() const override { return new CRatioDisplay(*this); }

    // From the parameters now: 1 / ratio (1/55 from 10 on), and dB below 0 dB.
    float getSlope() const;
    float getDepth() const;
    float getVerticalSpan() const { return verticalSpan_; }
    float getHorizontalSpan() const { return horizontalSpan_; }
    bool hasModulation() const { return thresholdMod_ && ratioMod_; }
    const FXMeterLook& getLook() const { return look_; }
    // The six corners of the curve's polygon for the slope and depth.
    void polygon(float slope, float depth, CPoint* out) const;

    static float slopeOf(float ratio);

private:
    void listen();

    FXMeterLook look_;
    Ostra::ParameterProperty* ratio_;
    Ostra::ParameterProperty* threshold_;
    float slope_ = 0.1f;
    float depth_ = 49.0f;
    float verticalSpan_ = 1.0f;
    float horizontalSpan_ = 0.0f;
    std::unique_ptr<IModControl> thresholdMod_;
    std::unique_ptr<IModControl> ratioMod_;
    float drawnSlope_ = 0.0f;
    float drawnDepth_ = 0.0f;
};

// The compressor's editor: the threshold slider with the input levels, the input gain, ratio,
// attack, release and output gain dials, the transfer curve, the latching auto-gain button and
// the gain-reduction meter. Its paint reads the core's gain and the meter peaks.
class CFXCompressorEditor : public CFXGenericEditor {
public:
    explicit CFXCompressorEditor(CFXCompressor* effect);
    CFXCompressorEditor(const CFXCompressorEditor& other) = default;

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    // At every idle pass: a paint of the meters when the gain moved or peaks wait.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXCompressorEditor"; }
    CView* newCopy() const override { return new CFXCompressorEditor(*this); }

    // What the paint does first while the editor is visible: the meter takes the core's gain,
    // the threshold view the peaks since the last call.
    void updateMeters();
    float getShownGain() const { return gainView_ ? gainView_->getShownGain() : 1.0f; }
    float getShownPeakLeft() const { return thresholdView_ ? thresholdView_->getInputLevel(0) : 0.0f; }
    float getShownPeakRight() const { return thresholdView_ ? thresholdView_->getInputLevel(1) : 0.0f; }
    CGainReductionView* getGainView() const { return gainView_; }
    CTresholdView* getThresholdView() const { return thresholdView_; }
    CRatioDisplay* getRatioDisplay() const { return ratioDisplay_; }

private:
    void build();

    CFXCompressor* compressor_;
    CGainReductionView* gainView_ = nullptr;  // children of the editor
    CTresholdView* thresholdView_ = nullptr;
    CRatioDisplay* ratioDisplay_ = nullptr;
};

}  // namespace Merra
