#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"

class CQuorvel;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CVUSliderCombi;
class Merra_TextEdit;

// One channel strip of the mixer: labels, knobs, a name field, mute and solo buttons, the fader
// with its meters and on drum strips the output menu, laid out by one "mixerslot" skin item in
// the strip's own coordinates. It feeds its fader's meters when the page's timer asks, keeps the
// name and the active state in step with the core, and while its module is inactive it is
// covered by the blackout colour and takes no mouse input. GUI thread.
class CSingleMixerContainer : public CViewContainer, public CControlListener {
public:
    // Strip kinds: the core's parameter kinds of the module a strip stands for; 0 for the sums
    // and the master.
    static constexpr int32_t kSumKind = 0;
    static constexpr int32_t kOscillatorKind = 3;
    static constexpr int32_t kDrumSlotKind = 4;
    static constexpr int32_t kAmpKind = 6;
    static constexpr int32_t kNumScaleMarks = 8;
    static const int32_t kScaleMarks[kNumScaleMarks];
    static constexpr int32_t kFaderZeroSpan = 20;
    static constexpr float kFaderBottomDb = -90.0f;
    static constexpr float kFaderTopDb = 6.0f;
    static const char* const kDrumSlotNames[12];

    CSingleMixerContainer(const CRect& size, CFrame* frame);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // The oscillator name field's edit.
    void valueChanged(CControl* control) override;

    // ---- the recipes: children in the order given, the background last
    // Oscillator i (0..7) from "center.mixer.osc.channel".
    void buildOscillatorStrip(CQuorvel* core, int32_t oscillator);
    // Amplifier i (0..3) from "center.mixer.amps.channel"; the background is the caller's.
    void buildAmpStrip(CQuorvel* core, int32_t amp);
    // Drum slot 0..11 from "center.mixer.drums.channel"; the background is the caller's.
    void buildDrumSlotStrip(CQuorvel* core, int32_t slot, Ostra::IPluginParameter* pan, Ostra::IPluginParameter* gain,
                            Ostra::IPluginParameter* volume, int32_t meterChannel);
    // A sum or the master from the parts of an item: its labels, mute and solo buttons for a
    // kind when muteKind is 3 or 4, and the fader on the master mixer's parameter.
    void buildSumStrip(CQuorvel* core, const CSkinFile::mixerslot_item_t& parts, int32_t meterChannel,
                       int32_t masterParameter, int32_t muteKind, bool withLabels);

    // The core meter pair the strip shows: 0-7 oscillators, 8-11 amplifiers, 12-23 drum slots,
    // 24 master, 25 drum sum, 26 oscillator sum; -1 none.
    void setMeterChannel(int32_t channel) { meterChannel_ = channel; }
    int32_t getMeterChannel() const { return meterChannel_; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    CVUSliderCombi* getFader() const { return fader_; }
    Merra_TextEdit* getNameField() const { return nameField_; }
    int32_t getKind() const { return kind_; }
    int32_t getIndex() const { return index_; }

    // The row item's rectangle moved right by index steps of its offset.
    static CRect stripRect(const CSkinFile::mixerslot_item_t& item, int32_t index);

private:
    void addLabels(const CSkinFile::mixerslot_item_t& item);
    void addKnob(const CSkinFile::dialinfo_item_t& dial, Ostra::IPluginParameter* parameter);
    void addNameField(const CSkinFile::mixerslot_item_t& item, const char* text, bool editable);
    void addFader(const CSkinFile::mixerslot_item_t& item, Ostra::IPluginParameter* parameter);
    // Name and active state from the core, for oscillator and amplifier strips.
    void refreshFromCore();

    int32_t meterChannel_ = -1;
    CVUSliderCombi* fader_ = nullptr;  // a child
    bool active_ = true;
    Merra_TextEdit* nameField_ = nullptr;  // a child
    CQuorvel* core_ = nullptr;
    int32_t kind_ = kSumKind;
    int32_t index_ = 0;
};

}  // namespace Merra
