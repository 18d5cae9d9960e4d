#pragma once

// An oscillator of the engine harness with voices started as voice start leaves them: players
// reset, the voice's table row rendered from the oscillator's saw, then the voice tables set up.

#include <cstdint>
#include <vector>

#include "source/engine/voices/voice_t.h"
#include "support/engine/EngineTestHarness.h"

namespace tablevoice {

struct Fixture {
    enginetest::EngineTestHarness engine;
    COscillator& osc = engine.oscillator(0);
    const float zero = 0.0f;
    // Bound levels and pans per voice and group: the tests set them directly.
    float volumes[COscillator::kNumVoices][OscVoice::kGroups] = {};
    float pans[COscillator::kNumVoices][OscVoice::kGroups] = {};
    float subLevels[COscillator::kNumVoices] = {};

    Fixture()
    {
        osc.tablePitchFactor = 1.0f;
        for (int32_t v = 0; v < COscillator::kNumVoices; ++v) {
            // Neutral rows: no spectral variation (its default strength is 0.9).
            osc.manipulator.setVariationStrength(v, 0.0f);
            osc.manipulator.setRowParam(v, CTableManipulator::kLPF, 1.0f);
            osc.manipulator.setRowParam(v, CTableManipulator::kSweep, 1.0f);
        }
    }

    OscVoice& voice(int32_t v) { return osc.voices[v]; }
    CWavePlayer& player(int32_t v, int32_t g = 0, int32_t s = 0) { return osc.slotWavePlayer(v, g, s); }

    // Normalised levels and pans, reached at once: volumes map to 0..2, pans to 0..1.
    void setLevels(int32_t v, float subLevel)
    {
        OscVoice& record = voice(v);
        subLevels[v] = subLevel;
        record.subOscVolume.bind(&subLevels[v], &zero, &zero, 0.0f, 2.0f, 1.0f);
        record.subOscLevel = record.subOscVolume.value();
        for (int32_t g = 0; g < OscVoice::kGroups; ++g) {
            record.groups[g].volume.bind(&volumes[v][g], &zero, &zero, 0.0f, 2.0f, 1.0f);
            record.groups[g].pan.bind(&pans[v][g], &zero, &zero, 0.0f, 1.0f, 1.0f);
        }
    }

    void start(int32_t v, float frequency)
    {
        OscVoice& record = voice(v);
        record.frequency = frequency;
        for (int32_t g = 0; g < OscVoice::kGroups; ++g)
            for (int32_t s = 0; s < OscChordGroup::kSlots; ++s) {
                player(v, g, s).reset();
                player(v, g, s).setPhase(0.0);
            }
        record.voicePlayer->reset();
        record.voicePlayer->setPhase(0.0);
        osc.manipulator.renderRow(v);
        voice_t dispatcherVoice;
        dispatcherVoice.poolPosition = v;
        osc.setupVoiceTables(&dispatcherVoice);
        // The waves, as the voice's first render loads them.
        osc.rebuildVoiceTables(v, true, true);
    }

    // The table the slot plays: its own, or the wave it shares until it plays.
    const float* loadedTable(int32_t v, int32_t g, int32_t s)
    {
        const WavePlayerState* state = player(v, g, s).state;
        return state->sharedWave ? state->sharedWave : state->current->samples;
    }
};

}  // namespace tablevoice
