#pragma once

#include <atomic>
#include <cstdint>

// Which MIDI controllers (0..127) and whether channel aftertouch (code 24948) feed the
// modulation wheel source. The controller sources themselves come with the MIDI sources.
class CMidiModSourceController {
public:
    static constexpr int32_t kAftertouchCode = 24948;

    bool isMappedToModWheel(int32_t code) const
    {
        if (code == kAftertouchCode)
            return aftertouch_.load();
        return code >= 0 && code < 128 && controllers_[code].load();
    }
    void setMappedToModWheel(int32_t code, bool on)
    {
        if (code == kAftertouchCode)
            aftertouch_.store(on);
        else if (code >= 0 && code < 128)
            controllers_[code].store(on);
    }

private:
    std::atomic<bool> controllers_[128] = {};
    std::atomic<bool> aftertouch_{false};
};
