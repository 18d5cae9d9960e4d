#pragma once

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

class CFXGatedReverb;

namespace Merra {

// The gated reverb's editor: the gate time as a note value, damping and colour, and the mix pair
// that the send rack takes away.
class CFXGatedReverbEditor : public CFXGenericEditor {
public:
    static constexpr int32_t kNumTimes = 12;
    // Straight, dotted and triplet values stand in three columns.
    static constexpr int32_t kTimesPerColumn = 4;
    static const char* const kTimeNames[kNumTimes];

    explicit CFXGatedReverbEditor(CFXGatedReverb* effect);

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXGatedReverbEditor"; }
    CView* newCopy() const override { return new CFXGatedReverbEditor(*this); }

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }
    CCustomOptionMenu* getTimeMenu() const { return timeMenu_; }

private:
    void build();

    CFXGatedReverb* reverb_;
    FXMixPair mix_;
    CCustomOptionMenu* timeMenu_ = nullptr;  // a child
};

}  // namespace Merra
