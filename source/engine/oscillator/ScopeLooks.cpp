#include "source/engine/oscillator/ScopeLooks.h"

#include <algorithm>
#include <cmath>

#include "CORE/Lock.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace scope_look {

constexpr int32_t kParamVolume = 0;
constexpr int32_t kParamGain = 1;
constexpr int32_t kParamTranspose = 3;
constexpr int32_t kParamFineTune = 4;

// The display row's source and the preset wave, as the scope's own look under the engine's
// locks reads them.
void lookAtDisplayRow(COscillator& oscillator, CWaveTableProcessor* copy, ScopeLookValues& look)
{
    look.filterSweep = oscillator.manipulator.filterSweep;
    look.manipulatorMode = oscillator.manipulatorMode;
    CWaveTableProcessor* own = oscillator.tableProcessor.get();
    look.tableSource = own && oscillator.sourceKind != 0;
    look.copied = false;
    if (look.tableSource && copy) {
        // Re-entrant: the copy takes both again, and waits for neither now.
        if (Core::Threads::try_lock(own->lock)) {
            if (Core::Threads::try_lock(copy->lock)) {
                copy->copySettingsFrom(*own);
                look.normalize = own->normalize != 0;
                look.displayPosition = oscillator.getDisplayPosition(0, true, nullptr);
                look.copied = true;
                Core::Threads::unlock(copy->lock);
            }
            Core::Threads::unlock(own->lock);
        }
    }
    const CQuorvelPresetWaveform& wave = oscillator.presetWave;
    look.waveLength = 0;
    if (wave.buffer && wave.length > 0 && wave.length <= ScopeLookValues::kWavePoints) {
        look.waveLength = wave.length;
        look.waveTranspose = wave.transpose;
        std::copy(wave.buffer, wave.buffer + wave.length, look.wave);
    }
}

void lookAtSource(COscillator& oscillator, COscillator& source, ScopeLookValues& look)
{
    const int32_t newest = source.getNewestVoiceOrNone();
    look.sourceSilent = newest < 0;
    look.sourceVoice = std::clamp(newest, int32_t(0), int32_t(CTableManipulator::kRows - 1));
    look.sourceMode = source.generatorMode;
    const int32_t voice = look.sourceVoice;
    look.ratio = std::pow(2.0, (oscillatorVoicePitch(source, voice) - oscillatorVoicePitch(oscillator, voice)) / 12.0);
    look.level = double(source.modulatedParamValue(kParamVolume, voice)) *
                 std::pow(10.0, 0.05 * double(source.modulatedParamValue(kParamGain, voice)));
    // A silent source's row is brought up to date here, while no voice renders it.
    CTableManipulator& rows = source.manipulator;
    if (look.sourceMode == 0 && look.sourceSilent && rows.isRowDirty(voice))
        rows.renderRow(voice);
}

}  // namespace scope_look

using namespace scope_look;

double oscillatorVoicePitch(const COscillator& oscillator, int32_t voice)
{
    const double pitch = 96.0 * oscillator.pitchModifierValues[voice] +
                         48.0 * (double(oscillator.transposeValuesA[voice]) + double(oscillator.transposeValuesB[voice]));
    const double t = oscillator.modulatedParamValue(kParamTranspose, voice);
    const double transpose = t > 0.0 ? std::trunc(t + 0.02) : std::trunc(t - 0.02);
    return pitch + transpose + oscillator.modulatedParamValue(kParamFineTune, voice);
}

uint32_t ScopeLooks::ask(int32_t oscillator, int32_t source, CWaveTableProcessor* copy)
{
    if (oscillator < 0 || oscillator >= kOscillators)
        return 0;
    Ask& entry = asks_[oscillator];
    const uint32_t serial = entry.serial.load(std::memory_order_relaxed) + 1;
    entry.source.store(source, std::memory_order_relaxed);
    entry.copy.store(copy, std::memory_order_relaxed);
    entry.serial.store(serial, std::memory_order_relaxed);
    asked_.fetch_or(1u << oscillator, std::memory_order_release);
    return serial;
}

void ScopeLooks::serve(CModuleDispatcher& dispatcher)
{
    const uint32_t asked = asked_.exchange(0, std::memory_order_acquire);
    uint32_t left = 0;
    for (int32_t i = 0; i < kOscillators; ++i)
        if ((asked & (1u << i)) && !answer(dispatcher, i))
            left |= 1u << i;
    if (left)
        asked_.fetch_or(left, std::memory_order_relaxed);
}

bool ScopeLooks::answer(CModuleDispatcher& dispatcher, int32_t index)
{
    COscillator* oscillator = dispatcher.getOscillator(index);
    if (!oscillator)
        return true;
    // The preset wave and the table settings are rewritten under the worker's lock.
    Core::Threads::Lock* worker = dispatcher.getWorkerLock();
    if (worker && !Core::Threads::try_lock(*worker))
        return false;
    const Ask& entry = asks_[index];
    ScopeLookValues& look = building_;
    look.answered = entry.serial.load(std::memory_order_relaxed);
    lookAtDisplayRow(*oscillator, entry.copy.load(std::memory_order_relaxed), look);
    const int32_t sourceIndex = entry.source.load(std::memory_order_relaxed);
    COscillator* source = sourceIndex >= 0 ? dispatcher.getOscillator(sourceIndex) : nullptr;
    look.source = source ? sourceIndex : -1;
    if (source)
        lookAtSource(*oscillator, *source, look);
    if (worker)
        Core::Threads::unlock(*worker);
    answers_[index].publish(look);
    return true;
}
