#pragma once

#include <atomic>
#include <cstdint>

class CBasicModule;
class CModuleDispatcher;

// The trigger modes of the note-driven modulators; their option texts are kTriggerModeNames.
enum ModulationMode : int32_t {
    kModulationMode_FirstNote = 0,
    kModulationMode_LastNote = 1,
    kModulationMode_Arpeggiators = 2,
    kModulationMode_DrumSequencer = 3,
    kModulationMode_Oscillator = 4,
    kModulationMode_Drums = 5,
    kModulationMode_Free = kModulationMode_Drums + 1,
};

inline constexpr int32_t kNumModulationModes = kModulationMode_Free + 1;
// The choices of the modulators' trigger-mode lists, in mode order.
extern const char* const kTriggerModeNames[kNumModulationModes];

// The retrigger rules of a modulator that notes restart (modulation envelopes, matrix LFOs): the
// trigger mode, which oscillators or drum slots may start it, and for every voice start, note end
// and voice end whether the modulator reacts and in which play slot. A modulator has a play slot
// per voice; it runs per voice (each voice its own slot) or shared (one slot, the shared slot,
// rendered once per block for all voices), as isSelectionValid decides.
//
// The mode, the selection and the source flags are written by parameter and preset code and read
// on the audio thread, each whole. The voice rules run on the audio thread.
class CTriggerHandler {
public:
    static constexpr int32_t kNumOscillators = 8;
    static constexpr int32_t kNumDrumSlots = 12;
    static constexpr int32_t kNumSourceFlags = kNumOscillators + kNumDrumSlots;
    static constexpr int32_t kLabelCapacity = 16;

    // The owner's active-voice list is cleared when the selection changes. In oscillator mode,
    // no selection, every source flag set.
    CTriggerHandler(CBasicModule* owner, int32_t sharedSlot);
    virtual ~CTriggerHandler() = default;

    CTriggerHandler(const CTriggerHandler&) = delete;
    CTriggerHandler& operator=(const CTriggerHandler&) = delete;

    // Note-on filter; may redirect voice to the shared slot, or make voice's slot the shared one.
    virtual bool shouldTrigger(int32_t& voice);
    // Note-off filter; in the modes that release once no key is held it redirects to the shared
    // slot and remembers the releasing voice.
    virtual bool shouldRelease(int32_t& voice);
    // Whether the play slot of an ending voice may be freed; may redirect to the shared slot.
    virtual bool canFreeSlot(int32_t& voice);
    // The mode's label, within kLabelCapacity characters: "OSC 3", "DRUMS BD", "FREE".
    virtual void getModeLabel(char* text);
    // False only in oscillator mode with no oscillator selected: the modulator then runs per
    // voice, otherwise shared.
    virtual bool isSelectionValid();
    // Whether the modulator's output ends by itself or after a release.
    virtual bool canFinish();

    // mode 0..6; callers limit it. A mode's default source flags replace the selection's.
    void setTriggerMode(int32_t mode);
    // An oscillator 0..7 or drum slot 0..11 (drum mode), -1 for all; an index the mode cannot
    // name, as a stored state may hand in, counts as -1. No effect in modes 0 to 3 but
    // clearing the selection.
    void selectSource(int32_t index);
    // Whether voices of oscillator index (drum false, 0..7) or drum slot index (0..11) start
    // the modulator; false for any other index.
    bool isSourceEnabled(bool drum, int32_t index) const;

    int32_t getTriggerMode() const { return m_trigger_mode.load(std::memory_order_relaxed); }
    int32_t getSharedSlot() const { return m_shared_slot; }
    int32_t getSelectedSource() const { return m_selected_source.load(std::memory_order_relaxed); }
    // The dispatcher hands in its held-key list right after it builds the modulator; only the
    // number of held keys is read, none counts as no key held.
    void setHeldNotes(const CModuleDispatcher* heldNotes) { m_held_notes = heldNotes; }

protected:
    int32_t heldNoteCount() const;
    bool hasSelection() const { return getSelectedSource() != -1; }
    // The modes that release the shared slot only once no key is held.
    bool releasesWhenKeysUp() const;
    void setFlags(int32_t first, int32_t count);

    bool m_mode_changed = true;  // set by the constructor and every setTriggerMode; users clear it
    int32_t m_shared_slot;
    const CModuleDispatcher* m_held_notes = nullptr;
    std::atomic<int32_t> m_trigger_mode{kModulationMode_Oscillator};
    std::atomic<int32_t> m_selected_source{-1};
    int32_t m_releasing_voice = -1;
    CBasicModule* m_owner;
    // 0..7 oscillators 1 to 8 (their arpeggiators in arpeggiator mode), 8..19 drum slots 1 to 12.
    std::atomic<uint8_t> m_source_enabled[kNumSourceFlags];
};
