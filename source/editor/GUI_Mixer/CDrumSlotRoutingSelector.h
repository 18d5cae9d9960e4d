#pragma once

#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"

class CQuorvel;

namespace Merra {

class CMenuItem;

// Where one drum slot's sound goes: an active effect bus or one of the twelve drum output pairs
// the instrument offers the host. It shows "MST. OUT" while the slot has no such destination.
// It keeps no copy of the destination: the slot's route table in the preset model is read on
// every rebuild. GUI thread.
class CDrumSlotRoutingSelector : public CCustomOptionMenu {
public:
    static constexpr int32_t kNumDrumSlots = 12;
    // 'dAux': the first drum output pair's destination id; the others follow.
    static constexpr int32_t kDrumOutputBase = 0x64417578;
    static constexpr char kMasterOutText[] = "MST. OUT";

    CDrumSlotRoutingSelector(const CRect& size, CFrame* frame, uint8_t slot, CQuorvel* core);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CDrumSlotRoutingSelector(*this); }

    // The entries from the module keeper's active effect buses, then the drum outputs; the
    // slot's destination becomes current and checked.
    void rebuildMenu();
    // Writes the chosen destination into the slot's route table and tells every view.
    void onEntrySelected(CMenuItem* item);

    uint8_t getSlot() const { return slot_; }
    bool showsMaster() const { return showMaster_; }

private:
    CQuorvel* core_;
    uint8_t slot_;
    bool showMaster_ = true;
};

}  // namespace Merra
