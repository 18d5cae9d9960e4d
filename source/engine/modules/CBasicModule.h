#pragma once

#include <atomic>
#include <cstdint>

#include "source/engine/modules/ActiveModuleBits.h"

class CModHandler;
class CQuorvel;

namespace Core {
class CDataStore;
}

// The base of every synthesis module: display name, module type, instance index, active flag,
// the voices that sound through it (oldest first) and an optional linked module that follows it
// on activation. The dispatcher, the keeper, the preset code, the modulation matrix and the
// editor reach every module through these operations.
//
// The active-voice list and the active flag are written on the audio thread (voices) and by the
// keeper's callers (flag) and read by the editor without a lock: both live in fixed atomic
// storage, so a read sees an old or a new value, never a torn or out-of-range one.
class CBasicModule {
public:
    static constexpr int32_t kMaxActiveVoices = 80;  // one per voice of the pool
    static constexpr int32_t kNameCapacity = 128;

    // The name is the format applied to index + 1 ("SHAPER %i" with index 0 gives SHAPER 1).
    CBasicModule(const char* nameFormat, int32_t moduleType, int32_t index);
    virtual ~CBasicModule();

    CBasicModule(const CBasicModule&) = delete;
    CBasicModule& operator=(const CBasicModule&) = delete;

    virtual const char* getName();
    virtual void setActive(bool active);
    // Inline, so that the render's per-block checks of every module can skip the call.
    virtual bool isActive()
    {
        return activeBits_ ? (activeBits_->load() & activeBit_) != 0 : active_.load(std::memory_order_relaxed);
    }
    // From now on the flag is kept as bit of the owner's word of its group (it takes the
    // flag's present value): the word is then the flag, so it never disagrees with it.
    void keepActiveIn(ActiveModuleBits& bits, uint32_t bit);
    // Inline as well: a pitch module asks it for every voice block.
    virtual int32_t getIndex() { return index_; }
    virtual int32_t getModuleType();
    // Whether the user may remove the module; the editor offers removal only then.
    virtual bool canRemove();
    // Active modules of this module's type, as the core's keeper records them.
    virtual int32_t countActiveOfSameType(CQuorvel* core);
    // A four-character code; only the send-bus modules answer one.
    virtual int32_t getModuleTag();
    // Applies the init preset to this module; overrides call this first.
    virtual void resetToDefaults();
    // Applies a one-module state: a module preset, or the module's part of the init preset.
    virtual void loadModulePreset(Core::CDataStore* store);
    // Whether loadModulePreset reads its store; every override that does says so, since a reset
    // copies the whole decoded init preset only for such a module.
    virtual bool readsModulePreset() const { return false; }
    // Reads the module's state as stored for instance index (-1: its own); flags are the
    // module's own option word, 0 from the preset reader.
    virtual void loadState(Core::CDataStore* store, int32_t index, int32_t flags) = 0;
    virtual void saveState(Core::CDataStore* store);
    // Clears running per-voice state.
    virtual void resetVoiceStates();
    // Takes over the settings of another module of the same class.
    virtual void copyFrom(CBasicModule* other);
    virtual void registerAtModMatrix(CModHandler* handler);
    // The editor calls it while no voice sounds, so the module refreshes what the editor shows.
    virtual void refreshIdleDisplay();

    // Moves the voice to the newest end of the list (it never occurs twice); voices outside
    // 0..79 are ignored.
    virtual void addActiveVoice(int32_t voice);
    virtual void removeActiveVoice(int32_t voice);
    virtual int32_t getOldestVoice();  // -1 when empty
    virtual int32_t getNewestVoice();  // -1 when empty
    virtual int32_t getNumActiveVoices();
    virtual void clearActiveVoices();
    virtual int32_t getActiveVoice(int32_t position);  // -1 outside the list

    // printf-style; rewrites the name buffer.
    void setName(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void setLinkedModule(CBasicModule* module) { linkedModule_ = module; }
    CBasicModule* getLinkedModule() const { return linkedModule_; }

    // Reads the init preset and hands it to the module's loadModulePreset.
    static void resetFromInitPreset(CBasicModule* module);

private:
    int32_t findVoice(int32_t voice, int32_t count) const;
    void removeAt(int32_t position, int32_t count);

    std::atomic<int32_t> voices_[kMaxActiveVoices];
    std::atomic<int32_t> voiceCount_{0};
    std::atomic<bool> active_{true};
    ActiveModuleBits* activeBits_ = nullptr;
    uint32_t activeBit_ = 0;
    int32_t moduleType_;
    char name_[kNameCapacity] = {};
    int32_t index_;
    CBasicModule* linkedModule_ = nullptr;
};
