#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "Controls/Merra_EQPlot.h"
#include "framework/ParameterDisplayText.h"
#include "framework/ParameterProperty.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_ObjectConstructorInfoBase.h"

namespace Merra {

// The stereo shifter's band layout: its bands spread between a start and an end frequency on a
// logarithmic axis from 8 Hz to 22,050 Hz, left-channel gains up and right-channel gains down
// from the centre line, with handles on the first and the last band that drag the start or end
// frequency and gain. It paints no background: the spectrum bars beneath show through.
// Drawing and the mouse run on the GUI thread; parameter changes may come from any thread.
class CMono2StereoDisplay : public CControl, public Ostra::ParameterChangeListener {
public:
    static constexpr int32_t kNumParameters = 6;
    static constexpr int32_t kMaxBands = 13;
    enum Role : int32_t { kOrder, kStartFrequency, kStartGain, kEndFrequency, kEndGain, kOverlap };

    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;
        CRect rect;
        CControlListener* listener = nullptr;
        std::array<Ostra::ParameterProperty*, kNumParameters> parameters{};
    };

    // Screen position, frequency (Hz) and signed gain (dB, positive = left channel) of one band.
    struct BandPoint {
        double x = 0.0;
        double y = 0.0;
        float frequency = 0.0f;
        float gain = 0.0f;
    };
    struct BandHandle {
        Ostra::ParameterProperty* frequency = nullptr;
        Ostra::ParameterProperty* gain = nullptr;
        CRect hit;               // edges included
        bool rightSide = false;  // the handle's band is a right-channel band: up lowers its gain
    };

    explicit CMono2StereoDisplay(const CInfo& info);
    CMono2StereoDisplay(const CMono2StereoDisplay& other);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    // Off the GUI thread only notes the parameter; the next idle pass or paint reads it.
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The editor's delivery of its effect's changes.
    void parameterChanged(Ostra::ParameterProperty* property) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CMono2StereoDisplay"; }
    CView* newCopy() const override { return new CMono2StereoDisplay(*this); }

    // Stores the parameter's value (none of the six: nothing stored) and lays the bands out again.
    virtual void updateBands(Ostra::IPluginParameter* parameter);
    // The hovered handle's frequency and gain readout in the frame's hint line.
    virtual void showHandleHint();

    // x offset of a frequency on the plot's axis.
    float axisOffset(float frequency) const;

    Ostra::ParameterProperty* getParameterAt(int32_t role) const
    {
        return role >= 0 && role < kNumParameters ? parameters_[size_t(role)] : nullptr;
    }
    int32_t getBandCount() const { return bandCount_; }
    const BandPoint& getPoint(int32_t band) const { return points_[size_t(band)]; }
    const BandHandle& getHandle(int32_t index) const { return handles_[size_t(index & 1)]; }
    const Merra_EQPlot& getPlotter() const { return plotter_; }
    const char* getHandleHint() const { return hintText_; }

private:
    int32_t roleOf(const Ostra::IPluginParameter* parameter) const;
    void layOutBands();
    // Reads the parameters noted off the GUI thread.
    void takePendingChanges();
    BandHandle* handleAt(const CPoint& where);

    std::array<Ostra::ParameterProperty*, kNumParameters> parameters_{};
    float plotWidth_;
    float plotHeight_;
    CRect plotRect_;
    float axisTop_ = 388.76105f;  // position of 22,050 Hz on the axis
    float endFrequency_ = 1000.0f;
    float startFrequency_ = 100.0f;
    int32_t bandCount_ = 10;
    float endGain_ = 0.0f;
    float startGain_ = 0.0f;
    float overlap_ = 1.0f;
    std::array<BandPoint, kMaxBands> points_{};
    std::array<BandHandle, 2> handles_{};
    BandHandle* activeHandle_ = nullptr;
    BandHandle* hoveredHandle_ = nullptr;
    CPoint lastMouse_;
    CPoint grabOffset_;  // handle centre minus the press point
    Merra_EQPlot plotter_;
    // The framework's readout needs its full text capacity.
    char hintText_[Ostra::kParameterTextCapacity] = {};
    // One bit per role, set by changes made off the GUI thread.
    std::atomic<uint32_t> pending_{0};
};

}  // namespace Merra
