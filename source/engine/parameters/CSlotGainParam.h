#pragma once

#include <cstdint>

#include "source/engine/parameters/CQuorvelParam.h"

class CFXManager;

// The gain of one effect slot as a host parameter: its value lives in the effect host's slot
// record, and a change goes to the slot alone, not to the core's parameter entry.
class CSlotGainParam : public CQuorvelParam {
public:
    // Kind 15, instance = bus, index = slot; the slot's value is left as it is.
    CSlotGainParam(CFXManager* effects, int32_t bus, int32_t slot, CQuorvel* core);

    // "FX_%2i_GAIN": 0..2, initial and default 1 (the slot's 0 dB at 0.5).
    static const param_descriptor_t* descriptor();

    double getNormalized() override;
    // Origin ignored.
    void setNormalized(double normalized, int32_t origin) override;

    int32_t getBus() const { return bus_; }
    int32_t getSlot() const { return slot_; }

private:
    CFXManager* effects_;
    int32_t bus_;
    int32_t slot_;
};
