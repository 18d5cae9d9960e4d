#pragma once

#include <cstdint>
#include <memory>

#include "source/engine/StandInCallLog.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/CModuleListener.h"

class CModHandler;
class COscillator;
class CQuorvel;
class CVoicePool;

// What the pool and the note code keep per sound generator (slots 0..7 the oscillators, 8 the
// drum kit).
struct GeneratorSlot {
    COscillator* oscillator = nullptr;
    int32_t maxVoices = 32;
    int32_t lastVoice = -1;  // the play index: pool position of the last voice the slot started
};

// Per arpeggiator, the bytes the routing keeps.
struct ArpeggiatorRecord {
    uint8_t running = 0;
    uint8_t active = 0;  // the arpeggiator module is active, as of the last routing rebuild
    uint8_t hasGenerators = 0;
    uint8_t scratch = 0;
};

// The engine hub of one instance. This build holds the module keeper, the voice pool, the
// modulation matrix, the eight oscillators with their generator slots, the arpeggiator records
// and the per-voice sustain flags; the operations of parts not built yet record their calls in
// the call log.
class CModuleDispatcher : public CModuleListener {
public:
    static constexpr int32_t kNumOscillators = 8;
    static constexpr int32_t kNumGeneratorSlots = 9;
    static constexpr int32_t kNumArpeggiators = 8;
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kCustomShapeLength = 1024;

    explicit CModuleDispatcher(CQuorvel* core);
    ~CModuleDispatcher() override;

    CModuleDispatcher(const CModuleDispatcher&) = delete;
    CModuleDispatcher& operator=(const CModuleDispatcher&) = delete;

    CQuorvel* getCore() const { return core_; }
    CModuleKeeper* getModuleKeeper() { return &keeper_; }
    CVoicePool* getVoicePool() { return pool_.get(); }
    CModHandler* getModHandler() { return modHandler_.get(); }
    COscillator* getOscillator(int32_t slot);
    GeneratorSlot* getGeneratorSlot(int32_t slot);
    int32_t getGeneratorPlayIndex(int32_t slot);
    ArpeggiatorRecord* getArpeggiator(int32_t index);
    bool isArpeggiatorActive(int32_t index) const;

    // Every active voice of the slot ends at the next collection.
    void stopVoicesOfGenerator(int32_t slot);

    // CUSTOM 1..3: the shapes the players' and the LFOs' custom modulator shapes read.
    const float* const* getCustomShapeTables() const { return customShapeTablePointers_; }
    float* getCustomShapeTable(int32_t index) { return customShapeTables_[index]; }
    // Re-applies an oscillator parameter to the voices whose modulation values changed (or that
    // started in this block), taking the new values into the applied copies.
    void getVoiceStates(int32_t oscillator, int32_t parameter, const float* valuesA, float* appliedA,
                        const float* valuesB, float* appliedB);

    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleRemoved(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;
    void moduleReplaced(CBasicModule* source, CBasicModule* destination, const char* label) override;

    // Set while the voice is held only by the sustain pedal.
    uint8_t heldBySustain[kNumVoices] = {};

    StandInCallLog& getCallLog() { return calls_; }

private:
    friend class CVoicePool;

    CQuorvel* core_;
    std::unique_ptr<CVoicePool> pool_;
    CModuleKeeper keeper_;
    std::unique_ptr<CModHandler> modHandler_;
    std::unique_ptr<COscillator> oscillators_[kNumOscillators];
    GeneratorSlot slots_[kNumGeneratorSlots];
    ArpeggiatorRecord arpeggiators_[kNumArpeggiators];
    float customShapeTables_[3][kCustomShapeLength] = {};
    const float* customShapeTablePointers_[3] = {customShapeTables_[0], customShapeTables_[1], customShapeTables_[2]};
    StandInCallLog calls_;
};
