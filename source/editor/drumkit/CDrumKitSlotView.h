#pragma once

// One of the twelve sample slots of the drum kit in the drum-kit panel: key, name, waveform with
// its play cursor, lock, mute/solo and the volume, pan and pitch knobs. GUI thread, except the
// sample view's timer tick.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_HiddenMemo.h"
#include "source/editor/drumkit/CDrumFileSaver.h"
#include "source/editor/widgets/CBitmapShadowDial.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;
class IDrumKitSequencerTriggerCallback;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CCustomOptionMenu;
class CDrumKitContainer;
class CMenuItem;
class CMuteSoloControl;
class CWaveRenderer;
class Merra_ActionButton;
class Merra_Label;

// A view that sends drum-kit messages: receivers ask it which slot it stands for.
class CDrumKitNotificationSender {
public:
    virtual ~CDrumKitNotificationSender() = default;
    virtual int32_t getSlotIndex() const = 0;
};

// Names of a slot (0..11): key, label and the name in slot menus.
const char* drumSlotKeyName(int32_t slot);
const char* drumSlotLabel(int32_t slot);
const char* drumSlotMenuName(int32_t slot);
bool isBlackDrumKey(int32_t slot);
// Hands the slot's first channel to the renderer (or clears it) and rebuilds its peaks, under the
// frame's lock; the slot's length in frames, 0 without a sample.
int32_t readDrumSlotSample(CQuorvel* core, int32_t slot, CWaveRenderer& renderer, CFrame* frame);

// The waveform of a slot with its play cursor; a left click opens the drum sample editor.
class CDrumKitSampleView : public CView, public CDrumKitNotificationSender, public CTimerObject {
public:
    static constexpr int32_t kTickMs = 15;

    CDrumKitSampleView(const CRect& size, CQuorvel* core, int32_t slot);
    ~CDrumKitSampleView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDrumKitSampleView(getViewSize(), core_, slot_); }
    const char* getClassName() const override { return "CDrumKitSampleView"; }
    void onTimer(int32_t elapsedMs) override;
    int32_t getSlotIndex() const override { return slot_; }

    // Re-reads the slot's sample into the renderer.
    void readSample();
    float getPlayPosition() const { return position_.load(); }
    float getPreviousPlayPosition() const { return previous_.load(); }
    bool isHovered() const { return hover_; }
    bool isMuted() const { return muted_.load(); }
    CWaveRenderer* getRenderer() const { return renderer_.get(); }

private:
    // The slot's play cursor in frames (-1 for none); false when it cannot be read now.
    bool readPlayFrames(int32_t& frames) const;

    CQuorvel* core_;
    int32_t slot_;
    ReadoutReader cursorReader_;
    std::unique_ptr<CWaveRenderer> renderer_;
    std::atomic<int32_t> length_{0};
    // Fractions of the sample length; negative for none. Written by the tick, read by drawing.
    std::atomic<float> position_{-1.0f};
    std::atomic<float> previous_{-1.0f};
    bool hover_ = false;
    std::atomic<bool> muted_{false};
    HiddenMemo hidden_;
    bool registered_ = false;
    // Between "Notify:BeginSetPreset" and "Notify:EndSetPreset".
    bool loading_ = false;
};

// The key field of a slot: its note name on a white or black key that greys while empty.
class CMidiKeyView : public CView {
public:
    CMidiKeyView(const CRect& size, CFrame* frame, int32_t slot, CQuorvel* core);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMidiKeyView(*this); }
    const char* getClassName() const override { return "CMidiKeyView"; }

    bool hasSample() const { return hasSample_; }
    float getFadeLevel() const { return fade_; }
    const CColor& getKeyColor() const { return keyColor_; }

private:
    int32_t slot_;
    CQuorvel* core_;
    CColor keyColor_;
    CColor textColor_;
    std::string keyName_;
    bool hasSample_ = false;
    float fade_ = 1.0f;
    bool previewOnSelect_ = true;
    IDrumKitSequencerTriggerCallback* triggerView_ = nullptr;
};

// The pitch knob: whole semitone steps, a centre detent, fine drags between the steps.
class CDrumKitPitchDial : public CBitmapShadowDial {
public:
    static constexpr float kDetentWidth = 0.03f;

    CDrumKitPitchDial(const CRect& size, CFrame* frame, CQuorvel* core, Ostra::IPluginParameter* pitch, CBitmap* bitmap,
                      int32_t numBitmaps, int32_t heightOfOne);
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDrumKitPitchDial(*this); }
    const char* getClassName() const override { return "CDrumKitPitchDial"; }

    // Plain maximum − plain minimum + 1 of the pitch parameter.
    int32_t getPitchSteps() const;

private:
    CQuorvel* core_;
    bool fine_ = false;
};

class CDrumKitSlotView : public CViewContainer, public CControlListener, public CDrumKitNotificationSender {
public:
    static constexpr int32_t kNumSlots = 12;
    static constexpr int32_t kAllLocked = 0xFFF;
    static constexpr int32_t kVolumeTagBase = 1000;
    static constexpr int32_t kDialTag = 0x6469616C;  // 'dial'
    // Slot menu tags.
    static constexpr int32_t kCopyTagBase = 1000;
    static constexpr int32_t kSwapTagBase = 2000;
    static constexpr int32_t kLockAllTag = 3000;
    static constexpr int32_t kUnlockAllTag = 3001;
    static constexpr int32_t kRemoveSampleTag = 0x64656C53;  // 'delS'
    static constexpr int32_t kSaveKitTag = 0x64656C54;       // 'delT'
    static constexpr int32_t kSaveKitAsTag = 0x64656C55;     // 'delU'
    static constexpr int32_t kSwapSelectedTag = 0x64656C56;  // 'delV'
    static constexpr const char* kDropExtensions = "wav|aiff|aif|qvdk";

    CDrumKitSlotView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t slot, CDrumKitContainer* panel);
    ~CDrumKitSlotView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDrumKitSlotView(getViewSize(), getFrame(), core_, slot_, panel_); }
    const char* getClassName() const override { return "CDrumKitSlotView"; }
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    void valueChanged(CControl* control) override;
    int32_t getSlotIndex() const override { return slot_; }

    // Rebuilds the slot menu's entries as they stand now.
    void rebuildMenu();
    void onMenuChoice(CMenuItem* item);

    bool isSelected() const { return selected_; }
    bool isPrimary() const { return primary_; }
    void setSelected(bool selected) { selected_ = selected; }
    bool isDragHover() const { return dragHover_; }
    CCustomOptionMenu* getMenu() const { return menu_; }
    Merra_ActionButton* getLockButton() const { return lock_; }
    Merra_Label* getLabel() const { return label_; }
    CDrumKitSampleView* getSampleView() const { return sample_; }
    CMidiKeyView* getKeyView() const { return key_; }
    CMuteSoloControl* getMuteSolo() const { return muteSolo_; }
    CControl* getVolumeDial() const { return volume_; }
    CControl* getPanDial() const { return pan_; }
    CDrumKitPitchDial* getPitchDial() const { return pitch_; }

private:
    void onLockClicked(int32_t buttons);
    void applyLockMask();
    void updateLabelAlpha();
    void readPreviewSetting();
    void previewSlot();
    int32_t lockMask() const;
    void setLockMask(int32_t mask);

    int32_t slot_;
    CQuorvel* core_;
    CDrumKitContainer* panel_;
    CDrumFileSaver kitSaver_;
    CMidiKeyView* key_ = nullptr;
    Merra_Label* label_ = nullptr;
    CDrumKitSampleView* sample_ = nullptr;
    Merra_ActionButton* lock_ = nullptr;
    CMuteSoloControl* muteSolo_ = nullptr;
    CControl* volume_ = nullptr;
    CControl* pan_ = nullptr;
    CDrumKitPitchDial* pitch_ = nullptr;
    CCustomOptionMenu* menu_ = nullptr;  // owned, not a child
    bool selected_ = false;
    bool primary_ = false;
    bool previewOnSelect_ = false;
    bool dragHover_ = false;
    // A linked edit: the same parameter of the other selected slots, with their start values.
    struct LinkedParameter {
        Ostra::IPluginParameter* parameter = nullptr;
        float start = 0.0f;
    };
    std::array<LinkedParameter, kNumSlots> linked_{};
    CControl* linkedKnob_ = nullptr;
    CControlListener* knobListener_ = nullptr;
    float knobStart_ = 0.0f;
    IDrumKitSequencerTriggerCallback* triggerView_ = nullptr;
};

}  // namespace Merra
