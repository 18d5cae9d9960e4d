#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"

namespace Merra {

// The three bands of the multiband limiter and distortion as coloured columns over a
// square-root frequency axis from 0 Hz to 22,050 Hz: the crossovers are the column borders and
// each column rises to its band's gain (0 dB at half height, +24 dB at the top). Crossover lines
// drag sideways, column tops up and down, a click in a column sets its gain, and with solo
// parameters a right click solos a band. Frequency labels stand below the view, in room the
// skin leaves for them. Drawing and the mouse run on the GUI thread; parameter changes may come
// from any thread.
class CMBDisplay : public CView, public Ostra::ParameterChangeListener {
public:
    static constexpr int32_t kNumCrossovers = 2;
    static constexpr int32_t kNumBands = 3;
    // Crossovers first, then the three gains, then the three optional solos.
    static constexpr int32_t kNumParameters = kNumCrossovers + 2 * kNumBands;
    static constexpr float kNyquist = 22050.0f;
    static constexpr float kGainRange = 24.0f;
    // A crossover line within this many pixels of the mouse is grabbed.
    static constexpr int32_t kCrossoverReach = 8;
    // Crossovers stop this many pixels before each other.
    static constexpr double kCrossoverGap = 4.0;
    // Dragged gains closer to 0 dB than this snap to it.
    static constexpr float kSnapDb = 2.0f;
    enum DragKind : int32_t { kNoDrag = -1, kCrossoverDrag = 0, kGainDrag = 1 };

    CMBDisplay(const char* key, Ostra::ParameterProperty* lowCrossover, Ostra::ParameterProperty* highCrossover,
               Ostra::ParameterProperty* gain1, Ostra::ParameterProperty* gain2, Ostra::ParameterProperty* gain3,
               Ostra::ParameterProperty* solo1, Ostra::ParameterProperty* solo2, Ostra::ParameterProperty* solo3);
    // Listens to the same parameters itself.
    CMBDisplay(const CMBDisplay& other);
    ~CMBDisplay() override;

    void draw(CDrawContext* context) override;
    // The labels below the view are repainted with it.
    void setDirty(bool dirty = true) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    // A crossover stays highlighted only while the mouse is over the view.
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    // Off the GUI thread only notes the parameter; the next idle pass or paint reads it.
    void parameterChanged(Ostra::ParameterProperty* property) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CMBDisplay"; }
    CView* newCopy() const override { return new CMBDisplay(*this); }

    // Columns and their top-edge handles from the stored crossovers and gains.
    void layoutBands();
    // Pixels from the view's left edge of a frequency.
    float axisPosition(float frequency) const;
    // The first band whose solo is on; -1 for none (also without solo parameters).
    int32_t soloedBand() const;

    Ostra::ParameterProperty* getParameterAt(int32_t index) const
    {
        return index >= 0 && index < kNumParameters ? parameters_[size_t(index)] : nullptr;
    }
    // Hz; 22050 and 0 without crossover parameters.
    float getCrossover(int32_t index) const { return crossoverFrequencies_[size_t(index & 1)]; }
    // dB; 0 without a gain parameter.
    float getBandValue(int32_t band) const { return bandGains_[size_t(band % kNumBands)]; }
    const CRect& getBandRect(int32_t band) const { return bandRects_[size_t(band % kNumBands)]; }
    const CRect& getEdgeHandle(int32_t band) const { return edgeHandles_[size_t(band % kNumBands)]; }
    const CColor& getBandColor(int32_t band) const { return bandColours_[size_t(band % kNumBands)]; }
    const CColor& getFrameColor() const { return frameColour_; }
    int32_t getFrameWidth() const { return frameWidth_; }
    int32_t getHoveredCrossover() const { return hoveredCrossover_; }

private:
    // Index in parameters_ of a crossover or gain; -1 for any other parameter.
    int32_t listenedIndex(const Ostra::ParameterProperty* property) const;
    void storeValue(int32_t index);
    void takePendingChanges();
    void listen();
    bool crossoverInReach(int32_t crossover, const CPoint& where) const;
    int32_t bandColumnAt(const CPoint& where) const;
    // The frequency of an x offset from the left edge, clamped to the view.
    float frequencyAt(double x) const;
    void showReadout(Ostra::ParameterProperty* property);
    void setSolo(int32_t band, float normalized);
    // The view and the label strip below it, in the parent's coordinates.
    CRect paintArea() const;

    std::array<Ostra::ParameterProperty*, kNumCrossovers> crossovers_{};
    std::array<float, kNumCrossovers> crossoverFrequencies_{kNyquist, 0.0f};
    std::array<CRect, kNumBands> bandRects_{};
    std::array<CRect, kNumBands> edgeHandles_{};
    // Positive: upper limit of the crossover being dragged; negative: its negated lower limit.
    float dragBound_ = 0.0f;
    Ostra::ParameterProperty* activeParameter_ = nullptr;
    // Gains of bands 1 to 3, then their solos.
    std::array<Ostra::ParameterProperty*, 2 * kNumBands> bandParameters_{};
    std::array<float, kNumBands> bandGains_{};
    float halfHeight_;
    float gainTop_ = kGainRange;
    float gainBottom_ = -kGainRange;
    std::array<CColor, kNumBands> bandColours_{CColor(255, 255, 255, 255), CColor(255, 255, 255, 255),
                                               CColor(255, 255, 255, 255)};
    int32_t frameWidth_ = 0;
    CColor frameColour_{255, 255, 255, 255};
    int32_t hoveredCrossover_ = -1;
    int32_t dragKind_ = kNoDrag;
    // The constructor's eight parameters in their order, for the accessors.
    std::array<Ostra::ParameterProperty*, kNumParameters> parameters_{};
    // One bit per listened parameter, set by changes made off the GUI thread.
    std::atomic<uint32_t> pending_{0};
};

}  // namespace Merra
