#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CView.h"

class CQuorvel;

namespace Merra {

class CBitmap;
class CCustomOptionMenu;

// The mute and solo buttons of one oscillator or drum slot, or of all of a kind (index -1,
// showing a flag only while every channel has it). The core keeps the flags; every change is
// told to the whole frame, so that all views of the same flags follow. A right click offers
// "unmute all". GUI thread.
class CMuteSoloControl : public CView, public CControlListener {
public:
    static constexpr int32_t kOscillatorKind = 3;
    static constexpr int32_t kDrumSlotKind = 4;
    static constexpr double kButtonWidth = 24.0;
    static constexpr double kButtonHeight = 26.0;

    // buttonRects: mute then solo, in the parent's coordinates; null places both at the top
    // edge, mute at the left and solo from the middle.
    CMuteSoloControl(const CRect& size, CFrame* frame, CQuorvel* core, int32_t kind, int32_t index,
                     const CRect* buttonRects = nullptr);
    CMuteSoloControl(const CMuteSoloControl& other);
    ~CMuteSoloControl() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMuteSoloControl(*this); }
    const char* getClassName() const override { return "CMuteSoloControl"; }
    // The "unmute all" menu's choice.
    void valueChanged(CControl* control) override;

    // The picture of a skin bitmap item, through the skin's bitmap cache.
    void setMuteBitmapFromSkin(const char* key);
    void setSoloBitmapFromSkin(const char* key);

    CQuorvel* getCore() const { return core_; }
    int32_t getKindCode() const { return kind_; }
    int32_t getSlotIndex() const { return index_; }
    bool isMuteOn() const { return mute_; }
    bool isSoloOn() const { return solo_; }
    const CRect& getMuteRect() const { return muteRect_; }
    const CRect& getSoloRect() const { return soloRect_; }
    CCustomOptionMenu* getMenu() const { return menu_; }

private:
    void readFlags();
    void createMenu();

    CQuorvel* core_;
    int32_t kind_;
    int32_t index_;
    bool mute_ = false;
    bool solo_ = false;
    CRect muteRect_;
    CRect soloRect_;
    CBitmap* soloBitmap_ = nullptr;  // two states stacked, off above on; the bitmap cache's
    CBitmap* muteBitmap_ = nullptr;
    CCustomOptionMenu* menu_ = nullptr;  // owned
};

}  // namespace Merra
