#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "libFX/CMultiSlotSamplePlayer.h"

#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"

// The 12-slot drum kit, as far as the module set needs it: its module identity, the names of
// its slots and the sample player its slots will play through. It plays nothing yet: no slot
// holds a sample.
class CDrumKitModule : public CBasicModule {
public:
    static constexpr int32_t kNumSlots = 12;
    static constexpr int32_t kNumSlotParams = 10;

    CDrumKitModule();

    void loadState(Core::CDataStore* /*store*/, int32_t /*index*/, int32_t /*flags*/) override {}

    // The ten host parameters of every slot; the formats take the slot's note name ("C" .. "B")
    // for %s. auxCode is a target's position in its modulation group, numericId the sample
    // player's setting kind that receives the value. The pitch, volume and sample start and end
    // texts and parsers come with the kit's playback; until then those rows show their number.
    static const param_descriptor_t* descriptorTable();

    // Slot 0..11 (note mod 12); the short names also cover 12, "ALL".
    static const char* getDrumSlotName(int32_t slot);
    static const char* getDrumSlotShortName(int32_t slot);
    static const char* getDrumSlotDisplayName(int32_t slot);
    // Fills the id format's %s with the slot's display name and the name format's with its short
    // name; the group is "Drums|" and the display name.
    static void makeModName(std::string& idFormat, std::string& nameFormat, std::string& group, int32_t slot);

    bool slotHasSample(int32_t /*note*/) const { return false; }

    // One slot per drum slot; rate and voices per slot follow the dispatcher's sample rate.
    libFX::CMultiSlotSamplePlayer& getSamplePlayer() { return *player_; }

private:
    std::unique_ptr<libFX::CMultiSlotSamplePlayer> player_;
};
