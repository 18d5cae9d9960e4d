#pragma once

// The impulse effect's three views: the waveform scope of the loaded impulse, the volume
// envelope laid over it and the "LOAD" button. GUI thread; the envelope hears its parameters
// on any thread but changes its picture only on the GUI thread (applyPendingLayout).

#include <array>
#include <atomic>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CView.h"

namespace Merra {

class CFXImpulseEditor;

// One bar per pixel column from the column's smallest to its largest sample of both channels.
class CFXImpulseScope : public CView {
public:
    struct Column {
        float min = 0.0f;
        float max = 0.0f;
    };

    explicit CFXImpulseScope(const CRect& rect);
    CFXImpulseScope(const CFXImpulseScope& other);
    ~CFXImpulseScope() override;
    CFXImpulseScope& operator=(const CFXImpulseScope&) = delete;

    // Both channels are required (nothing happens without them); read during the call only.
    void setImpulse(float* const* channels, int32_t frames, int32_t flags = 0);
    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CFXImpulseScope(*this); }

    int32_t getColumnCount() const { return columnCount_; }
    Column getColumn(int32_t index) const;
    // The frame count of the impulse shown.
    int32_t getFrameCount() const { return frames_; }
    // For inspection: how many impulses were handed over.
    int32_t getImpulseCount() const { return impulseCount_; }

    CColor frameColor;
    CColor scopeColor;

private:
    int32_t columnCount_ = 0;
    float* columns_ = nullptr;  // min, max per column; aligned vector storage
    int32_t frames_ = 0;
    int32_t impulseCount_ = 0;
};

// The envelope over the impulse: start level, attack point, release point and the bends of the
// two segments between them, all fractions 0..1 of the area. Points are dragged, segments bent
// by vertical drags (shift for fine steps). Tag 'ENV'.
class CFXImpulseEnvelope : public CControl, public Ostra::ParameterChangeListener {
public:
    static constexpr int32_t kTag = 0x454E56;  // "ENV"
    enum Role : int32_t {
        kStartLevel,
        kAttackLevel,
        kAttackCurve,
        kAttackTime,
        kReleaseLevel,
        kReleaseCurve,
        kReleaseTime,
        kNumParameters
    };
    enum Target : int32_t { kStartPoint, kAttackSegment, kAttackPoint, kReleaseSegment, kReleasePoint, kNumTargets };

    struct EditTarget {
        CRect handle;
        CPoint point;
        Ostra::ParameterProperty* level = nullptr;
        Ostra::ParameterProperty* time = nullptr;
        Ostra::ParameterProperty* bend = nullptr;
    };

    // All seven parameters are required.
    CFXImpulseEnvelope(const CRect& rect, Ostra::ParameterProperty* startLevel, Ostra::ParameterProperty* attackLevel,
                       Ostra::ParameterProperty* attackCurve, Ostra::ParameterProperty* attackTime,
                       Ostra::ParameterProperty* releaseLevel, Ostra::ParameterProperty* releaseCurve,
                       Ostra::ParameterProperty* releaseTime);
    // Shares the fields but listens to nothing.
    CFXImpulseEnvelope(const CFXImpulseEnvelope& other);
    ~CFXImpulseEnvelope() override;

    void updateLayout();
    void parameterChanged(Ostra::ParameterProperty* parameter) override;
    // GUI thread: the layout of what other threads changed since the last pass.
    void applyPendingLayout();
    bool hasPendingLayout() const { return pending_.load(std::memory_order_acquire); }
    int32_t findTarget(const CPoint& point) const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXImpulseEnvelope"; }
    CView* newCopy() const override { return new CFXImpulseEnvelope(*this); }

    Ostra::ParameterProperty* getParameterAt(int32_t role) const
    {
        return role >= 0 && role < kNumParameters ? parameters_[size_t(role)] : nullptr;
    }
    const EditTarget& getTarget(int32_t target) const { return targets_[size_t(target < 0 || target >= kNumTargets ? 0 : target)]; }
    const CRect& getArea() const { return area_; }
    float getAttackTime() const { return attackTime_; }
    int32_t getDragTarget() const { return dragTarget_; }
    int32_t getHoverTarget() const { return hoverTarget_; }

private:
    float plain(int32_t role) const;
    // The edit's parameters in the order bend, level, time.
    void beginTargetEdit(int32_t target);
    void endTargetEdit(int32_t target);
    // The target's parameters, then the listener, told that an edit begins or ends.
    void tellTargetEdit(int32_t target, bool begins);
    void listen(bool on);

    std::array<Ostra::ParameterProperty*, kNumParameters> parameters_{};
    std::array<EditTarget, kNumTargets> targets_{};
    float attackTime_ = 0.0f;
    CRect area_;
    uint8_t ready_ = 0;
    bool listening_ = false;
    int32_t dragTarget_ = -1;
    int32_t hoverTarget_ = -1;
    CPoint pressPoint_;
    float startBend_ = 0.0f;
    float dragBend_ = 0.0f;
    float bendStep_ = 0.005f;
    float bendDirection_ = 1.0f;
    int32_t dragButtons_ = 0;
    CPoint lastPoint_;
    std::atomic<bool> pending_{false};
};

// The "LOAD" button: a click flashes it and asks for an impulse file, which its editor loads.
class CImpulsePicker : public CView {
public:
    static constexpr const char* kDialogTitle = "Select Impulse";
    static constexpr int32_t kFlashStart = 275;
    static constexpr int32_t kFlashStep = 30;
    static constexpr int32_t kFlashAlphaLimit = 180;

    CImpulsePicker(const CRect& rect, CFXImpulseEditor* owner, CBitmap* background, int32_t tag);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return new CImpulsePicker(*this); }

    // The path the file dialog answered with; an empty or null path does nothing.
    void choose(const char* path);
    CFXImpulseEditor* getOwner() const { return owner_; }
    int32_t getFlash() const { return flash_; }

private:
    CFXImpulseEditor* owner_;
    CBitmap* picture_;  // not counted
    int32_t flash_ = 0;
    CColor fontColour_;
    float fontSize_ = 12.0f;
    int32_t fontFace_ = 0;
};

}  // namespace Merra
