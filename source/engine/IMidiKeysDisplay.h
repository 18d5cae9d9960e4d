#pragma once

#include <cstdint>

namespace Merra {

// The on-screen keyboard as the core's MIDI intake reaches it; the view itself
// (Merra::CMidiKeys, source/editor/views/CMidiKeys.h) belongs to the editor.
class IMidiKeysDisplay {
public:
    virtual ~IMidiKeysDisplay() = default;
    // Marks the key held or released in the keyboard's key-state table.
    virtual void setKeyOn(int32_t channel, int32_t key) = 0;
    virtual void setKeyOff(int32_t channel, int32_t key) = 0;
};

}  // namespace Merra
