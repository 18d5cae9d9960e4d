#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/fx/EffectTable.h"
#include "source/fx/FXDelayLine.h"

struct FXTransport;
class CBasicModule;
class CFXSendBusModule;
class CInsertFX;
class CModHandler;
class CModuleKeeper;
class CQuorvel;
struct mod_target_t;
namespace Core {
class CDataStore;
}

namespace Merra {
class CViewContainer;
}
namespace Ostra {
class ParameterProperty;
struct MidiRecord;
}

// One parameter of an effect in a slot as a modulation target; a parameter that is no target
// keeps both pointers null.
struct SlotTargetEntry {
    void* reserved = nullptr;
    mod_target_t* target = nullptr;
    Ostra::ParameterProperty* property = nullptr;
};

// One effect slot of a bus.
struct FXSlotRecord {
    static constexpr size_t kPresetNameBytes = 64;

    float gain = 0.5f;         // normalised -12..+12 dB; 0.5 is 0 dB
    float currentGain = 1.0f;  // linear gain of the latest sub-block, where the ramp starts
    bool bypass = false;
    int32_t effectId = 0;  // -1: empty
    char presetName[kPresetNameBytes] = "---";
    CInsertFX* effect = nullptr;  // owned
    SlotTargetEntry* targets = nullptr;  // one per effect parameter while the effect sits here
    bool editorVisible = false;
};

// One effect bus: eight slots, the buffers voices send into, its route and its delays.
struct FXBusRecord {
    static constexpr int32_t kNumSlots = 8;

    int32_t index = 0;
    bool bypass = false;
    int32_t currentEditorSlot = -1;
    Merra::CViewContainer* listView = nullptr;
    FXSlotRecord slots[kNumSlots];
    float modAmount[kNumSlots] = {};
    float modOffset[kNumSlots] = {};
    mod_target_t* gainTargets[kNumSlots] = {};  // the matrix owns them
    float* workLeft = nullptr;
    float* workRight = nullptr;
    float* inputLeft = nullptr;
    float* inputRight = nullptr;
    float* directLeft = nullptr;
    float* directRight = nullptr;
    float* inputPair[2] = {};
    float* directPair[2] = {};
    bool processed = true;
    int32_t silenceLimit = 44100;
    int32_t silentSamples = 0;
    bool active = false;
    // Bit s: slots[s] holds an effect. A bus pass walks only those, so that an empty bus does
    // not read eight slot records every sub-block; whoever places or moves an effect refreshes it
    // through the manager.
    uint8_t occupiedSlots = 0;
    std::unique_ptr<CBasicModule> module;
    int32_t depth = 0;
    std::unique_ptr<CFXSendBusModule> sendModules[kNumSlots];  // bus 7 only
    bool sendMode = false;
    int32_t route = 0;
    int32_t latency = 0;
    int32_t alignment = 0;
    int32_t arrive = 0;  // latency at the bus's input, from the last compensation
    // What every pass reads (the marks, the input delay's length) sits together near the
    // route, not behind a 16 KB ring.
    bool directUsed = false;
    bool inputUsed = false;  // someone asked for the input pair this block
    FXDelayLine inputDelay;
    FXDelayLine directDelay;
    FXDelayLine alignDelay;

    bool holdsEffect(int32_t slot) const { return (occupiedSlots >> slot) & 1u; }
};

// One drum-slot output pair's direct route, delayed to the main output's latency.
struct FXRouteRecord {
    int32_t latency = 0;
    bool used = false;
    float* left = nullptr;
    float* right = nullptr;
    float* pair[2] = {};
    FXDelayLine delay;
};

// The insert-effect host of one instance: eight buses of eight slots, the buffers voices send
// into, the routes between buses and outputs, the order the buses run in and the delays that
// align paths of different latency. Bus 7 is the send rack, whose slot k processes send k.
// The block processing passes each bus's input and direct pair on to its route, in that order.
//
// The editor thread calls the setters; those that rewrite what a bus pass uses hold the
// processing lock, then take a view's frame lock where they need one.
class CFXManager {
public:
    static constexpr int32_t kNumBuses = 8;
    static constexpr int32_t kNumSlots = 8;
    static constexpr int32_t kNumSends = 8;
    static constexpr int32_t kNumRoutes = 12;
    static constexpr int32_t kNumChannels = 34;  // 17 output pairs
    static constexpr int32_t kBlockFrames = 512;
    static constexpr int32_t kMainOutput = -1;
    static constexpr int32_t kSendRack = 7;
    // The output destination in the latency compensation: main and auxiliary pairs alike.
    static constexpr int32_t kOutputDestination = 8;
    // A pending retrigger's countdown goes no lower, so hours of running never wrap it.
    static constexpr int32_t kRetriggerFloor = -1000000;
    // Four-character codes of the effect parameters' matrix records.
    static constexpr int32_t kEffectOwnerCode = 0x705F6678;   // 'p_fx'
    static constexpr int32_t kTargetLabelKey = 0x6D6D7874;    // 'mmxt'

    explicit CFXManager(CQuorvel* owner);
    ~CFXManager();

    CFXManager(const CFXManager&) = delete;
    CFXManager& operator=(const CFXManager&) = delete;

    // ---- Construction and teardown ----------------------------------------------------------
    // Frees and remakes every bus, send and route buffer; 0 or less frees them. Under the lock.
    void allocateBuffers(int32_t frames);
    // Empties every slot and frees the modules, delay lines and buffers; the dispatcher's
    // destructor calls it before the manager goes.
    void removeAllEffects();
    // One gain target per slot, registered inactive until the slot holds an effect.
    void registerSlotGainTargets(CModHandler* handler);
    // Buses 0..4 and the eight send modules join the keeper; bus 5 becomes active.
    void registerBusModules(CModuleKeeper* keeper);
    void setLock(Core::Threads::Lock* lock) { lock_ = lock; }
    void setTempo(float bpm) { tempo_ = bpm; }
    float getTempo() const { return tempo_; }

    // ---- Transport -------------------------------------------------------------------------
    void setPlaying(int32_t playing) { playing_ = playing != 0; }
    void setSongPosition(double beats) { songPosition_ = beats; }
    void setRunState(int32_t state, double beatPosition);
    bool isPlaying() const { return playing_; }
    double getSongPosition() const { return songPosition_; }
    double getRunningBeatPosition() const { return runningBeatPosition_; }

    // ---- Notes and side chains (audio thread, between sub-blocks) --------------------------
    // The next bus pass splits at this frame and tells every effect of the active buses.
    void setRetriggerNote(int32_t frameOffset) { retriggerCountdown_ = frameOffset; }
    int32_t getRetriggerCountdown() const { return retriggerCountdown_; }
    // Bits 0..7: oscillators that started the note; bits 8..15: the arpeggiator that sent it.
    void setNoteSourceMask(uint64_t mask) { noteSourceMask_ = mask; }
    uint64_t getNoteSourceMask() const { return noteSourceMask_; }
    // Every effect of every bus, in bus and slot order, gets the note mask and then the event.
    void sendMidiEvent(const Ostra::MidiRecord* record);
    // When drum slot 1 fires, with the trigger's frame in the block; the caller holds the
    // processing lock, under which the side-chain list changes.
    void sendValueToSideChains(int32_t frameOffset);

    // ---- Buffers the per-voice render fills -------------------------------------------------
    // The bus's input pair (left, right); null outside 0..7. Asking for a pair marks it as
    // fed this block: a bus or send nobody asked for still holds zeros and is skipped.
    float** getBusInputBuffer(int32_t bus);
    float** getSendInputBuffer(int32_t send);
    // Adds the voice's pair into the bus's direct pair, which bypasses its effects.
    void mixVoiceIntoBus(int32_t bus, float** voice, int32_t frames);
    // The pair of drum output route 0..11; null otherwise.
    float** getRouteBuffer(int32_t route);
    void markRouteUsed(int32_t route);

    // Runs every bus's chain on what the voices sent and adds the results into their routes'
    // destinations among the 34 channels (17 pairs: main, aux 1..4, drum slots 1..12); consumes
    // every input. Audio thread, under the processing lock; frames <= the block size.
    void processBuses(float** channels, int32_t frames);

    // ---- Slots and buses (callers pass bus and slot 0..7; outside, neutral answers) ---------
    CInsertFX* getEffect(int32_t bus, int32_t slot) const;
    bool isSlotUsed(int32_t bus, int32_t slot) const;
    // A slot's normalised gain (0..1 for -12..+12 dB; 0.5 is 0 dB). Outside the buses and slots
    // the getter gives 0 and the setter does nothing.
    float getSlotGain(int32_t bus, int32_t slot) const;
    void setSlotGain(int32_t bus, int32_t slot, float gain);
    // The slot's gain field, the value cell of its host parameter; null outside.
    float* getSlotGainCell(int32_t bus, int32_t slot);
    bool isSlotBypassed(int32_t bus, int32_t slot) const;
    // Writable; null outside.
    char* getSlotPresetName(int32_t bus, int32_t slot);
    int32_t getCurrentEditorSlot(int32_t bus) const;
    // The first slot whose editor is shown; -1 when none.
    int32_t getVisibleEditorSlot(int32_t bus) const;
    // For bus 7 the rack module.
    CBasicModule* getBusModule(int32_t bus) const;
    CFXSendBusModule* getSendModule(int32_t send) const;
    bool isBusInSendMode(int32_t bus) const;
    static bool isSendRack(int32_t bus) { return bus == kSendRack; }
    // The display names of the eight buses, null-ended; the matrix orders their target groups by
    // it.
    static const char* const* getBusNameTable();
    // The short names the editor labels buses with; "" outside.
    static const char* getBusName(int32_t bus);
    void markChanged() { recordUndo_ = true; }
    bool getRecordUndo() const { return recordUndo_; }
    void clearRecordUndo() { recordUndo_ = false; }
    // The records, for the slot state loading and the bus modules; null outside.
    FXBusRecord* getBusRecord(int32_t bus);
    FXSlotRecord* getSlotRecord(int32_t bus, int32_t slot);
    // After a slot record's effect was placed, taken out or moved; outside the buses nothing.
    void refreshOccupiedSlots(int32_t bus);

    // ---- Operations with behaviour ---------------------------------------------------------
    // An empty slot keeps its byte; the latencies follow either way.
    void setSlotBypass(int32_t bus, int32_t slot, bool bypass);
    // Leaving bypass clears the bus's delay lines and resets its effects.
    void setBusBypass(int32_t bus, bool bypass);
    bool isBusBypassed(int32_t bus) const;
    // Bus 0 always reaches the main output; a route that would come back to the bus goes to the
    // main output; a value that names no target counts as the master bus.
    void setBusRoute(int32_t bus, int32_t target);
    int32_t getBusRoute(int32_t bus) const { return bus >= 0 && bus < kNumBuses ? buses_[bus].route : 0; }
    // "MAIN OUTPUT", "MASTER FX", "AUX n" or "FXn".
    static void getRouteTargetName(int32_t target, char* text, size_t capacity);
    void setListView(int32_t bus, Merra::CViewContainer* view);
    // -1 shows no editor; an empty slot changes nothing.
    void selectEditorSlot(int32_t bus, int32_t slot);
    void closeAllEditors();
    void refreshEditors();
    bool findEffectParameter(const Ostra::ParameterProperty* property, int32_t* bus, int32_t* slot,
                             int32_t* effectId) const;
    Ostra::ParameterProperty* getEffectParameter(int32_t bus, int32_t slot, int32_t effectId, const char* key) const;
    // Empties the slot under the processing lock and deletes its effect; an empty slot still
    // gets gain 0.5 and bypass off.
    void removeEffect(int32_t bus, int32_t slot);

    // ---- Effect parameters as modulation targets -----------------------------------------
    // After the effect is stored in the slot: its automatable parameters become targets of the
    // matrix, and the slot's gain target is offered.
    void registerSlotTargets(int32_t bus, int32_t slot, CInsertFX* effect);
    // Names for the place the slot's targets now sit in; the group keeps the old slot's.
    void renameSlotTargets(int32_t bus, int32_t slot);
    // Under the processing lock: the targets leave the matrix and the slot's gain target hides.
    void unregisterSlotTargets(int32_t bus, int32_t slot, CInsertFX* effect);
    // The matrix changed what it writes for the target: the effect's listeners take it up.
    static void onSlotTargetChanged(mod_target_t* target);

    // ---- Bus modules -----------------------------------------------------------------------
    // The bus module's side of setActive: the record's flag, a cleared input pair, the buses
    // routed into a bus going off sent elsewhere, order, latencies and auxiliary outputs.
    void setBusActive(int32_t bus, bool active);
    bool isBusActive(int32_t bus) const { return bus >= 0 && bus < kNumBuses && buses_[bus].active; }
    // The first 64 samples of the bus's input pair to zero.
    void clearBusInput(int32_t bus);

    // ---- Bus order and latency compensation ------------------------------------------------
    // A bus's latency: the sum over its effects that are not bypassed.
    void updateBusLatency(int32_t bus);
    // Every bus after the buses routed into it, lower numbers first, the master bus last.
    void updateBusOrder();
    // Every delay from the routes and latencies.
    void updateLatencyCompensation();
    // The main-output latency and the delays of the direct outputs that follow it.
    void setOutputLatency(int32_t samples);
    int32_t getOutputLatency() const { return outputLatency_; }
    // Delays route record n's pair, adds it to output pair 5 + n (unless solo) and clears it.
    void mixRoute(int32_t route, float** channels, int32_t frames, int32_t offset);
    // The buses in the order they run.
    const int32_t* getProcessingOrder() const { return order_; }
    const FXRouteRecord* getRouteRecord(int32_t route) const;
    void setSoloMask(int32_t mask)
    {
        soloMask_ = mask;
        noteLayoutChange();
    }
    int32_t getSoloMask() const { return soloMask_; }

    // ---- Stored state (presets, chain presets, undo snapshots, bus copies) -----------------
    // Every key goes into, and comes from, the store's current folder. Stored state is outside
    // input: missing keys and keys of the wrong size give defaults, an id that makes no effect
    // leaves the slot empty, and a slot is always emptied and its effect made anew.
    //
    // The bus keys, then the slot keys of every occupied slot.
    void saveBusState(int32_t bus, Core::CDataStore* store);
    // The six slot keys of an occupied slot; nothing for an empty one.
    void writeSlotSnapshot(int32_t bus, int32_t slot, Core::CDataStore* store);
    // fullLoad also reads the bus bypass and route. Bus 5 is never read: it only goes to the
    // main output.
    void loadBusState(int32_t bus, Core::CDataStore* store, bool fullLoad);
    void loadSlotState(int32_t bus, int32_t slot, Core::CDataStore* store);
    // A fresh effect of the id (its default preset) in the slot, or an empty slot for -1;
    // records the undo step of the edit after markChanged.
    void assignEffect(int32_t bus, int32_t slot, int32_t effectId);
    // Holds the view's frame lock; an empty slot leaves the current editor slot as it is.
    void selectEditorSlotWithView(int32_t bus, int32_t slot, Merra::CViewContainer* view);
    // The preset tree's effect section: "FX_BUS_SETTINGS_0" to "_7". The reader takes the
    // list views away while it loads, so no editor is shown half-way, and gives them back.
    void writePresetTree(Core::CDataStore* store);
    void readPresetTree(Core::CDataStore* store);
    Merra::CViewContainer* getListView(int32_t bus) const
    {
        return bus >= 0 && bus < kNumBuses ? buses_[bus].listView : nullptr;
    }

    // ---- Slot order, copies and their undo steps ------------------------------------------
    // The whole slot records change places; the shown editor and the targets' names follow.
    void swapSlots(int32_t bus, int32_t slotA, int32_t slotB);
    // Puts slot from right after the slot now at to (-1: first).
    void moveSlot(int32_t bus, int32_t from, int32_t to);
    // A new effect of the source slot's id with the source effect's chunk; gain, bypass and
    // preset name stay the destination's defaults. An empty source does nothing.
    void copyEffectToSlot(int32_t sourceBus, int32_t sourceSlot, int32_t bus, int32_t slot);
    // The undo steps of an assignment and of a swap (mode false) or move (true), the slots
    // left as they are.
    void recordAssignUndo(int32_t bus, int32_t slot, int32_t effectId);
    void recordSlotOrderUndo(int32_t bus, int32_t slotA, int32_t slotB, bool mode);
    // An effect editor's own undo record back to that editor; an empty slot does nothing.
    void forwardUndoToEditor(int32_t bus, int32_t slot, const void* data, int32_t size, bool undo);
    // The bus copy of the bus modules: bus from onto bus to, read back as a full load.
    void copyBus(int32_t from, int32_t to);

    // ---- Effect table and factory --------------------------------------------------------
    // Makes the effect of a number, not yet set up; null when the number has no class here.
    using EffectConstructor = std::function<CInsertFX*(uint32_t id, CQuorvel* owner)>;

    // A new effect for the number, set up with this host's core, lock and block size, rate
    // 44,100 Hz and its default preset; it joins the side-chain users when it asks to. Null
    // for a number without a row or whose class this build does not have. The caller owns the
    // effect's one reference.
    CInsertFX* createEffect(uint32_t id);
    // menuName of the first row of this host's table copy with the id; "" when none.
    const char* getEffectNameById(int32_t id) const;
    const std::vector<EffectTableRow>& getEffectTableCopy() const { return effectTable_; }
    const std::vector<CInsertFX*>& getSideChainUsers() const { return sideChainUsers_; }
    // Drops the effect's first entry from the side-chain users; for the slot removal.
    void removeSideChainUser(CInsertFX* effect);
    int32_t getBlockSize() const { return blockSize_; }
    // Whether processBuses would neither read nor write a channel it is given.
    bool leavesChannelsAlone(int32_t frames) const;
    Core::Threads::Lock* getLock() const { return lock_; }
    CQuorvel* getOwner() const { return owner_; }
    // The built-in classes, which every host starts with. The core goes to the effects that
    // reach its modules.
    static CInsertFX* constructBuiltInEffect(uint32_t id, CQuorvel* owner);
    // The constructor createEffect uses from now on; an empty one gives the built-in classes
    // back. Set while no other thread creates effects on this host.
    void setEffectConstructor(EffectConstructor constructor);

private:
    // The slot's stored effect into the emptied slot.
    void readSlotEffect(int32_t bus, int32_t slot, Core::CDataStore* store);
    // Empties the slot, the delays left as they are; the caller holds the processing lock.
    // True when the slot held an effect.
    bool takeEffectOut(int32_t bus, int32_t slot);
    // The bus's latency, then every delay, under the processing lock.
    void updateBusDelays(int32_t bus);
    static bool isBus(int32_t target) { return target >= 0 && target < kNumBuses; }
    static bool isAuxTarget(int32_t target) { return target == 10 || target == 20 || target == 30 || target == 40; }
    bool validSlot(int32_t bus, int32_t slot) const
    {
        return bus >= 0 && bus < kNumBuses && slot >= 0 && slot < kNumSlots;
    }
    void initBus(int32_t bus);
    // The preset holder's lock: a slot edit from the editor or an undo step never meets a preset
    // or state load, which places effects and rewrites the matrix's target lists itself. Taken
    // before the processing lock, in the order every load takes them.
    Core::Threads::Lock* loadLock() const;
    // Turns the auxiliary output pairs on exactly when some bus routes to them.
    void updateAuxOutputs();
    // The latency-compensation destination of a bus's route.
    int32_t destinationOfRoute(int32_t route) const { return isBus(route) ? route : kOutputDestination; }
    // The destination pair of a route target; false when the target names none.
    // channels are already advanced to the inner block; bus inputs are addressed at offset.
    bool destinationOf(int32_t route, float** channels, int32_t offset, float** pair);
    // One inner block of the send rack or of another bus, frames offset..offset + frames - 1.
    void runSendRack(float** channels, int32_t offset, int32_t frames, FXTransport* transport);
    void runBus(FXBusRecord& bus, float** channels, int32_t offset, int32_t frames, FXTransport* transport);
    // Bus 5 goes to the main output and runs even when not active.
    bool runsInPass(int32_t bus) const;
    // No effect in a running bus, no delay line, nothing fed: a pass would pass zeros along.
    bool passHasNothingToProcess(int32_t frames) const;
    // Such a pass's counters, marks and positions, without touching a buffer.
    void passSilence(int32_t frames);
    // The last silent pass again: nothing was fed since and nothing it read has been written.
    bool repeatsSilentPass(int32_t frames) const;
    void passSilenceAgain(int32_t frames);
    void advanceRetriggerAndBeat(int32_t frames);
    // Whatever writes a bus's activity, route, order, occupied slots, delays or buffers, or the
    // solo mask, calls this.
    void noteLayoutChange() { layoutChanges_.fetch_add(1, std::memory_order_relaxed); }
    // The linear gain slot k of the bus is heading for, its modulation applied.
    static float slotTargetGain(const FXBusRecord& bus, int32_t slot);
    // Hides every editor of the bus but the slot's and empties the view for the slot's.
    void clearEditorView(FXBusRecord& record, int32_t slot, Merra::CViewContainer* view);
    void triggerSideChains();
    void tearDown();

    // What a slot load or copy gives the new effect, under the processing lock together with
    // the slot record, so no bus pass runs a half-filled slot.
    struct StoredSlot {
        const void* chunk = nullptr;
        uint32_t chunkSize = 0;
        bool hasSettings = false;  // gain, bypass and preset name below apply
        float gain = 0.5f;
        bool bypass = false;
        const char* presetName = "";
    };
    // The steps of an assignment after the undo record; stored null for a fresh effect.
    void placeEffect(int32_t bus, int32_t slot, int32_t effectId, const StoredSlot* stored);
    // A one-slot snapshot: scrambling off, compression on; null and 0 for an empty slot.
    void recordSlotUndo(int32_t bus, int32_t slot, int32_t effectId);
    // A whole-bus snapshot, no flags.
    void recordBusUndo(int32_t bus, int32_t slotA, int32_t slotB, int32_t mode);
    // The id of the first row with the id text; -1 when none.
    int32_t findEffectIdByText(const std::string& text) const;
    const char* getEffectIdTextById(int32_t id) const;

    CQuorvel* owner_;
    Core::Threads::Lock* lock_ = nullptr;
    CModHandler* modHandler_ = nullptr;
    CModuleKeeper* keeper_ = nullptr;
    float tempo_ = 1.0f;
    bool playing_ = false;
    bool closing_ = false;
    bool recordUndo_ = false;
    bool tornDown_ = false;
    uint8_t runState_ = 0;
    double songPosition_ = 0.0;
    double runningBeatPosition_ = 0.0;
    int32_t soloMask_ = 0;
    uint64_t noteSourceMask_ = 0;
    int32_t retriggerCountdown_ = -1;
    int32_t outputLatency_ = 0;
    int32_t blockSize_ = kBlockFrames;
    std::unique_ptr<FXBusRecord[]> buses_;
    std::unique_ptr<FXRouteRecord[]> routes_;
    // Every bus's, send's and route's block buffer, in fresh zero pages: those of the many that
    // never carry sound stay unwritten.
    os::ZeroPageArray<float> bufferMemory_;
    float* sendInputs_[kNumSends][2] = {};
    bool sendsUsed_ = false;
    // Some route's used mark is set: raised with it, worked out again after every full pass.
    bool anyRouteUsed_ = false;
    // A bus's input or direct pair was asked for since the last pass.
    bool busFedSincePass_ = false;
    // An idle section runs the same silent pass sub-block after sub-block: what the last one
    // found, kept while the layout count stands, so the next costs a few loads.
    std::atomic<uint32_t> layoutChanges_{0};
    struct SilentPass {
        bool valid = false;
        uint32_t layout = 0;
        uint8_t runningBuses = 0;  // bit b: bus b runs in such a pass
    };
    SilentPass silentPass_;
    int32_t order_[kNumBuses] = {};

    // Effect table and factory.
    static std::vector<EffectTableRow> copyEffectTable();
    EffectConstructor effectConstructor_ = &CFXManager::constructBuiltInEffect;
    std::vector<EffectTableRow> effectTable_ = copyEffectTable();
    std::vector<CInsertFX*> sideChainUsers_;
};

// The slot gain in dB of a normalised gain.
inline float slotGainToDb(float gain) { return 24.0f * gain - 12.0f; }
