/*
 * Copies the state of a granular oscillator's newest voice into a plain display record. The record
 * is first set to its silent state, then filled if the oscillator is granular and that voice has a
 * grain engine. Running grains pass through a filter for ended ones and are converted one by one.
 */
#include "source/engine/oscillator/GranularDisplayValues.h"

#include <algorithm>
#include <cmath>

#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/wavetable/CGrainEngine.h"

namespace {

constexpr int32_t kLastWindowIndex = 2047;

GranularDisplayValues::Grain shownGrain(const Grain& grain)
{
    GranularDisplayValues::Grain shown;
    shown.position = float(grain.posLeft);
    shown.age = float(grain.age);
    shown.length = grain.length;
    shown.pitch = grain.pitchOffset;
    // The whole-frame age picks the window entry: age 100.7 of length 400 gives 100 / 400 * 2047 =
    // 511.75, so entry 511. The caller has ruled out a zero length, which would divide by zero
    // here.
    const auto index = int32_t(std::trunc(grain.age) / double(grain.length) * double(kLastWindowIndex));
    shown.shape = grain.window ? grain.window[std::clamp(index, 0, kLastWindowIndex)] : 0.0f;
    return shown;
}

}  // namespace

bool isGranularOscillator(const COscillator& oscillator)
{
    return oscillator.generatorMode == OscillatorKinds::kGranular;
}

void readGranularDisplayValues(COscillator& oscillator, GranularDisplayValues& values)
{
    // Reset before the early returns, since the caller may pass a record still filled from an
    // earlier block. Old grain entries stay in the array; grainCount marks them as stale.
    values.sounding = false;
    values.windowPosition = -1.0f;
    values.grainCount = 0;
    // Engines stay with the voices after a switch to another generator, which plays none.
    if (!isGranularOscillator(oscillator))
        return;
    const int32_t voice = oscillator.getNewestVoiceOrNone();
    const CGrainEngine* engine = voice >= 0 ? oscillator.getVoiceGrainEngine(voice) : nullptr;
    if (!engine)
        return;
    values.sounding = true;
    values.windowPosition = engine->getWindowPosition();
    // The extra element leaves room for the null pointer that ends the list and stops the loop
    // below.
    Grain* running[CGrainEngine::kNumGrains + 1];
    engine->listActiveGrains(running);
    for (int32_t i = 0; running[i] && values.grainCount < GranularDisplayValues::kMaxGrains; ++i) {
        const Grain& grain = *running[i];
        if (grain.length > 0 && grain.age < grain.length)
            values.grains[values.grainCount++] = shownGrain(grain);
    }
}
