#pragma once

// Effects for the host's tests: one with a reported latency and counters of resets and
// deletions, and a probe that scales its input and records every call the host makes.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/MidiRecord.h"
#include "framework/ParameterProperty.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"

namespace fxtest {

class LatencyEffect : public CInsertFX {
public:
    explicit LatencyEffect(int32_t latency, int32_t* deletions = nullptr) : latency_(latency), deletions_(deletions) {}
    ~LatencyEffect() override
    {
        if (deletions_)
            ++*deletions_;
    }

    void createEditor() override {}
    const char* getName() override { return "Latency"; }
    float* getParameter(int32_t /*index*/) override { return nullptr; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    int32_t getLatency() override { return latency_; }
    void reset() override { ++resets; }

    int32_t resets = 0;

private:
    int32_t latency_;
    int32_t* deletions_;
};

// Multiplies its input by a factor and logs process calls, side-chain triggers, side-chain
// values, notes with the mask they came with, and play states. Its parameters are rows
// "P0".. "Pn", the last notAutomatable of them not automatable.
class ProbeEffect : public CInsertFX {
public:
    struct Call {
        char kind;  // 'p' process, 't' side-chain trigger
        int32_t frames;
        FXTransport transport;
        uint8_t runState;  // the play state handed over before the call
        double beat;
    };
    struct Note {
        Ostra::MidiRecord record;
        uint64_t mask;
    };

    explicit ProbeEffect(float factor = 1.0f, int32_t parameters = 0, int32_t notAutomatable = 0)
        : factor_(factor), pairs_(size_t(parameters), std::vector<float>(2, 0.0f))
    {
        calls.reserve(4096);
        for (int32_t i = 0; i < parameters; ++i) {
            Ostra::EffectParameterRow row;
            row.key = "P" + std::to_string(i);
            row.name = "Parameter " + std::to_string(i);
            row.shortName = "Par" + std::to_string(i);
            row.automatable = i < parameters - notAutomatable;
            row.id = i;
            propertyManager_.getProperty(row);
        }
    }

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c][i] * factor_;
        calls.push_back({'p', frames, *transport, lastRunState, lastBeatPosition});
    }
    bool isTailActive() override { return tailActive; }
    void sideChainTrigger() override { calls.push_back({'t', 0, {}, 0, 0.0}); }
    void sideChainSetValue(int32_t frameOffset) override { sideChainValues.push_back(frameOffset); }
    bool usesSideChain() override { return wantsSideChain; }
    void onMidiEvent(const Ostra::MidiRecord* record) override { notes.push_back({*record, getNoteSourceMask()}); }
    void setPlayState(uint8_t runState, double beatPosition) override
    {
        lastRunState = runState;
        lastBeatPosition = beatPosition;
        ++playStates;
    }
    int32_t getParameterCount() override { return int32_t(pairs_.size()); }
    float* getParameter(int32_t index) override
    {
        return index >= 0 && index < int32_t(pairs_.size()) ? pairs_[size_t(index)].data() : nullptr;
    }
    void createEditor() override {}
    const char* getName() override { return "Probe"; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}

    int32_t processCalls() const
    {
        int32_t n = 0;
        for (const Call& call : calls)
            n += call.kind == 'p' ? 1 : 0;
        return n;
    }

    bool tailActive = false;
    bool wantsSideChain = false;  // read once, at creation
    std::vector<Call> calls;
    std::vector<int32_t> sideChainValues;
    std::vector<Note> notes;
    int32_t playStates = 0;
    uint8_t lastRunState = 0;
    double lastBeatPosition = 0.0;

private:
    float factor_;
    std::vector<std::vector<float>> pairs_;
};

// Puts an effect into a slot the way the slot assignment does once the effect is made: bypass
// off, menu name, id, then the effect, the ramp's start from the gain field, then its place.
inline void placeEffect(CFXManager& fx, int32_t bus, int32_t slot, CInsertFX* effect, int32_t id)
{
    effect->setBypass(false);
    FXSlotRecord* record = fx.getSlotRecord(bus, slot);
    std::snprintf(record->presetName, sizeof(record->presetName), "%s", fx.getEffectNameById(id));
    record->effectId = id;
    record->effect = effect;
    fx.refreshOccupiedSlots(bus);
    record->currentGain = record->gain;
    effect->setBusIndex(bus);
    effect->refreshView();
    effect->setSlotIndex(slot);
    effect->refreshView();
}

}  // namespace fxtest
