#pragma once

#include <cstdint>

#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

class CQuorvel;
class CQuorvelParam;
struct mod_target_t;

namespace Merra {

// The point editor of one pitch module's envelope: bipolar around the centre line (no pitch
// change), the snap grid from the module's SYNC setting and the host tempo, a marker for every
// sounding voice and the curve mirrored by the module's (modulated) flip. Point edits are undo
// steps named "Edit Pitch-Envelope points". GUI thread.
class CPitchEnvelopeDisplay : public CNPointEnvelopeDisplay {
public:
    static constexpr int32_t kUndoKind = 9;

    CPitchEnvelopeDisplay(const CRect& size, CFrame* frame, CQuorvel* core, int32_t index);
    CPitchEnvelopeDisplay(const CPitchEnvelopeDisplay& other) = default;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void onSizeChanged() override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CPitchEnvelopeDisplay(*this); }
    const char* getClassName() const override { return "CPitchEnvelopeDisplay"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // A middle click on a handle puts it, the start handle included, on the centre line.
    void onPointMiddleClick(EnvelopePointView* handle) override;
    // A flat envelope at no pitch change.
    void resetEnvelope() override;

    // The flip the curve is drawn with: the parameter, moved by the newest voice's modulation.
    float currentFlip() const;

    int32_t getIndex() const { return index; }
    CQuorvel* getCore() const { return core; }
    mod_target_t* getFlipTarget() const { return flipTarget; }

private:
    void addVoicePositions();

    int32_t index;
    CQuorvel* core;
    mod_target_t* flipTarget = nullptr;
    CQuorvelParam* flipParameter = nullptr;
    CQuorvelParam* syncParameter = nullptr;
    CQuorvelParam* speedParameter = nullptr;
    bool registered = false;
};

}  // namespace Merra
