#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CORE/Lock.h"
#include "source/fx/EffectTable.h"

class CBasicModule;
class CInsertFX;
class CModHandler;
class CModuleKeeper;
class CQuorvel;

// The effect host: eight buses of eight slots, the buffers voices send into and the routes
// between buses and outputs. This build has no effects: every slot is empty, and each bus,
// active or not, passes its input and direct pair on to its initial route, in the order in
// which buses feed one another (the master bus last). Drum route pairs reach their output pairs.
class CFXManager {
public:
    static constexpr int32_t kNumBuses = 8;
    static constexpr int32_t kNumSlots = 8;
    static constexpr int32_t kNumSends = 8;
    static constexpr int32_t kNumRoutes = 12;
    static constexpr int32_t kBlockFrames = 512;
    static constexpr int32_t kMainOutput = -1;

    explicit CFXManager(CQuorvel* owner);
    ~CFXManager();

    CFXManager(const CFXManager&) = delete;
    CFXManager& operator=(const CFXManager&) = delete;

    void setLock(Core::Threads::Lock* lock) { lock_ = lock; }
    void setTempo(float bpm) { tempo_ = bpm; }
    float getTempo() const { return tempo_; }
    void setPlaying(int32_t playing) { playing_ = playing != 0; }
    void setSongPosition(double beats) { songPosition_ = beats; }
    void setRunState(int32_t state, double beatPosition);
    bool isPlaying() const { return playing_; }
    double getSongPosition() const { return songPosition_; }

    void registerSlotGainTargets(CModHandler* /*handler*/) {}
    // The display names of the eight buses, null-ended; the matrix orders their target groups by
    // it.
    static const char* const* getBusNameTable();
    // Buses 0..4 and the eight send modules join the keeper.
    void registerBusModules(CModuleKeeper* keeper);
    void removeAllEffects() { closing_ = true; }

    // The bus's input pair (left, right); null outside 0..7. Asking for a pair marks it as
    // fed this block: a bus or send nobody asked for still holds zeros and is skipped.
    float** getBusInputBuffer(int32_t bus);
    float** getSendInputBuffer(int32_t send);
    // Adds the voice's pair into the bus's direct pair, which bypasses its effects.
    void mixVoiceIntoBus(int32_t bus, float** voice, int32_t frames);
    // The pair of a drum output route whose low 8 bits are below 12; null otherwise.
    float** getRouteBuffer(int32_t route);
    void markRouteUsed(int32_t route);

    void processBuses(float** channels, int32_t frames);

    // A slot's normalised gain (0..1 for -12..+12 dB; 0.5 is 0 dB). Outside the buses and slots
    // the getter gives 0 and the setter does nothing.
    float getSlotGain(int32_t bus, int32_t slot) const;
    void setSlotGain(int32_t bus, int32_t slot, float gain);
    // The slot's gain field, the value cell of its host parameter; null outside.
    float* getSlotGainCell(int32_t bus, int32_t slot);

    int32_t getBusRoute(int32_t bus) const { return bus >= 0 && bus < kNumBuses ? buses_[bus].route : 0; }
    // The buses in the order they run.
    const int32_t* getProcessingOrder() const { return order_; }

    // ---- Effect table and factory --------------------------------------------------------
    using EffectConstructor = std::function<CInsertFX*()>;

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
    int32_t getBlockSize() const { return kBlockFrames; }
    Core::Threads::Lock* getLock() const { return lock_; }
    CQuorvel* getOwner() const { return owner_; }
    // Test seam, never used by the product: the constructor that createEffect uses for an
    // effect number whose class is not built; an empty function removes it.
    static void installEffectConstructorForTest(uint32_t id, EffectConstructor constructor);

private:
    struct Bus {
        float slotGain[kNumSlots] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        float input[2][kBlockFrames] = {};
        float direct[2][kBlockFrames] = {};
        float* inputPair[2] = {};
        float* directPair[2] = {};
        bool directUsed = false;
        bool inputUsed = false;
        int32_t route = 0;
    };
    struct Route {
        float pair[2][kBlockFrames] = {};
        float* pairPointers[2] = {};
        bool used = false;
    };

    void updateBusOrder();
    // The destination pair of a route target; false when the target names none.
    bool destinationOf(int32_t route, float** channels, float** pair);
    void passBus(Bus& bus, float** channels, int32_t frames);

    CQuorvel* owner_;
    Core::Threads::Lock* lock_ = nullptr;
    float tempo_ = 1.0f;
    bool playing_ = false;
    double songPosition_ = 0.0;
    int32_t runState_ = 0;
    double runningBeatPosition_ = 0.0;
    bool closing_ = false;
    std::unique_ptr<Bus[]> buses_;
    std::unique_ptr<Route[]> routes_;
    float sends_[kNumSends][2][kBlockFrames] = {};
    float* sendPairs_[kNumSends][2] = {};
    bool sendsUsed_ = false;
    int32_t order_[kNumBuses] = {};
    std::unique_ptr<CBasicModule> busModules_[5];
    std::unique_ptr<CBasicModule> sendModules_[kNumSends];

    // Effect table and factory.
    static std::vector<EffectTableRow> copyEffectTable();
    static CInsertFX* constructEffect(uint32_t id);
    std::vector<EffectTableRow> effectTable_ = copyEffectTable();
    std::vector<CInsertFX*> sideChainUsers_;
};
