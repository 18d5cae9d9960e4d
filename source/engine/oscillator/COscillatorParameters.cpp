// Parameter application: a changed oscillator parameter becomes the settings of the voices, the
// slot players, the FM/AM link, the table engines and the granular envelope, and marks what the
// worker rebuilds. Rows the render reads directly need nothing here. No lock of its own; the FM
// link and the chord retrigger take the core's processing lock.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "CORE/Lock.h"
#include "framework/IPluginParameter.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/IOscillatorServices.h"
#include "source/engine/oscillator/OscillatorApplyTables.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/voices/voice_t.h"
#include "source/files/CMultiSample.h"
#include "source/modmatrix/ModRelaxed.h"

using namespace oscapply;

namespace {

using OscillatorKinds::kGranular;
using OscillatorKinds::kSamplePlayer;
using OscillatorKinds::kTableGenerator;
// The highest row that applyParameter accepts; it matches the last case label there, and a new row
// above it needs both raised.
constexpr int32_t kLastParameter = 160;
// From 12 on, a shape option names an oscillator as the modulator: option 14 means oscillator 2.
// Options up to 11 are shapes the players produce themselves.
constexpr int32_t kFirstOscSourceShape = 12;
constexpr int32_t kLastModShape = 11;
constexpr int32_t kNoiseSteppy = 5;
constexpr int32_t kNoiseSmooth = 6;
constexpr int32_t kOriginOscillator = 4;
constexpr int32_t kOscillatorKind = 3;
// Raised together when a voice's pitch or its number of unison pairs changes. Changes that leave
// the wave as it is raise kRebuildRow alone.
constexpr uint32_t kRowAndWave = OscVoice::kRebuildRow | OscVoice::kReloadWave;

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
// Option values: truncation of value + 0.02.
int32_t rounded(float x) { return static_cast<int32_t>(x + 0.02f); }
// Semitone values: away from zero by the same bias.
int32_t roundedSigned(float x) { return x >= 0.0f ? static_cast<int32_t>(x + 0.02f) : static_cast<int32_t>(x - 0.02f); }
// The comparison is strict, so exactly 0.5 counts as off.
bool isOn(float x) { return 0.5f < x; }

bool inRange(int32_t p, int32_t first, int32_t last) { return p >= first && p <= last; }

// Packs one switch per stack slot into a byte of its own, slot 0 lowest: slots 0 and 2 on give
// 0x00010001. The 32-bit mask has room for four slots.
uint32_t switchMask(const COscillator::StackSlotOptions* options, uint8_t COscillator::StackSlotOptions::*field)
{
    uint32_t mask = 0;
    for (int32_t k = 0; k < COscillator::kStackSlots; ++k)
        mask |= uint32_t(options[k].*field ? 1 : 0) << (8 * k);
    return mask;
}

}  // namespace

namespace {

// The voices a call names: the listed ones, or all 80 with the global value.
struct VoiceSelection {
    voice_t* const* list;
    int32_t count;

    // A null list or a count of zero turns the call into a global pass over the whole voice range.
    bool listed() const { return list && count > 0; }

    // The visitor receives the voice index and whether the voice was listed. Null entries and pool
    // positions out of range are skipped, and a list holding nothing else visits no voice; it does
    // not fall back to the global pass.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        if (listed()) {
            for (int32_t i = 0; i < count; ++i)
                if (list[i] && list[i]->poolPosition >= 0 && list[i]->poolPosition < COscillator::kNumVoices)
                    visit(list[i]->poolPosition, true);
            return;
        }
        for (int32_t v = 0; v < COscillator::kNumVoices; ++v)
            visit(v, false);
    }
};

}  // namespace

// A case that writes nothing in a generator mode is listed in OscillatorVoiceStartRows.h, which
// voice starts skip.
void COscillator::applyParameter(int32_t p, voice_t* const* voiceList, int32_t count)
{
    // Without voice memory there are no records to write to, so the call does nothing. Rows
    // outside the table are dropped in the same way.
    if (!voiceMemory || p < 0 || p > kLastParameter)
        return;
    const VoiceSelection selection{voiceList, count};
    const bool tableMode = generatorMode == kTableGenerator;
    // A listed voice gets the value with its own modulation, an unlisted one the plain parameter.
    // The cases below rely on this to serve both kinds of pass.
    auto plain = [this](int32_t parameter, int32_t v, bool listed) {
        return listed ? modulatedParamValue(parameter, v) : globalParamValue(parameter);
    };
    // A global pass flags no voice but still marks the tables dirty; listed voices get a refresh
    // request of their own first.
    auto refreshRequest = [&] {
        selection.forEach([&](int32_t v, bool listed) {
            if (listed)
                voices[v].requestRefresh();
        });
        markTablesDirty();
    };
    // Clears the cache only when row 13 differs from the value seen last. With no parameter cells
    // the value is compared with itself, so nothing is cleared.
    auto xciteCheck = [&] {
        const float mode = paramValues ? loadRelaxed(paramValues[13]) : lastXCiteMode;
        if (mode != lastXCiteMode)
            manipulator.clearCache();
        lastXCiteMode = mode;
    };
    // The coefficients are the squares of rows 23 and 24, which gives finer control near zero: 0.5
    // becomes 0.25 and 0.1 becomes 0.01.
    auto filterSquares = [&] {
        selection.forEach([&](int32_t v, bool listed) {
            const float lp = plain(23, v, listed);
            const float hp = plain(24, v, listed);
            voices[v].dcBlockerCoefficients[0] = lp * lp;
            voices[v].dcBlockerCoefficients[1] = hp * hp;
        });
    };
    auto forLayerPlayers = [this](int32_t v, auto visit) {
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlotsPerGroup; ++s)
                visit(slotLayerPlayer(v, g, s));
    };
    // Slot settings reach the players only in the sample player mode and only for an occupied
    // slot.
    auto slotHoldsSample = [this](int32_t slot) { return generatorMode == kSamplePlayer && stackSlots[slot]; };

    switch (p) {
    case 3: {
        selection.forEach([&](int32_t v, bool listed) {
            const int32_t t = roundedSigned(plain(3, v, listed));
            OscVoice& voice = voices[v];
            // A global pass leaves this field alone and updates just the ratio below.
            if (listed)
                voice.transposeSemitones = static_cast<float>(t);
            // The constants cancel and leave 2 to the power t / 12: t = 12 gives 2, t = -12 gives
            // 0.5 and t = 0 gives 1.
            voice.transposeRatio = 13.75f * std::pow(2.0f, (float(t) + 191.0f) / 12.0f) /
                                   (13.75f * std::pow(2.0f, 191.0f / 12.0f));
            voice.raiseFlags(kRowAndWave);
        });
        break;
    }
    case 4: {
        selection.forEach([&](int32_t v, bool listed) {
            float f = plain(4, v, listed);
            // Counts in ten-thousandths, cut towards zero. A value of 0.0185 gives 185 and is
            // replaced by 0.01900528; -0.02 gives -200 and becomes -0.0201066.
            const int32_t k = static_cast<int32_t>(10000.0f * f);
            // Near a cent the values snap to the ones the presets were tuned with.
            if (inRange(k, 180, 189))
                f = 0.01900528f;
            else if (inRange(k, -209, -191))
                f = -0.0201066f;
            // Interpolates in a straight line from 1 to a neighbouring table ratio: f = 1 yields
            // semitoneRatios[37] and f = -1 yields semitoneRatios[35]. The negated f keeps the
            // weight positive on the way down.
            voices[v].fineTuneRatio = f >= 0.0f ? 1.0f + f * (semitoneRatios[37] - 1.0f)
                                                : 1.0f + (-f) * (semitoneRatios[35] - 1.0f);
            voices[v].raiseFlags(kRowAndWave);
        });
        break;
    }
    case 5: {
        startPhase = globalParamValue(5);
        // A negative value means no fixed start phase; zero is a valid fixed phase.
        fixedStartPhase = startPhase >= 0.0f ? 1 : 0;
        break;
    }
    case 6: {
        invert = isOn(globalParamValue(6)) ? 1 : 0;
        break;
    }
    case 7: case 8: case 9: case 10: {
        // applyVoiceNoise reads these four rows together, so sharedVoiceRowDue decides whether
        // this row does the work. That spares a pass over the group from repeating it for each
        // row.
        if (sharedVoiceRowDue(p, 10))
            selection.forEach([&](int32_t v, bool) { applyVoiceNoise(v); });
        break;
    }
    case 11: {
        selection.forEach([&](int32_t v, bool listed) {
            voices[v].randomPitchAmount = plain(11, v, listed);
            // The amount is only stored here. The flag records that the voice still has to take it
            // up.
            voices[v].randomPitchPending = 1;
        });
        break;
    }
    case 12: case 16: case 17: case 18: case 19: case 25: case 26: case 27: case 121: case 122: case 126: case 131: {
        if (tableMode)
            refreshRequest();
        break;
    }
    case 13: {
        if (tableMode) {
            // The check comes before the refresh request, so that a changed mode has emptied the
            // cache by the time rows are asked to render again.
            xciteCheck();
            refreshRequest();
        }
        break;
    }
    case 14: case 15: case 80: {
        if (tableMode) {
            refreshRequest();
        } else {
            selection.forEach([&](int32_t v, bool listed) {
                const int32_t mode = rounded(plain(80, v, listed));
                const float amount = plain(14, v, listed);
                forLayerPlayers(v, [&](CStackLayerPlayer& layer) {
                    // The mode goes in with false and the amount follows with true. Keep the two
                    // calls paired and in this order.
                    layer.setCrusherMode(mode, false);
                    layer.setCrusherAmount(amount, true);
                });
            });
        }
        break;
    }
    case 20: case 21: {
        selection.forEach([&](int32_t v, bool) {
            voices[v].syncEnvAmount = modulatedParamValue(20, v);
            voices[v].syncEnvCurve = modulatedParamValue(21, v);
        });
        break;
    }
    case 23: case 24: {
        // In table mode these two rows are part of the rendered table. In the other modes they
        // become the voice's own filter coefficients, with no rebuild.
        if (tableMode) {
            xciteCheck();
            refreshRequest();
        } else {
            filterSquares();
        }
        break;
    }
    case 28: {
        if (tableMode) {
            const bool on = isOn(globalParamValue(28));
            // The switch is the table's, not a voice's: only a change of it makes every row
            // render again; a voice start renders its own row.
            if (manipulator.filterSweepOn() != on) {
                for (int32_t row = 0; row < kNumVoices; ++row)
                    manipulator.setFilterSweep(row, on);
            } else {
                selection.forEach([&](int32_t v, bool) { manipulator.setFilterSweep(v, on); });
            }
        }
        break;
    }
    case 29: {
        if (tableMode)
            variationSpeed = globalParamValue(29) / 10000.0;
        break;
    }
    case 30: {
        if (tableMode)
            variationStrength = globalParamValue(30);
        break;
    }
    case 31: case 32: case 33: case 34: case 35: case 36: case 37: {
        // This block must come before fmMode is overwritten below, as it compares the new mode
        // with the old one. Entering a mode other than 0 empties the cache and takes noise off
        // both modulator shapes.
        if (p == 32) {
            const int32_t m = static_cast<int32_t>(globalParamValue(32));
            if (m != fmMode && m != 0 && tableMode) {
                manipulator.clearCache();
                resetNoiseModShape(33);
                resetNoiseModShape(35);
            }
            setFmOversampling(m == 3);
        }
        constexpr int32_t kLastFmAmRow = 37;
        constexpr int32_t kLastVoiceStartFmAmRow = 32;
        // During a voice start row 32 does the shared work in place of the group's usual choice,
        // so a voice gets its FM and AM settings once per start.
        const bool fmAmDue = voiceStartPass_ ? p == kLastVoiceStartFmAmRow : sharedVoiceRowDue(p, kLastFmAmRow);
        if (!tableMode) {
            // Generators without a table have no spectral FM. Mode 0 makes applyVoiceFmAm read the
            // real amounts for them.
            fmMode = 0;
            if (fmAmDue)
                selection.forEach([&](int32_t v, bool) { applyVoiceFmAm(v); });
        } else {
            const int32_t m = static_cast<int32_t>(globalParamValue(32));
            const bool changed = m != fmMode;
            const bool spectral = m == 1 || m == 2;
            // Stored before the voices are visited, because applyVoiceFmAm reads fmMode to choose
            // between real amounts and zero.
            fmMode = m;
            if (selection.listed()) {
                selection.forEach([&](int32_t v, bool) {
                    if (fmAmDue)
                        applyVoiceFmAm(v);
                    // In modes 1 and 2 the modulation is part of the table, so a change of any row
                    // in this group needs a new one. In the others the players modulate, and only
                    // a change of mode does.
                    if (spectral || changed)
                        voices[v].requestRefresh();
                });
                if (spectral || changed)
                    markTablesDirty();
            } else if (fmAmDue) {
                selection.forEach([&](int32_t v, bool) { applyVoiceFmAm(v); });
            }
        }
        break;
    }
    case 38: case 40: {
        // Row 41 applies the mix again with its unison count.
        if (sharedVoiceRowDue(p, 41))
            selection.forEach([&](int32_t v, bool) { applyVoiceUnisonMix(v, false); });
        break;
    }
    case 39: {
        applyUnisonDetune(voiceList, count);
        break;
    }
    case 41: {
        // Option 0 means two voices and option 5 means seven; the clamp holds anything else inside
        // 2..7.
        unisonCount = std::clamp(2 + rounded(globalParamValue(41)), 2, 7);
        // The count has to be set first, since both calls read it. For listed voices this call
        // also updates the pair count and raises the flags, so the mix call after it finds no
        // change and doesn't flag them again.
        applyUnisonDetune(voiceList, count);
        selection.forEach([&](int32_t v, bool) { applyVoiceUnisonMix(v, false); });
        break;
    }
    case 42: {
        unisonOctaveMode = rounded(globalParamValue(42));
        applyUnisonDetune(voiceList, count);
        break;
    }
    case 43: case 44: case 45: case 46: case 47: {
        if (sharedVoiceRowDue(p, 47))
            selection.forEach([&](int32_t v, bool) { applyVoiceVibrato(v); });
        break;
    }
    case 49: case 50: case 51: case 52: {
        // Replaying held notes can lead back to these rows. The busy flag ends such a nested call
        // before it changes a switch or starts another replay.
        if (chordRetriggerBusy)
            return;
        const int32_t layer = p - 49;
        // The added 0.02 makes exactly 0.5 count as on, unlike isOn.
        const bool on = 0.5f < globalParamValue(p) + 0.02f;
        const bool old = chordVoiceEnabled[layer] != 0;
        chordVoiceEnabled[layer] = on ? 1 : 0;
        if (dispatcher)
            dispatcher->setGeneratorLayerValue(getIndex(), layer, on);
        // Only while modulation is applied does a switch replay the held notes.
        if (on != old && applyingModulation && dispatcher) {
            chordRetriggerBusy = 1;
            dispatcher->retriggerHeldNotes(getIndex());
            chordRetriggerBusy = 0;
        }
        break;
    }
    case 53: case 54: case 55: case 56: case 57: case 58: case 59: case 60: {
        selection.forEach([&](int32_t v, bool) { voices[v].chordsDirty = 1; });
        break;
    }
    case 69: {
        const uint8_t on = isOn(globalParamValue(69)) ? 1 : 0;
        // The voice limit's timer tick reads the pairing without a lock.
        const bool differs = std::atomic_ref<uint8_t>(pairedVoices).exchange(on, std::memory_order_relaxed) != on;
        if (differs && dispatcher)
            dispatcher->stopVoicesOfGenerator(getIndex());
        break;
    }
    case 72: case 73: {
        const int32_t octave = rounded(globalParamValue(73));
        // Option 0 halves the frequency factor, option 2 doubles it and any other leaves it at 1.
        subOscOctaveFactor = octave == 0 ? 0.5f : (octave == 2 ? 2.0f : 1.0f);
        const int32_t shape = rounded(globalParamValue(72));
        // The shape belongs to the oscillator, so a change is copied to the whole set of voices
        // even if the call lists just a few. Listed voices are then flagged whether or not it
        // changed.
        if (shape != subOscShape) {
            setSubOscShape(shape);
            for (OscVoice& voice : voices)
                voice.subOscShapeCopy = shape;
        }
        subOscShape = shape;
        selection.forEach([&](int32_t v, bool listed) {
            if (listed)
                voices[v].raiseFlags(kRowAndWave);
        });
        break;
    }
    case 74: {
        selection.forEach([&](int32_t v, bool listed) {
            if (listed)
                voices[v].subOscInvert = isOn(modulatedParamValue(74, v)) ? 1 : 0;
        });
        break;
    }
    case 75: {
        if (!tableMode)
            selection.forEach([&](int32_t v, bool listed) { applyVoiceSampleStart(v, plain(75, v, listed)); });
        break;
    }
    case 76: {
        if (!tableMode) {
            const float ms = globalParamValue(76);
            // The delay is a global value, so the voice list is ignored and the full voice range
            // is updated.
            for (int32_t v = 0; v < kNumVoices; ++v)
                applyStackSlotOptions(v, ms);
        }
        break;
    }
    case 77: {
        if (generatorMode == kSamplePlayer) {
            const float amount = globalParamValue(77);
            for (int32_t v = 0; v < kNumVoices; ++v)
                forLayerPlayers(v, [&](CStackLayerPlayer& layer) { layer.setRandomOffsetAmount(amount); });
        }
        break;
    }
    case 78: {
        sampleKeytrack = globalParamValue(78);
        for (OscVoice& voice : voices)
            if (voice.voiceActive)
                voice.raiseFlags(OscVoice::kRebuildRow);
        break;
    }
    case 79: {
        const int32_t newest = getNewestVoiceOrNone();
        // One root shift serves the whole oscillator, so it takes the modulation of the newest
        // voice. Voice 0 stands in when there is no newest voice or its index is out of range.
        sampleRootShift = modulatedParamValue(79, newest >= 0 && newest < kNumVoices ? newest : 0);
        break;
    }
    case 81: case 82: case 83: case 84: {
        const int32_t slot = p - 81;
        if (slotHoldsSample(slot))
            selection.forEach([&](int32_t v, bool listed) { applyVoiceSlotVolume(v, slot, plain(p, v, listed)); });
        break;
    }
    case 85: case 86: case 87: case 88: {
        const int32_t slot = p - 85;
        if (slotHoldsSample(slot))
            selection.forEach([&](int32_t v, bool listed) {
                // Rounds to whole semitones in both directions: 2.99 becomes 3 and -2.99 becomes
                // -3. The voice keeps a copy beside the value sent to its players.
                const float t = static_cast<float>(roundedSigned(plain(p, v, listed)));
                voices[v].slotTranspose[slot] = t;
                forLayerPlayers(v, [&](CStackLayerPlayer& layer) { layer.setSlotTranspose(slot, t); });
            });
        break;
    }
    case 89: case 90: case 91: case 92: {
        const int32_t slot = p - 89;
        if (slotHoldsSample(slot))
            selection.forEach([&](int32_t v, bool listed) {
                const float pan = plain(p, v, listed);
                forLayerPlayers(v, [&](CStackLayerPlayer& layer) { layer.setLayerPan(slot, pan); });
            });
        break;
    }
    case 93: case 94: case 95: case 96: {
        // Shared by the oscillator's voices and therefore read with voice 0's modulation. It is
        // stored even when the slot is empty.
        stackSlotOptions[p - 93].rootShift = modulatedParamValue(p, 0);
        break;
    }
    case 97: case 98: case 99: case 100: {
        const int32_t slot = p - 97;
        if (slotHoldsSample(slot)) {
            // Any value other than zero switches this on, without the half-way threshold of isOn.
            // A global pass stores the switch but flags no voice.
            stackSlotOptions[slot].keytrack = globalParamValue(p) != 0.0f ? 1 : 0;
            selection.forEach([&](int32_t v, bool listed) {
                if (listed)
                    voices[v].raiseFlags(OscVoice::kRebuildRow);
            });
        }
        break;
    }
    case 101: case 102: case 103: case 104: case 105: case 106:
    case 107: case 108: case 109: case 110: case 111: case 112: {
        // Three runs of four rows, one row per slot: random offset, start offset, then delay. Row
        // 107 gives (107 - 101) % 4 = 2, the start offset switch of slot 2.
        const int32_t slot = (p - 101) % 4;
        if (slotHoldsSample(slot)) {
            // Only stored here. The start and delay switches reach the players as masks when
            // applyVoiceSampleStart or applyStackSlotOptions next runs.
            const uint8_t on = globalParamValue(p) != 0.0f ? 1 : 0;
            if (p <= 104)
                stackSlotOptions[slot].randomOffset = on;
            else if (p <= 108)
                stackSlotOptions[slot].startOffset = on;
            else
                stackSlotOptions[slot].delay = on;
        }
        break;
    }
    case 113: case 114: case 115: case 116: {
        const int32_t slot = p - 113;
        if (slotHoldsSample(slot))
            selection.forEach([&](int32_t v, bool listed) {
                const float fine = plain(p, v, listed);
                voices[v].slotFineTune[slot] = fine;
                forLayerPlayers(v, [&](CStackLayerPlayer& layer) { layer.setSlotFineTune(slot, fine); });
            });
        break;
    }
    case 117: {
        // Converts milliseconds to frames at 44.1 per millisecond: 100 gives 4410. Fractions of a
        // frame are cut off.
        microfadeLength = static_cast<int32_t>(globalParamValue(117) * 44.1f);
        break;
    }
    case 118: case 119: case 133: case 134: case 135: case 136: case 137: case 138: {
        if (!tableMode) {
            filterSquares();
            return;
        }
        CWaveTableProcessor& processor = *tableProcessor;
        // Start sample and edges apply to source kind 1 and are sent as a set, so the processor
        // gets matching values whichever of the three rows moved.
        if (p >= 136 && sourceKind == 1) {
            processor.setStartSample(globalParamValue(138));
            processor.setEdgeValue(0, globalParamValue(136));
            processor.setEdgeValue(1, globalParamValue(137));
        }
        processor.setNumWaves(processor.positionToWaveCount(globalParamValue(133)));
        // Only source kind 2 uses a part of the range; the others are given the full 0..1.
        processor.setRangeStart(sourceKind == 2 ? globalParamValue(134) : 0.0f);
        processor.setRangeEnd(sourceKind == 2 ? globalParamValue(135) : 1.0f);
        processor.setEdgeFadeAmount(globalParamValue(118));
        processor.setEdgeFadeMode(rounded(globalParamValue(119)));
        // Read after the last setter, so several changed settings lead to one invalidation of the
        // rows. Clearing the flag below keeps the next call from repeating it.
        if (processor.settingsChanged && sourceKind != 0) {
            manipulator.invalidateAllRows();
            markTablesDirty();
        }
        processor.settingsChanged = 0;
        xciteCheck();
        refreshRequest();
        break;
    }
    case 120: case 123: case 125: case 128: case 129: case 130: {
        if (tableMode) {
            // Translates rows into the sequencer's own parameter codes, which follow no arithmetic
            // pattern: 120 is 8, 123 is 3, 125 is 2, 128 is 1, 129 is 4 and 130 is 5.
            const int32_t code = p == 120 ? 8 : p == 123 ? 3 : p == 125 ? 2 : p == 128 ? 1 : p == 129 ? 4 : 5;
            envSequencer->setParameter(code, globalParamValue(p));
        }
        break;
    }
    case 124: {
        if (tableMode) {
            envSequencer->setParameter(6, globalParamValue(124));
            // Listed voices receive their own modulated position after the common value has been
            // set, so theirs is written last.
            selection.forEach([&](int32_t v, bool listed) {
                if (listed)
                    envSequencer->setVoiceStartPosition(v, modulatedParamValue(124, v));
            });
        }
        break;
    }
    case 127: {
        if (tableMode)
            selection.forEach([&](int32_t v, bool listed) {
                if (listed)
                    envSequencer->setVoiceSpeed(v, 0, modulatedParamValue(127, v));
            });
        break;
    }
    case 132: {
        if (tableMode)
            tableProcessor->setSteppedIndex(isOn(globalParamValue(132)));
        break;
    }
    case 139: case 141: case 142: case 143: case 144: case 145: case 146: case 147: case 158: case 159: {
        // Rows 143 to 147 map to codes 5 to 9 by subtracting 138; the others are named one by one,
        // such as 139 to 0 and 158 to 12.
        const int32_t code = p == 139 ? 0 : p == 141 ? 4 : p == 142 ? 3 : p == 158 ? 12 : p == 159 ? 13 : p - 138;
        selection.forEach([&](int32_t v, bool listed) { applyVoiceGrainParam(v, code, plain(p, v, listed)); });
        break;
    }
    case 148: case 160: {
        const int32_t code = p == 148 ? 10 : 14;
        const float value = globalParamValue(p);
        // These two rows hold one value for the oscillator, so the list is ignored and the voices
        // get the same number.
        for (int32_t v = 0; v < kNumVoices; ++v)
            applyVoiceGrainParam(v, code, value);
        break;
    }
    case 149: {
        granularEnvelopeEnabled = globalParamValue(149) != 0.0f ? 1 : 0;
        break;
    }
    case 150: {
        if (generatorMode == kGranular) {
            granularEnvelope->setSpeedSteppy(envelopeSpeedMode != 0);
            granularEnvelope->invalidateAllVoices(1);
        }
        break;
    }
    case 151: {
        if (generatorMode == kGranular) {
            // Row 151 is registered as a global target, so its modulation sits in entry 0 of both
            // arrays. The amounts are passed on separately, before the voices are invalidated.
            granularEnvelope->setModValue(2, paramMods[151].valuesB[0], paramMods[151].valuesA[0]);
            granularEnvelope->setSpeedSteppy(envelopeSpeedMode != 0);
            granularEnvelope->invalidateAllVoices(2);
        }
        break;
    }
    case 153: {
        granularEnvelope->invalidateAllVoices(4);
        break;
    }
    case 154: {
        granularEnvelopeStrength = globalParamValue(154);
        break;
    }
    case 155: {
        granularEnvelopeVelocityDepth = globalParamValue(155);
        break;
    }
    default: break;
    }
    // Rows 0-2, 22, 48, 61-68, 70, 71, 140, 152, 156 and 157 are read where they are used.
}

void COscillator::applyVoiceNoise(int32_t v)
{
    OscVoice& voice = voices[v];
    const float level = modulatedParamValue(7, v);
    // The level is squared for a finer low end: 0.5 gives 0.25, hence a noise level of 1.25 and a
    // dry share of 0.75.
    const float a = level * level;
    const int32_t type = rounded(modulatedParamValue(8, v));
    const float r = modulatedParamValue(10, v);
    voice.noiseLevel = clamp01(a) * 5.0f;
    voice.noiseDry = 1.0f - clamp01(a);
    // Below 0.001 the noise is off: a level of 0.03 squares to 0.0009. Otherwise the option is
    // shifted by one, because type 0 means none to addNoise.
    voice.noiseType = a < 0.001f ? 0 : type + 1;
    voice.noiseColour = modulatedParamValue(9, v);
    const float q = 1.0f - r;
    // addNoise adds this step per frame and takes a new value when the phase reaches 1. With r = 1
    // the step is 1, a new value each frame; r = 0 gives 0.01, about every hundredth; r = 0.5
    // gives about 0.072, near every 14th.
    voice.noiseHoldStep = (1.0f - 15.0f * q / (14.0f * q + 1.0f)) * 0.99f + 0.01f;
}

void COscillator::applyVoiceFmAm(int32_t v)
{
    // In the spectral modes both amounts stay zero, which keeps the players from modulating a
    // second time what the table already contains.
    float fm = 0.0f;
    float am = 0.0f;
    // The spectral FM modes act through the table instead.
    if (fmMode == 0 || fmMode == 3 || generatorMode == kSamplePlayer) {
        fm = modulatedParamValue(31, v);
        am = modulatedParamValue(34, v);
    }
    const float rate = modulatedParamValue(36, v);
    const int32_t rateMode = rounded(modulatedParamValue(37, v));
    // The raw option is kept for choosing a source, while the players get it clamped to 11, since
    // an oscillator choice isn't one of their shapes.
    const int32_t s = rounded(globalParamValue(33));
    const int32_t fmShape = std::clamp(s, 0, kLastModShape);
    const int32_t amShape = rounded(globalParamValue(35));

    // The source belongs to the oscillator, not to the voice: once the first voice has linked it,
    // the rest skip this block and its lock. A refused source isn't stored as the selection, so
    // the next call tries it again.
    if (s != fmShapeSelection) {
        CQuorvel* core = getPluginCore();
        Core::Threads::Lock* processing = core ? core->getProcessingLock() : nullptr;
        auto unlink = [&] {
            Core::Threads::ScopedLock guard(processing);
            setModulatorSource(nullptr);  // notifies the editor
            fmShapeSelection = 0;
        };
        // A plain shape needs no source oscillator, so an existing link is dropped. unlink leaves
        // the selection at 0, and the line after it then stores the real one.
        if (s < kFirstOscSourceShape) {
            if (modSource)
                unlink();
            fmShapeSelection = s;
        } else {
            COscillator* source = findOscillator(s - kFirstOscSourceShape);
            bool linked = false;
            // An unknown oscillator, this one itself or an inactive one is refused, and any
            // earlier link is then removed below.
            if (source && source != this && source->isActive()) {
                Core::Threads::ScopedLock guard(processing);
                // A source that would close a loop is refused like the oscillator itself.
                linked = setModulatorSource(source);
            }
            if (linked)
                fmShapeSelection = s;
            else if (modSource)
                unlink();
        }
    }

    if (generatorMode == kTableGenerator) {
        // The same settings for all 35 players of the voice: worked out once.
        const CWavePlayer::ModulatorSettings settings =
            CWavePlayer::modulatorSettings(fm, am, rate, rateMode, amShape, fmShape);
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t k = 0; k < kSlotsPerGroup; ++k)
                slotWavePlayer(v, g, k).setModulator(settings);
        return;
    }
    for (int32_t g = 0; g < kGroups; ++g)
        for (int32_t k = 0; k < kSlotsPerGroup; ++k) {
            CStackLayerPlayer& layer = slotLayerPlayer(v, g, k);
            layer.setFMAmount(fm);
            layer.setAMAmount(am);
            layer.setModRatio(rate, rateMode);
            layer.setAMShape(amShape);
            layer.setFMShape(fmShape);
        }
}

void COscillator::resetNoiseModShape(int32_t p)
{
    const int32_t shape = rounded(globalParamValue(p));
    // Other shapes keep the user's setting; just options 5 and 6 return to the start of the range.
    if (shape == kNoiseSteppy || shape == kNoiseSmooth)
        resetHostParameter(p, kOriginOscillator);
}

void COscillator::resetHostParameter(int32_t p, int32_t origin)
{
    if (!services_)
        return;
    Ostra::IPluginParameter* parameter = services_->getModuleParameter(kOscillatorKind, getIndex(), p);
    if (!parameter)
        return;
    // The core's own parameters report a set value themselves: their cell is written directly so
    // the change below is reported once.
    if (auto* own = dynamic_cast<CQuorvelParam*>(parameter))
        storeRelaxed(*own->getValueCell(), 0.0f);
    else
        parameter->setNormalized(0.0, origin);
    // Sent after the value has been written on either path, so a listener that reads the parameter
    // back finds the zero.
    services_->parameterChanged(parameter, 0.0f, origin);
}

void COscillator::setFmOversampling(bool on)
{
    fmOversampling = on ? 1 : 0;
    // Every voice start applies the row again: 5,600 players need no visit when nothing moved.
    if (playersOversampling == fmOversampling)
        return;
    // Records what the players have been told, apart from the wanted setting above. Both kinds of
    // player are updated, so the one for another generator mode already has the right setting
    // after a change of mode.
    playersOversampling = fmOversampling;
    for (int32_t v = 0; v < kNumVoices; ++v)
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t k = 0; k < kSlotsPerGroup; ++k) {
                slotWavePlayer(v, g, k).setOversampling(fmOversampling);  // and its state's copy
                slotLayerPlayer(v, g, k).setOversampling(fmOversampling);
            }
}

void COscillator::applyVoiceVibrato(int32_t v)
{
    const param_descriptor_t& rateRow = OscillatorParameterTable[43];
    // Row 43 is worked out by hand because the cube must act on the normalised value with its
    // modulation added. At x = 0.5 the rate lies an eighth of the way up its range.
    const float n = paramValues ? loadRelaxed(paramValues[43]) : rateRow.toNormalized(rateRow.initialValue);
    const float x = clamp01(n + paramMods[43].valuesA[v]);
    const float rate = rateRow.minValue + x * x * x * (rateRow.maxValue - rateRow.minValue);
    const float d = modulatedParamValue(44, v);
    const float depth = d * d * d;
    const float f = modulatedParamValue(45, v);
    // The fade grows with the square of the setting: 0.5 gives 2000 and 1 gives 8000.
    const float fade = 8000.0f * f * f;
    const float curve = globalParamValue(48);
    const int32_t shape = rounded(modulatedParamValue(46, v));
    const int32_t mode = rounded(modulatedParamValue(47, v));
    for (int32_t g = 0; g < kGroups; ++g) {
        // Group 0 is set in every case, further groups only while active. An inactive one keeps
        // its former vibrato settings until this runs again.
        if (g > 0 && !voices[v].groups[g].active)
            continue;
        for (int32_t k = 0; k < kSlotsPerGroup; ++k) {
            if (generatorMode == kTableGenerator) {
                CWavePlayer& player = slotWavePlayer(v, g, k);
                player.setVibrato(rate, depth);
                player.setVibratoFade(fade);
                player.setVibratoCurve(curve);
                player.setVibratoShape(shape);
                player.setVibratoMode(mode);
            } else {
                CStackLayerPlayer& layer = slotLayerPlayer(v, g, k);
                layer.setVibrato(rate, depth);
                layer.setVibratoFade(fade);
                layer.setVibratoCurve(curve);
                layer.setVibratoShape(shape);
                layer.setVibratoMode(mode);
            }
        }
    }
}

void COscillator::applyVoiceUnisonMix(int32_t v, bool immediate)
{
    OscVoice& voice = voices[v];
    const float mix = modulatedParamValue(38, v);
    const float spread = modulatedParamValue(40, v);
    const int32_t old = voice.unisonPairCount;
    // With the mix at or below 0.001 a single pair is left, though the levels below are still
    // computed for the full unison count.
    voice.unisonPairCount = mix > 0.001f ? unisonCount : 1;
    float left[kUnisonSlots];
    float right[kUnisonSlots];
    computeUnisonSpreadCoeffs(mix, left, unisonCount);
    // Both sides start from the same levels. selectVoicingCurve then receives the two arrays along
    // with the spread.
    std::copy(left, left + kUnisonSlots, right);
    selectVoicingCurve(unisonCount, mix, spread, left, right);
    for (int32_t j = 0; j < kUnisonSlots; ++j) {
        voice.unisonPairTargets[j][0] = left[j];
        voice.unisonPairTargets[j][1] = right[j];
        // Without this only the targets move and the current levels stay as they are. Immediate
        // use makes both equal, so no distance is left between them.
        if (immediate) {
            voice.unisonPairs[j][0] = left[j];
            voice.unisonPairs[j][1] = right[j];
        }
    }
    // Falling back to one pair needs no rebuild here; a different count above one does, for the
    // row and the wave alike.
    if (voice.unisonPairCount != old && voice.unisonPairCount > 1)
        voice.raiseFlags(kRowAndWave);
}

void COscillator::applyUnisonDetune(voice_t* const* voiceList, int32_t count)
{
    // Clamped because it indexes the octave multiplier table directly.
    const int32_t o = std::clamp(unisonOctaveMode, 0, 3);
    auto setRatios = [&](OscVoice& voice, float detune) {
        for (int32_t j = 0; j < kUnisonSlots; ++j)
            voice.unisonRatios[j] = applyVoiceSpread(1.0f, j, detune) * kUnisonOctaveMultipliers[o][j];
    };
    const VoiceSelection selection{voiceList, count};
    if (selection.listed()) {
        selection.forEach([&](int32_t v, bool) {
            OscVoice& voice = voices[v];
            const int32_t old = voice.unisonPairCount;
            voice.unisonPairCount = modulatedParamValue(38, v) > 0.001f ? unisonCount : 1;
            setRatios(voice, unisonDetuneCurve(modulatedParamValue(39, v)));
            // More pairs than before also need their wave loaded. With the same number or fewer,
            // new ratios call for the row alone.
            voice.raiseFlags(voice.unisonPairCount > old ? kRowAndWave : OscVoice::kRebuildRow);
        });
        return;
    }
    // A global pass computes the detune curve once for the full set of voices and leaves their
    // pair counts untouched.
    const float detune = unisonDetuneCurve(globalParamValue(39));
    for (OscVoice& voice : voices) {
        setRatios(voice, detune);
        voice.raiseFlags(OscVoice::kRebuildRow);
    }
}

void COscillator::applyVoiceSampleStart(int32_t v, double start)
{
    // The mask is built once and sent together with the start value, so a player's switches always
    // match the offset they control.
    const uint32_t mask = switchMask(stackSlotOptions, &StackSlotOptions::startOffset);
    for (int32_t g = 0; g < kGroups; ++g)
        for (int32_t k = 0; k < kSlotsPerGroup; ++k) {
            CStackLayerPlayer& layer = slotLayerPlayer(v, g, k);
            layer.setSampleStart(start);
            layer.setStartSwitches(mask);
        }
}

void COscillator::applyStackSlotOptions(int32_t v, float delayMs)
{
    const uint32_t mask = switchMask(stackSlotOptions, &StackSlotOptions::delay);
    // Milliseconds become whole frames at 44.1 per millisecond, so 100 gives 4410.
    const int32_t frames = static_cast<int32_t>(delayMs * 44.1f);
    for (int32_t g = 0; g < kGroups; ++g)
        for (int32_t k = 0; k < kSlotsPerGroup; ++k) {
            CStackLayerPlayer& layer = slotLayerPlayer(v, g, k);
            layer.setSampleDelay(frames);
            layer.setDelaySwitches(mask);
        }
}

void COscillator::applyVoiceSlotVolume(int32_t v, int32_t slot, float volume)
{
    // The check guards the array access below. An empty slot uses a gain of 1, which leaves the
    // volume unchanged.
    if (slot < 0 || slot >= kStackSlots)
        return;
    const float gain = stackSlots[slot] ? stackSlots[slot]->gain : 1.0f;
    for (int32_t g = 0; g < kGroups; ++g)
        for (int32_t k = 0; k < kSlotsPerGroup; ++k) {
            CStackLayerPlayer& layer = slotLayerPlayer(v, g, k);
            layer.setLayerVolume(slot, volume);
            layer.setLayerGain(slot, gain);
        }
}

void COscillator::applyVoiceGrainParam(int32_t v, int32_t code, float value)
{
    if (generatorMode != kGranular)
        return;
    OscVoice& voice = voices[v];
    // Grain settings go to as many players as there are unison voices, held within the number a
    // group has.
    const int32_t slots = std::clamp(unisonCount, 0, int32_t(kSlotsPerGroup));
    for (int32_t g = 0; g < kGroups; ++g) {
        // Group 0 is always served. An inactive further group is served only if the voice's
        // triggerOffset is zero or more.
        if (g > 0 && !voice.groups[g].active && voice.triggerOffset < 0)
            continue;
        for (int32_t k = 0; k < slots; ++k)
            slotLayerPlayer(v, g, k).setGrainParameter(code, value);
    }
}

void COscillator::refreshAllVoiceTables()
{
    for (int32_t v = 0; v < kNumVoices; ++v) {
        // The row is set up before its buffers are swapped. Outside table mode nothing is set up,
        // but the swap still runs for each voice.
        if (generatorMode == kTableGenerator)
            setupVoiceTableRow(v, true);
        manipulator.swapRowBuffers(v);
    }
}
