#pragma once

#include <cstdint>

#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

class CQuorvel;
class CQuorvelParam;

namespace Merra {

class IModControl;

// The point editor of one modulation envelope: a level scale that follows the envelope's
// (modulated) OFFSET, a marker for every sounding voice, the snap grid from its SYNC setting and
// the host tempo, and a width that follows its zoom scroll view. Point edits are undo steps
// named "Edit Mod.Envelope points". GUI thread.
// (The control-listener base comes with the framework display.)
class CModEnvelopeDisplay : public CNPointEnvelopeDisplay {
public:
    static constexpr int32_t kUndoKind = 10;
    static constexpr float kHandleCurveFactor = 5.0f;
    static constexpr int32_t kNoSnapLevelMode = 2;

    CModEnvelopeDisplay(const CRect& size, CFrame* frame, CQuorvel* core, int32_t index);
    // A control of its own for the offset.
    CModEnvelopeDisplay(const CModEnvelopeDisplay& other);
    ~CModEnvelopeDisplay() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void onSizeChanged() override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CModEnvelopeDisplay(*this); }
    const char* getClassName() const override { return "CModEnvelopeDisplay"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The level labels -80..80 of the offset range.
    void drawLevelGrid(CDrawContext* context, const CRect& rect) override;

    int32_t getIndex() const { return index; }
    CQuorvel* getCore() const { return core; }
    float getDisplayedOffset() const { return displayedOffset; }
    float getRangeTop() const { return rangeTop; }
    float getRangeBottom() const { return rangeBottom; }
    IModControl* getOffsetModControl() const { return offsetModControl; }

private:
    void setRange(float offset);
    void takeSnapMode();
    void takeHostTempo();
    bool handlesPointAtThePoints() const;
    void addVoicePositions();

    int32_t index;
    CQuorvel* core;
    CQuorvelParam* offsetParameter = nullptr;
    CQuorvelParam* syncParameter = nullptr;
    CQuorvelParam* speedParameter = nullptr;
    IModControl* offsetModControl = nullptr;  // owned
    bool hostTempoPending = false;
    float displayedOffset = 0.0f;
    float rangeTop = 1.0f;
    float rangeBottom = -1.0f;
    bool registered = false;
};

}  // namespace Merra
