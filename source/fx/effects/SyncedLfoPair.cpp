/*
 * Turns tempo, song position and sweep parameters into rates, phases and restarts of one or two
 * LFOs. The parameter setters store their value and finish in applyRate or applyPhases, which
 * write the LFOs from the stored state. Sync and tempo changes also travel through the owner or
 * the effect, whose handlers can call back into this class before the outer call returns. Per
 * block, beginBlock has to run first: it loads the countdown that endFrame then uses up, one step
 * per frame.
 */
#include "source/fx/effects/SyncedLfoPair.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "framework/ParameterDisplayText.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/TempoSyncCalculations.h"

namespace {

bool usableTempo(float bpm) { return bpm > 0.0f && std::isfinite(bpm); }

const SyncDivisionList& divisionLabels()
{
    // Built once: effects are constructed on several threads while editors read the texts.
    static SyncDivisionList labels;
    // Later callers wait here until the first has filled the list. It is not changed afterwards,
    // so the pointers divisionLabel hands out stay valid.
    static std::once_flag built;
    std::call_once(built, [] { buildSyncDivisionList(labels); });
    return labels;
}

// The song position cut to 32 bits, as a remainder in 0..p-1.
int32_t positionRemainder(double position, int32_t p)
{
    // Converting a double outside the 64-bit range to an integer is undefined, so such positions
    // count as 0.
    if (!std::isfinite(position) || std::fabs(position) >= 9.0e18)
        return 0;
    const int32_t cut = int32_t(uint32_t(uint64_t(int64_t(position))));
    // The sign of % follows the dividend, so a negative cut is lifted by p: -1 with p = 100 gives
    // 99. p must not be 0.
    const int32_t r = cut % p;
    return r < 0 ? r + p : r;
}

}  // namespace

SyncedLfoPair::SyncedLfoPair(CInsertFX& effect, Owner& owner, Ids ids, bool hasSecond, bool restartAtZeroPhase)
    : effect_(effect), owner_(owner), ids_(ids), hasSecond_(hasSecond), restartAtZeroPhase_(restartAtZeroPhase)
{
}

void SyncedLfoPair::setShape(uint32_t shape)
{
    first_.setShape(shape);
    second_.setShape(shape);
}

void SyncedLfoPair::setSampleRate(float rate)
{
    first_.setSampleRate(double(rate));
    if (hasSecond_)
        second_.setSampleRate(double(rate));
}

int32_t SyncedLfoPair::restartPeriod(float bpm, int32_t division, float sampleRate)
{
    // Dotted and triplet divisions restart once per bar (plain index 10 and up is one bar).
    return tempoSyncTimeByKind(bpm, division < 10 ? division : 10, sampleRate);
}

const char* SyncedLfoPair::divisionLabel(int32_t index)
{
    return divisionLabels()[size_t(std::clamp(index, 0, kNumSyncDivisions - 1))].c_str();
}

void SyncedLfoPair::divisionValueText(float value, char* text, bool /*withUnit*/)
{
    if (!text)
        return;
    // The same offset and limits as in setDivision, so the text names the division that is heard.
    const float index = std::isfinite(value) ? std::clamp(value + 0.01f, 0.0f, 29.0f) : 0.0f;
    std::snprintf(text, Ostra::kParameterTextCapacity, "%s", divisionLabel(int32_t(index)));
}

void SyncedLfoPair::applyRate()
{
    float hz = freeRate_;
    if (synced_) {
        // Used as a rate in Hz, whatever the function's name suggests.
        hz = tempoSyncNoteTime(division_, effect_.getTempo(), effect_.getSampleRate());
        // No usable tempo: the sweep keeps its previous rate.
        if (!(hz > 0.0f) || !std::isfinite(hz))
            return;
    }
    rate_ = hz;
    first_.setRate(double(hz));
    if (hasSecond_)
        second_.setRate(double(hz));
    owner_.onLfoRate(hz);
}

void SyncedLfoPair::restartAll()
{
    first_.reset();
    if (hasSecond_)
        second_.reset();
}

void SyncedLfoPair::applyPhases()
{
    // Negative phases wrap once into the cycle: -90 degrees is stored as -0.25 and becomes 0.75.
    float a = phase_;
    if (a < 0.0f)
        a += 1.0f;
    float b = phase_ + spread_;
    if (b < 0.0f)
        b += 1.0f;
    first_.setPhase(double(a));
    if (restartAtZeroPhase_ && a == 0.0f)
        first_.reset();
    if (hasSecond_) {
        second_.setPhase(double(b));
        if (restartAtZeroPhase_ && b == 0.0f)
            second_.reset();
    }
}

void SyncedLfoPair::setFreeRate(float hz)
{
    freeRate_ = hz;
    applyRate();
}

void SyncedLfoPair::setDivision(float value)
{
    // The small offset absorbs float error before the cut: 4.995 gives 5, while 4.98 still gives
    // 4. Values that are not finite select division 0, since casting them would be undefined.
    division_ = std::clamp(int32_t(std::isfinite(value) ? std::clamp(value + 0.01f, 0.0f, 29.0f) : 0.0f), 0, 29);
    applyRate();
}

void SyncedLfoPair::setSync(float value)
{
    // Set before the owner is called, because its handler can lead back into applyRate, which
    // picks the rate by this flag.
    synced_ = value > 0.5f;
    owner_.reapplyParameter(synced_ ? ids_.division : ids_.freeRate);
    if (!synced_) {
        owner_.onLfoRestart();
        first_.reset();
        first_.setPhase(0.0);
        if (hasSecond_) {
            second_.reset();
            second_.setPhase(0.0);
        }
        // The phases were just forced to 0; an owner that answers with setSpread gets start phase
        // and spread applied again.
        owner_.reapplyParameter(ids_.spread);
    }
    // Covers an owner that has no property for the id and so did nothing above.
    applyRate();
}

void SyncedLfoPair::setPhaseDegrees(float degrees)
{
    phase_ = degrees / 360.0f;
    if (degrees > -1.0f && degrees < 1.0f) {
        owner_.onLfoRestart();
        restartAll();
    }
    applyPhases();
}

void SyncedLfoPair::setSpread(float value)
{
    // The spread is half a cycle at most for values up to 1: a value of 1 stores 0.5, which puts
    // the second LFO in opposite phase.
    spread_ = value / 2.0f;
    if (value < 0.01f) {
        owner_.onLfoRestart();
        restartAll();
    }
    applyPhases();
}

void SyncedLfoPair::onTempo()
{
    if (synced_)
        applyRate();
}

void SyncedLfoPair::beginBlock(const FXTransport* transport)
{
    if (transport) {
        const float stored = effect_.getTempo();
        const float tempo = transport->tempo;
        // Going through the effect lets an overridden setTempo call onTempo, so a synced rate has
        // moved before the countdown is worked out below.
        if (tempo != stored || std::isnan(tempo) || std::isnan(stored))
            effect_.setTempo(tempo);
    }
    const float bpm = effect_.getTempo();
    // Without a usable tempo the lock pauses instead of restarting every frame.
    if (!synced_ || !usableTempo(bpm)) {
        countdown_ = -1;
        return;
    }
    const int32_t p = restartPeriod(bpm, division_, effect_.getSampleRate());
    const double position = transport ? transport->samplePosition : 0.0;
    // Lands in 1..p. With p = 100 and position 250 the remainder is 50, so the 50th endFrame
    // restarts the LFOs and the frame at position 300 begins a fresh cycle.
    countdown_ = p - positionRemainder(position, p);
}
