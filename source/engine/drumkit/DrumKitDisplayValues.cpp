/*
 * Copies the kit's slot cursors and the sequencer's play state into a plain struct, leaving the
 * idle defaults for whichever source is null.
 */
#include "source/engine/drumkit/DrumKitDisplayValues.h"

#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"

// The header spells out its own slot count because it only forward-declares the kit.
static_assert(DrumKitDisplayValues::kSlots == CDrumKitModule::kNumSlots);

DrumKitDisplayValues readDrumKitDisplayValues(const CDrumKitModule* kit, const CDrumKitSequencer* sequencer)
{
    DrumKitDisplayValues values;
    if (kit)
        for (int32_t slot = 0; slot < DrumKitDisplayValues::kSlots; ++slot)
            values.slotPlayPositions[slot] = kit->getSlotPlayPosition(slot);
    if (sequencer) {
        values.sequencerPlaying = sequencer->isPlaying();
        values.sequencerPosition = sequencer->getPlayPosition();
    }
    return values;
}
