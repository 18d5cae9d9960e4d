#pragma once

// The menu bar above the modulation-matrix list: global on/off, add a source, initialise the
// matrix, collapse or expand every group. Transparent; GUI thread.

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"

class CQuorvel;

namespace Merra {
class Merra_ActionButton;
}

namespace ModMatrix {

class CModPageListView;

class CMMXMenu : public Merra::CViewContainer, public CControlListener {
public:
    static constexpr int32_t kOnOffTag = 0x70777262;     // 'pwrb'
    static constexpr int32_t kAddTag = 0x61646462;       // 'addb'
    static constexpr int32_t kInitTag = 0x696E6974;      // 'init'
    static constexpr int32_t kCollapseTag = 0x636C7073;  // 'clps'

    CMMXMenu(const Merra::CRect& size, Merra::CFrame* frame, CModPageListView* list, CQuorvel* core);

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void valueChanged(Merra::CControl* control) override;

    // The answer of the initialise question: 1 ("OK") leaves one route, MIDI controller 1 to the
    // first filter's cutoff.
    void clearAll(int32_t result);

    void setOnOffButton(Merra::Merra_ActionButton* button) { onOff_ = button; }
    Merra::Merra_ActionButton* getOnOffButton() const { return onOff_; }
    CModPageListView* getList() const { return list_; }

private:
    CModPageListView* list_;
    CQuorvel* core_;
    Merra::Merra_ActionButton* onOff_ = nullptr;
};

}  // namespace ModMatrix
