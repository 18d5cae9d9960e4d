#pragma once

#include <cstdint>

#include "CORE/CBaseObject.h"

namespace Merra {

// The key-state source of the on-screen keyboard.
class IMidiNotificationSender : public CBaseObject {
public:
    // The 128 entries of the held-key table: 1 while a key is held.
    virtual void getHeldKeys(int32_t* keys) = 0;
    // The 128 key states of a generator (velocity of each sounding key, 0 for silent ones);
    // a negative index gives 1 for every held key.
    virtual void getActiveKeys(int32_t index, int32_t* keys) = 0;
};

}  // namespace Merra
