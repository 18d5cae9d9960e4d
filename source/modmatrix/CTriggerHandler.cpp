/*
 * Decides at voice start, note end and voice end whether a modulator reacts, and redirects the
 * caller's voice index to the shared slot where the mode asks for it. setTriggerMode and
 * selectSource write the mode, the selection and the source flags that these decisions and
 * isSourceEnabled read. shouldRelease stores the releasing voice that canFreeSlot later compares,
 * so the note end must be handled before the voice end. A selection has to follow the mode,
 * because setting a mode rewrites the flags.
 */
#include "source/modmatrix/CTriggerHandler.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/modules/CBasicModule.h"

const char* const kTriggerModeNames[kNumModulationModes] = {
    "First Midi Note", "Last Midi Note", "Arpeggiators", "Drum SQ", "OSC", "DRUM", "FREE",
};

namespace {

// Relaxed access keeps each value whole but sets no order between them: a reader may briefly see a
// new mode with the old flags.
constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

CTriggerHandler::CTriggerHandler(CBasicModule* owner, int32_t sharedSlot) : m_shared_slot(sharedSlot), m_owner(owner)
{
    // The flags have no initialiser in the class, so they get their first values here.
    setFlags(0, kNumSourceFlags);
}

int32_t CTriggerHandler::heldNoteCount() const { return m_held_notes ? m_held_notes->getHeldKeyCount() : 0; }

// Oscillator mode belongs here only with an oscillator selected; without one each voice releases
// its own slot.
bool CTriggerHandler::releasesWhenKeysUp() const
{
    const int32_t mode = getTriggerMode();
    return mode == kModulationMode_FirstNote || mode == kModulationMode_LastNote ||
           (mode == kModulationMode_Oscillator && hasSelection());
}

// Writes every flag, clearing those outside the range: setFlags(10, 1) leaves only the third drum
// slot enabled.
void CTriggerHandler::setFlags(int32_t first, int32_t count)
{
    for (int32_t i = 0; i < kNumSourceFlags; ++i)
        m_source_enabled[i].store(i >= first && i < first + count ? 1 : 0, kRelaxed);
}

bool CTriggerHandler::shouldTrigger(int32_t& voice)
{
    switch (getTriggerMode()) {
    case kModulationMode_FirstNote:
    case kModulationMode_LastNote:
        // Only the first-note and last-note triggers restart these modes.
        return false;
    // With an oscillator selected the start goes to the shared slot; otherwise voice stays as
    // passed and the modulator runs in that voice's own slot.
    case kModulationMode_Oscillator:
        if (isSelectionValid())
            voice = m_shared_slot;
        return true;
    case kModulationMode_Arpeggiators:
    case kModulationMode_DrumSequencer:
    case kModulationMode_Drums:
        // The newest triggering voice's slot becomes the one rendered for all.
        m_shared_slot = voice;
        return true;
    default:
        return true;
    }
}

bool CTriggerHandler::shouldRelease(int32_t& voice)
{
    if (!releasesWhenKeysUp())
        return true;
    // While another key is held the shared slot keeps running, so this note end is ignored.
    if (heldNoteCount() != 0)
        return false;
    // Must be saved before voice is overwritten, as canFreeSlot receives the original voice index
    // again.
    m_releasing_voice = voice;
    voice = m_shared_slot;
    return true;
}

bool CTriggerHandler::canFreeSlot(int32_t& voice)
{
    if (!releasesWhenKeysUp())
        return !canFinish();
    // Only the voice that released the shared slot may free it. With shared slot 0 and voice 5
    // releasing last, canFreeSlot(5) redirects to 0 while canFreeSlot(3) returns false. A new key
    // held in the meantime also keeps the slot.
    if (heldNoteCount() != 0 || voice != m_releasing_voice || canFinish())
        return false;
    voice = m_shared_slot;
    return true;
}

void CTriggerHandler::getModeLabel(char* text)
{
    // Limits the index into kTriggerModeNames, whatever mode is stored.
    const int32_t mode = std::clamp(getTriggerMode(), 0, kNumModulationModes - 1);
    const int32_t selected = getSelectedSource();
    if (mode == kModulationMode_Oscillator && selected != -1)
        std::snprintf(text, kLabelCapacity, "OSC %i", selected + 1);
    else if (mode == kModulationMode_Oscillator)
        std::snprintf(text, kLabelCapacity, "OSC ALL");
    else if (mode == kModulationMode_Drums && selected != -1)
        std::snprintf(text, kLabelCapacity, "DRUMS %s", CDrumKitModule::getDrumSlotShortName(selected));
    else if (mode == kModulationMode_Drums)
        std::snprintf(text, kLabelCapacity, "DRUMS ALL");
    else
        std::snprintf(text, kLabelCapacity, "%s", kTriggerModeNames[mode]);
}

bool CTriggerHandler::isSelectionValid() { return !(getTriggerMode() == kModulationMode_Oscillator && !hasSelection()); }

bool CTriggerHandler::canFinish() { return false; }

void CTriggerHandler::setTriggerMode(int32_t mode)
{
    m_mode_changed = true;
    m_trigger_mode.store(mode, kRelaxed);
    assert(m_trigger_mode <= kModulationMode_Drums+1);
    switch (mode) {
    case kModulationMode_FirstNote:
    case kModulationMode_LastNote:
    case kModulationMode_Free:
        setFlags(0, kNumSourceFlags);
        break;
    // Arpeggiators share the first eight flags with the oscillators.
    case kModulationMode_Arpeggiators:
    case kModulationMode_Oscillator:
        setFlags(0, kNumOscillators);
        break;
    case kModulationMode_DrumSequencer:
    case kModulationMode_Drums:
        setFlags(kNumOscillators, kNumDrumSlots);
        break;
    default:
        break;
    }
    // A selection kept from drum mode could name a slot with no matching oscillator; -1 also
    // agrees with the full range set above.
    if (mode == kModulationMode_Oscillator)
        m_selected_source.store(-1, kRelaxed);
}

void CTriggerHandler::selectSource(int32_t index)
{
    const int32_t mode = getTriggerMode();
    if (mode >= kModulationMode_FirstNote && mode <= kModulationMode_DrumSequencer) {
        m_selected_source.store(-1, kRelaxed);
        return;
    }
    const int32_t last = mode == kModulationMode_Drums ? kNumDrumSlots - 1 : kNumOscillators - 1;
    // The limit depends on the mode: 11 is the last drum slot, but in oscillator mode it becomes
    // -1.
    if (index < -1 || index > last)
        index = -1;
    m_selected_source.store(index, kRelaxed);
    // A selection leaves one flag set: drum slot 3 is flag 8 + 3 = 11.
    if (index >= 0)
        setFlags(mode == kModulationMode_Drums ? kNumOscillators + index : index, 1);
    else if (mode == kModulationMode_Oscillator)
        setFlags(0, kNumOscillators);
    else
        setFlags(kNumOscillators, kNumDrumSlots);
    if (m_owner)
        m_owner->clearActiveVoices();
}

bool CTriggerHandler::isSourceEnabled(bool drum, int32_t index) const
{
    // The range test comes before the array access; without it oscillator index 8 would read the
    // first drum slot's flag.
    if (drum)
        return index >= 0 && index < kNumDrumSlots && m_source_enabled[kNumOscillators + index].load(kRelaxed) != 0;
    return index >= 0 && index < kNumOscillators && m_source_enabled[index].load(kRelaxed) != 0;
}
