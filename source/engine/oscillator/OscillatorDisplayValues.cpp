/*
 * Takes one snapshot of the oscillator for its scope. Values that need no sounding voice are
 * filled first, then the function returns early if there is none. After that come the newest
 * voice's variation, its sample or grain position depending on the generator, its table position
 * and its row's render state. Per-row reads fall back to row 0 when the voice has no row.
 */
#include "source/engine/oscillator/OscillatorDisplayValues.h"

#include <algorithm>

#include "CORE/SoundStartSignal.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CGrainEngine.h"

OscillatorDisplayValues readOscillatorDisplayValues(COscillator& oscillator)
{
    OscillatorDisplayValues values;
    values.activeVoices = oscillator.getNumActiveVoices();
    values.soundStarts = Core::getSoundStartCount();
    const int32_t newest = oscillator.getNewestVoiceOrNone();
    values.newestVoice = newest;
    values.manipulatorMode = oscillator.manipulatorMode;
    // An oscillator without a block counter reports block 0.
    values.blockCount = oscillator.blockCounter ? *oscillator.blockCounter : 0;
    values.variationStrength = oscillator.getVariationStrength();
    values.variationSpeed = oscillator.getVariationSpeed();
    values.filterSweep = oscillator.manipulator.filterSweepOn() ? 1 : 0;
    // Voice numbers can be -1 or lie beyond the table rows, so this keeps the row-indexed reads
    // below in range.
    const int32_t row = newest >= 0 && newest < CTableManipulator::kRows ? newest : 0;
    values.syncEnvValue = oscillator.voices[row].syncEnvValue;
    for (int32_t i = 0; i < OscillatorDisplayValues::kShownParameters; ++i) {
        // The result is stored by the scope's slot and not by parameter index: slot 0 holds
        // parameter 12, slot 2 parameter 16.
        const ParamModRecord& record = oscillator.paramMods[OscillatorDisplayValues::kShownParameterIndices[i]];
        // A parameter without a modulation array reads as 0, meaning no modulation.
        values.modulationAmounts[i] = record.valuesA ? record.valuesA[row] : 0.0f;
        values.modulationOffsets[i] = record.valuesB ? record.valuesB[row] : 0.0f;
    }
    if (newest < 0)
        return values;
    // Unlike the row, a voice number past the end is held to the last voice instead of falling
    // back to 0.
    const int32_t voice = std::min(newest, int32_t(COscillator::kNumVoices - 1));
    values.variationTime = oscillator.getVoiceVariationTime(voice);
    values.variationSeed = oscillator.getVoiceVariationSeed(voice);
    if (oscillator.generatorMode == 1)
        for (int32_t layer = 0; layer < OscillatorDisplayValues::kLayers; ++layer)
            values.samplePositions[layer] = oscillator.getSamplePlayPosition(voice, layer);
    else if (oscillator.generatorMode == 2)
        if (const CGrainEngine* grains = oscillator.getVoiceGrainEngine(voice))
            values.grainPosition = grains->getPositionForDisplay();
    // Stays 0 unless the call below reports that the position started over.
    uint8_t reset = 0;
    values.tablePosition = oscillator.getDisplayPosition(voice, false, &reset);
    values.tablePositionReset = reset != 0;
    // Here there is no fallback to row 0: its render count would belong to another voice, so the
    // fields keep their defaults.
    if (newest < CTableManipulator::kRows) {
        values.rowRenders = oscillator.manipulator.watchRenderCount(newest);
        values.rowPending = oscillator.manipulator.watchPending(newest);
    }
    return values;
}
