#pragma once

// The performance area at the bottom of the main page (the pitch and modulation wheels, the
// on-screen keyboard and the nine modulation source handles) and the three lock buttons. The
// editor builds them when its pages are built; the builders here make the views from the skin
// and add them to the frame. GUI thread.

#include <array>
#include <cstdint>

#include "Controls/Merra_AnimKnob.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/views/CMidiKeys.h"

class CControlListener;
class CQuorvel;

namespace Merra {
class CFrame;
class CModulationSourceDropper;
class Merra_ActionButton;
}  // namespace Merra

// Both wheels: an animated knob whose whole rectangle takes the mouse. A spring-back wheel
// returns to the centre when released.
class CPitchBendWheel : public Merra::Merra_AnimKnob {
public:
    // Over the item's rectangle with its film strip, frame height and frame count.
    CPitchBendWheel(const Merra::CSkinFile::bitmap_item_t& item, CControlListener* listener, int32_t tag);

    // A middle press is taken and ignored: no drag starts.
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    // A spring-back wheel goes to 0.5 and tells its listener.
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CView* newCopy() const override { return new CPitchBendWheel(*this); }
    const char* getClassName() const override { return "CPitchBendWheel"; }

    bool springBack = false;
};

namespace keyboardarea {

constexpr int32_t kPitchWheelTag = 0x70697457;  // 'pitW'
constexpr int32_t kModWheelTag = 0x6D6F6457;    // 'modW'
constexpr int32_t kKeyboardId = 110;
constexpr int32_t kHandleCount = 9;
constexpr int32_t kLockCount = 3;

// One source handle: its matrix source, skin key, caption and remapped controller (-1: none).
struct HandleRow {
    const char* source;
    const char* skinKey;
    const char* caption;
    int32_t remapController;
};
extern const HandleRow kHandles[kHandleCount];

// One lock button: skin key and hint.
struct LockRow {
    const char* skinKey;
    const char* hint;
};
extern const LockRow kLocks[kLockCount];

struct Views {
    CPitchBendWheel* pitchWheel = nullptr;
    CPitchBendWheel* modWheel = nullptr;
    Merra::CMidiKeys* keyboard = nullptr;
    std::array<Merra::CModulationSourceDropper*, kHandleCount> handles{};
};

// The keyboard's record from the skin's "keys." values and the grey key pictures.
Merra::CMidiKeys::CInfo keyboardInfo(CQuorvel* core);
// The wheels at the given values, the keyboard and the handles, added to the frame in that
// order. Without a core the handles have no source and the keyboard plays nothing.
Views buildKeyboardArea(Merra::CFrame* frame, CQuorvel* core, CControlListener* listener, float modWheel,
                        float pitchWheel);
// The three toggle buttons with their hints, added to the frame.
std::array<Merra::Merra_ActionButton*, kLockCount> buildLockButtons(Merra::CFrame* frame, CControlListener* listener);

}  // namespace keyboardarea
