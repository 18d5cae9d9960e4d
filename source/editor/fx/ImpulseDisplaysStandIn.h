#pragma once

// The impulse effect's three displays as its editor places them: the waveform scope, the
// envelope over it and the load button. These keep what the editor hands them and draw a plain
// frame; the displays' own drawing and editing replace them.

#include <array>
#include <atomic>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CView.h"

namespace Merra {

class CFXImpulseEditor;

// The loaded impulse's waveform. GUI thread.
class CFXImpulseScope : public CView {
public:
    explicit CFXImpulseScope(const CRect& rect);

    // Both channels are required; the samples are read during the call only.
    void setImpulse(float* const* channels, int32_t frames, int32_t flags = 0);
    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CFXImpulseScope(*this); }

    int32_t getImpulseCount() const { return impulseCount_; }
    int32_t getFrameCount() const { return frames_; }
    // The first samples of the last impulse, as handed over.
    float getFirstSample(int32_t channel) const { return channel == 0 || channel == 1 ? first_[size_t(channel)] : 0.0f; }

private:
    int32_t impulseCount_ = 0;
    int32_t frames_ = 0;
    std::array<float, 2> first_{};
};

// The volume envelope laid over the impulse, over its seven parameters; tag 'ENV'. A press
// begins and a release ends an edit towards the control listener. GUI thread.
class CFXImpulseEnvelope : public CControl {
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

    CFXImpulseEnvelope(const CRect& rect, Ostra::ParameterProperty* startLevel, Ostra::ParameterProperty* attackLevel,
                       Ostra::ParameterProperty* attackCurve, Ostra::ParameterProperty* attackTime,
                       Ostra::ParameterProperty* releaseLevel, Ostra::ParameterProperty* releaseCurve,
                       Ostra::ParameterProperty* releaseTime);

    Ostra::ParameterProperty* getParameterAt(int32_t role) const
    {
        return role >= 0 && role < kNumParameters ? parameters_[size_t(role)] : nullptr;
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXImpulseEnvelope"; }
    CView* newCopy() const override { return new CFXImpulseEnvelope(*this); }

private:
    std::array<Ostra::ParameterProperty*, kNumParameters> parameters_{};
    bool editing_ = false;
};

// The "LOAD" button: hands a chosen impulse file to its editor. GUI thread.
class CImpulsePicker : public CView {
public:
    CImpulsePicker(const CRect& rect, CFXImpulseEditor* owner, CBitmap* background, int32_t tag);

    // The path the file dialog answered with; an empty or null path does nothing.
    void choose(const char* path);
    CFXImpulseEditor* getOwner() const { return owner_; }
    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CImpulsePicker(*this); }

private:
    CFXImpulseEditor* owner_;
};

}  // namespace Merra
