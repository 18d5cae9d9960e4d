/*
 * Runs one pattern arpeggiator: it cuts each audio block into pieces, plays the selected pattern
 * bank over each piece and then moves the step clock on. The note engine decides how long a piece
 * may be, and a waiting speed change can shorten it further. When the clock passes the pattern end
 * during a chain, it calls back to advance the chain and select the next bank. Host
 * synchronisation sets the clock from the listener's beat and prepares the matching step event.
 * Edits to the pattern length are applied at once if the core lock is free, otherwise at a later
 * block.
 */
#include "source/engine/arpeggiator/CPatternArpeggiator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/IPatternArpeggiatorListener.h"
#include "source/engine/chords/CChord.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/param_descriptor_t.h"

namespace {

constexpr double kEngineRate = CArpStepClock::kEngineRate;
constexpr int32_t kInitialSpeed = 3;  // 1/32 until the dispatcher sets 1/16

// The pattern's swing kind for a speed: sixteenths and thirty-seconds swing.
int32_t swingKindOf(int32_t speed) { return speed == 4 ? 0 : speed == 3 ? 1 : -1; }

// The % operator keeps the sign of x, so a negative remainder is lifted into 0..n-1: -1 with n = 4
// gives 3. n must be positive.
int32_t positiveModulo(int64_t x, int32_t n)
{
    const int64_t r = x % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
}

}  // namespace

CPatternArpeggiator::CPatternArpeggiator(CQuorvel* core, IPatternArpeggiatorListener* listener, int32_t index,
                                         Core::Threads::Lock* coreLock, float* paramValues)
    : CBasicModule("ARP %i", kModuleArpeggiator, index),
      core_(core),
      paramValues_(paramValues ? paramValues : ownValues_),
      noteEngine_(this, coreLock, &lock_),
      modeState_(this, &noteEngine_),
      listener_(listener),
      index_(index),
      speedIndex_(kInitialSpeed),
      clock_(this),
      coreLock_(coreLock)
{
    Core::Threads::create_lock(lock_);
    // Without an outside array the module uses its own, filled with defaults scaled to 0..1: a
    // range of -12 to 12 with initial value 0 gives 0.5. An outside array is left as it is.
    if (!paramValues) {
        const param_descriptor_t* table = arpParameterTable();
        for (int32_t i = 0; i < kNumArpParams; ++i) {
            const param_descriptor_t& d = table[i];
            const float span = d.maxValue - d.minValue;
            ownValues_[i] = span > 0.0f ? std::clamp((d.initialValue - d.minValue) / span, 0.0f, 1.0f) : 0.0f;
        }
    }
    // The pattern must exist before the calls below, which use it. The last of them also asks the
    // listener for its beat position, so the listener must be able to answer during construction.
    pattern_ = std::make_unique<CMultiModeArpPattern>(this);
    pattern_->setSwingKind(swingKindOf(speedIndex_));
    zeroModulation();
    resetStepGrid();
    clearStepEvents();
    applySpeed();
    applyPatternLength();
    resetPlayback();
}

CPatternArpeggiator::~CPatternArpeggiator()
{
    // The pattern was built with this object as its owner, so it goes first, while the lock and
    // the other members still exist.
    pattern_.reset();
    Core::Threads::destroy_lock(lock_);
}

void CPatternArpeggiator::zeroModulation()
{
    std::fill(std::begin(modAmount_), std::end(modAmount_), 0.0f);
    std::fill(std::begin(lastAmount_), std::end(lastAmount_), 0.0f);
    std::fill(std::begin(modOffset_), std::end(modOffset_), 0.0f);
    std::fill(std::begin(lastOffset_), std::end(lastOffset_), 0.0f);
}

void CPatternArpeggiator::resetStepGrid()
{
    for (auto& bank : stepGrid_)
        for (ArpStep& step : bank)
            step = ArpStep{};
}

void CPatternArpeggiator::clearStepEvents()
{
    for (ArpStepEvent& event : stepEvents_)
        event = ArpStepEvent{};
    // Both pointers refer to entries of stepEvents_, which have just been wiped.
    currentEvent_ = nullptr;
    soundingEvent_ = nullptr;
}

// ---- Block processing -----------------------------------------------------------------------

bool CPatternArpeggiator::takePostedEdits()
{
    const bool editWaits = pattern_->takePostedEdit();
    // The plain load spares an exchange in blocks with nothing pending. The flag is cleared before
    // the length is applied, so a request arriving meanwhile is kept for the next call. The return
    // value speaks only of the pattern's own edit.
    if (lengthPending_.load(std::memory_order_relaxed) && lengthPending_.exchange(false))
        applyPatternLength();
    return editWaits;
}

void CPatternArpeggiator::process(int32_t frames)
{
    if (frames < 1)
        return;
    // Modulated speed changes wait for the end of a group of steps: three at triplet speeds.
    const int32_t group = speedIndex_ >= kFirstArpTripletSpeed ? 3 : 4;
    int32_t remaining = frames;
    blockFramesDone_ = 0;
    while (remaining > 0) {
        int32_t n = noteEngine_.process(remaining);
        bool changeAfterPiece = false;
        if (speedChangePending_) {
            const double p = clock_.getPosition();
            const double k = std::floor(p);
            // Only the last step of a group can end in a change. At position 3.75 with a group of
            // 4, step 3 qualifies; at 0.001 steps per frame its end is 250 frames away, so a piece
            // of 512 frames is cut to 250 and the speed changes after it.
            if (positiveModulo(static_cast<int64_t>(k), group) == group - 1) {
                const double r = clock_.getEffectiveRate();
                const double toEnd = r > 0.0 ? (1.0 - p + k) / r : 0.0;
                // The comparison comes before the cast because a very slow clock can give a
                // distance beyond the int32_t range. Such a distance becomes n + 1, which the next
                // test rejects.
                const int32_t s = toEnd < double(n) + 1.0 ? static_cast<int32_t>(toEnd) : n + 1;
                if (s > 0 && s <= n) {
                    n = s;
                    changeAfterPiece = true;
                }
            }
            // At the very start of the pattern no step is under way, so the change need not wait.
            if (p == 0.0) {
                applyPendingSpeedChange();
                changeAfterPiece = false;
            }
        }
        remaining -= n;
        if (n <= 0)
            continue;
        // Taken before the sync, so that a shift made meanwhile asks for the next one.
        if (resyncPending_.load(std::memory_order_relaxed) && resyncPending_.exchange(false))
            syncWithHost();
        // The bank is chosen and played before the clock advances, so the pattern sees the
        // position at the start of the piece. With no key held the pattern is skipped but the
        // clock still runs, which keeps it in time.
        const int32_t bank = chooseBank();
        pattern_->selectPattern(bank);
        currentBank_ = bank;
        if (noteEngine_.getHeldKeyCount() > 0)
            pattern_->process(n);
        clock_.advance(n);
        blockFramesDone_ += n;
        if (changeAfterPiece)
            applyPendingSpeedChange();
    }
    // Back to 0, so that a sync made between blocks adds no offset.
    blockFramesDone_ = 0;
}

void CPatternArpeggiator::applyPendingSpeedChange()
{
    speedChangePending_ = false;
    setSpeedIndex(pendingSpeedIndex_);
}

// Lists the enabled banks in ascending order; banks must have room for kNumBanks entries.
int32_t CPatternArpeggiator::enabledBanks(int32_t* banks) const
{
    int32_t count = 0;
    for (int32_t b = 0; b < kNumBanks; ++b)
        if (pattern_->isPatternEnabled(b))
            banks[count++] = b;
    return count;
}

// In a chain the counter walks through the enabled banks only: with 0, 2 and 3 enabled, counter 4
// gives entry 4 % 3 = 1, bank 2. Otherwise the wanted bank is the active one plus the modulation
// offset, and a disabled one falls back to the nearest enabled bank below it. If there is none,
// the wanted bank is returned although disabled.
int32_t CPatternArpeggiator::chooseBank() const
{
    const int32_t b = std::clamp(activePattern_ + patternIndexOffset_, 0, kNumBanks - 1);
    if (isChainActive()) {
        int32_t banks[kNumBanks];
        const int32_t count = enabledBanks(banks);
        return count > 0 ? banks[positiveModulo(chainCounter_, count)] : 0;
    }
    for (int32_t x = b; x >= 0; --x)
        if (pattern_->isPatternEnabled(x))
            return x;
    return b;
}

void CPatternArpeggiator::selectPatternBank()
{
    const int32_t bank = chooseBank();
    pattern_->selectPattern(bank);
    currentBank_ = bank;
}

// The switch counts as 1 and modulation is added, so modulation can overrule it either way: on
// with -0.6 gives 0.4, which is off, and off with 0.6 is on.
bool CPatternArpeggiator::isChainActive() const { return (playState_ ? 1.0f : 0.0f) + playStateMod_ > 0.5f; }

int32_t CPatternArpeggiator::getNextPatternBank() const
{
    if (!isChainActive())
        return activePattern_;
    int32_t banks[kNumBanks];
    const int32_t count = enabledBanks(banks);
    // The counter is widened before adding 1, so the sum cannot overflow.
    return count > 0 ? banks[positiveModulo(int64_t(chainCounter_) + 1, count)] : 0;
}

// ---- Timing ---------------------------------------------------------------------------------

void CPatternArpeggiator::syncWithHost()
{
    double q = listener_ ? listener_->getArpBeatPosition(index_) : 0.0;
    // A position run off after a bad tempo synchronises as the start.
    if (!std::isfinite(q))
        q = 0.0;
    // The listener's beat is that of the block start; a key inside the block syncs at its frame.
    q += double(blockFramesDone_) * double(tempo_) / (60.0 * kEngineRate);
    // Converts quarter notes to frames: at 120 bpm one beat is 44100 * 60 / 120 = 22050 frames.
    // The clock treats a negative position as 0.
    const double d = clock_.setPositionFromFrames(kEngineRate * q * 60.0 / double(tempo_));
    if (currentEvent_) {
        currentEvent_->nextTied = false;
        if (listener_)
            listener_->setArpRunning(index_, false);
        soundingEvent_ = nullptr;
        currentEvent_ = nullptr;
    }
    if (d >= 1.0)
        currentEvent_ = prepareStepEvent(d);
}

// Fills the slot of the step that holds position and returns it; a position outside the pattern
// uses step 0. Slots belong to step numbers, so preparing the same step again overwrites its
// earlier event. It also moves nextStep_ on.
ArpStepEvent* CPatternArpeggiator::prepareStepEvent(double position)
{
    const int32_t b = position >= 0.0 && position < patternLength_ ? static_cast<int32_t>(std::floor(position)) : 0;
    ArpStepEvent& event = stepEvents_[b];
    event.step = b;
    event.nextTied = false;
    event.chainedBank = -1;

    // The 0.02 lets a position just short of a step count as that step, so 1.99 is taken as 2. The
    // clamp keeps the cast within the int64_t range.
    const double running = clock_.getAbsolutePosition() + 0.02;
    const int64_t t = std::isfinite(running) ? static_cast<int64_t>(std::clamp(running, -1e15, 1e15)) : 0;
    const bool swings = speedIndex_ == 3 ? positiveModulo(t, 4) == 2 : speedIndex_ == 4 ? positiveModulo(t, 2) == 1 : false;
    const float amount = speedIndex_ == 4 ? shuffle_ * 0.5f : shuffle_;
    // Swing delays the start within the step. At speed 4 with shuffle 0.5, step 3 is delayed by
    // 0.25 * 0.75 = 0.1875 and starts at 3.1875. A gate factor of 0.5 then leaves (4 - 3.1875) *
    // 0.5 = 0.40625 steps, so the event ends at 3.59375.
    const double w = swings ? double(amount) * 0.75 : 0.0;

    event.start = b + w;
    double g = ((b + 1) - event.start) * double(gateFactor_);
    if (g < 0.25)
        g += w;
    event.end = std::min(event.start + g, double(patternLength_));

    const float v = static_cast<float>(double(b) + (event.end - event.start));
    const int32_t whole = static_cast<int32_t>(v);
    // A length ending inside a step rounds up to the next one; the 0.001 absorbs rounding errors,
    // so that 4.0002 still means step 4. The modulo wraps the last step to 0.
    nextStep_ = (v - float(whole) > 0.001f ? whole + 1 : whole) % patternLength_;
    // An event that reaches the start of the next step is tied to it. In the swing example a gate
    // factor of 1 ends at 4.0, which ties step 3 to step 4, while the end at 3.59375 does not.
    if (static_cast<int32_t>(std::trunc(event.end)) % patternLength_ == nextStep_) {
        event.nextTied = true;
        if (nextStep_ == 0 && playState_) {
            int32_t banks[kNumBanks];
            const int32_t count = enabledBanks(banks);
            event.chainedBank = count > 0 ? banks[positiveModulo(int64_t(chainCounter_ + 1) % 4, count)] : 0;
        }
    }
    return &event;
}

void CPatternArpeggiator::releaseStepEvent(ArpStepEvent* event, int32_t /*frameOffset*/)
{
    if (!event)
        return;
    if (listener_)
        listener_->setArpRunning(index_, event->nextTied);
    soundingEvent_ = event->nextTied ? event : nullptr;
}

void CPatternArpeggiator::restart(bool sync)
{
    modeState_.reset();
    firstNote_ = true;
    clock_.setPosition(0.0);
    nextStep_ = 0;
    if (sync) {
        syncWithHost();
        pattern_->releaseAll();
    }
    clock_.clearWrapFlag();
    // Set last, because the sync may have prepared an event and moved nextStep_ past it. A clock
    // at 5.3 gives step 5.
    nextStep_ = static_cast<int32_t>(clock_.getPosition());
}

void CPatternArpeggiator::resetPlayback()
{
    noteEngine_.reset();
    currentEvent_ = nullptr;
    chainCounter_ = 0;
    restart(true);
    std::fill(std::begin(modAmount_), std::end(modAmount_), 0.0f);
    patternIndexOffset_ = 0;
}

// Without a held key there is nothing to realign. The clock is moved first, since the pattern
// starts its events from the new position.
void CPatternArpeggiator::syncStepClock()
{
    if (noteEngine_.getHeldKeyCount() < 1)
        return;
    syncWithHost();
    pattern_->startEventsAtPosition();
}

void CPatternArpeggiator::setSpeedIndex(int32_t index)
{
    index = std::clamp(index, 0, kNumArpSpeeds - 1);
    if (index != speedIndex_) {
        speedIndex_ = index;
        pattern_->setSwingKind(swingKindOf(index));
        // The shuffle amount is handed over again after the swing kind, so that the pattern
        // applies it under the new kind.
        pattern_->setShuffle(shuffle_);
    }
    applySpeed();
}

void CPatternArpeggiator::setShuffle(float amount)
{
    shuffle_ = amount;
    pattern_->setShuffle(amount);
}

void CPatternArpeggiator::applySpeed() { clock_.setTempo(tempo_, arpSpeedFraction(speedIndex_)); }

void CPatternArpeggiator::setTempo(float bpm)
{
    // A bad tempo is dropped here as well as in the clock, because syncWithHost divides by tempo_.
    if (!(bpm > 0.0f) || !std::isfinite(bpm))
        return;
    tempo_ = bpm;
    applySpeed();
}

// The rate passed in is ignored: step timing is fixed to kEngineRate.
void CPatternArpeggiator::setSampleRate(float /*rate*/)
{
    sampleRate_ = float(kEngineRate);
    applySpeed();
}

void CPatternArpeggiator::setPatternLength(int32_t steps)
{
    Core::Threads::ScopedLock guard(coreLock_);
    patternLength_ = std::clamp(steps, kMinPatternLength, kMaxPatternLength);
    const double p = clock_.getPosition();
    // Shortening from 16 to 8 steps at position 11.5 carries play on at 3.5, with the event of
    // step 3 prepared. Lengthening leaves the position alone.
    const double wrapped = std::fmod(p, double(patternLength_));
    if (wrapped < p) {
        ArpStepEvent* previous = currentEvent_;
        currentEvent_ = wrapped > 0.0 ? prepareStepEvent(wrapped) : nullptr;
        if (previous && previous != currentEvent_) {
            previous->nextTied = false;
            if (listener_)
                listener_->setArpRunning(index_, false);
            soundingEvent_ = nullptr;
        }
        clock_.setPosition(wrapped);
    }
    // This has to follow the wrapping above: the clock's setLength rewinds a position at or past
    // the new end to 0, which would lose the 3.5.
    applyPatternLength();
}

// Does not wait for the core lock. If the host is rendering or the lock is taken, the length is
// left for takePostedEdits.
void CPatternArpeggiator::followPatternEdit(bool resync)
{
    if (resync)
        resyncPending_ = true;
    const bool hostRenders = core_ && core_->isHostRendering();
    if (!hostRenders && (!coreLock_ || Core::Threads::try_lock(*coreLock_))) {
        applyPatternLength();
        if (coreLock_)
            Core::Threads::unlock(*coreLock_);
        return;
    }
    // The flag is raised before the post is counted, so that a block led here by the count finds
    // it set.
    lengthPending_ = true;
    // A block takes from no arpeggiator while nothing is counted.
    pattern_->countPost();
}

void CPatternArpeggiator::applyPatternLength()
{
    if (ArpStepEvent* event = currentEvent_) {
        nextStep_ = (event->step + 1) % patternLength_;
        // The new length can create a tie: with 8 steps, step 7 ending at 8.0 wraps to step 0,
        // which is now its next step. An existing tie is not removed here.
        if (static_cast<int32_t>(std::trunc(event->end)) % patternLength_ == nextStep_)
            event->nextTied = true;
    }
    if (nextStep_ >= patternLength_)
        nextStep_ %= patternLength_;
    clock_.setLength(patternLength_);
}

// ---- Keys -----------------------------------------------------------------------------------

int32_t CPatternArpeggiator::noteOn(int32_t key, float velocity, int32_t frameOffset)
{
    if (!isActive())
        return 0;
    return noteEngine_.noteOn(key, velocity, frameOffset);
}

void CPatternArpeggiator::noteOff(int32_t key, int32_t frameOffset)
{
    if (isActive())
        noteEngine_.noteOff(key, frameOffset);
}

void CPatternArpeggiator::setChord(const CChord* chord)
{
    if (!chord)
        return;
    chordBaseKey_ = chord->getNote(0);
    chordId_ = chord->getChordId();
    chordScaleKind_ = chord->getQuality();
}

int32_t CPatternArpeggiator::getPatternOctave() const { return pattern_->getCurrentOctave(); }

void CPatternArpeggiator::setPatternEnabled(int32_t bank, bool on) { pattern_->setPatternEnabled(bank, on ? 1 : 0); }

bool CPatternArpeggiator::isPatternEnabled(int32_t bank) const { return pattern_->isPatternEnabled(bank) != 0; }

// Only the reported value is limited to -3..3; chooseBank uses the raw offset and clamps the
// resulting bank instead.
float CPatternArpeggiator::getPatternIndexOffset() const { return float(std::clamp(patternIndexOffset_, -3, 3)); }

// ---- Lifecycle ------------------------------------------------------------------------------

void CPatternArpeggiator::setEnabled(bool on)
{
    // The pattern's active state is written on each call, but the reset, the core's switches and
    // the releases happen only on a real change.
    const bool changed = on != enabled_;
    enabled_ = on;
    pattern_->setActive(on ? 1 : 0);
    if (!changed)
        return;
    if (on)
        resetPlayback();
    // Not while the core is still building its dispatcher.
    if (core_ && core_->getDispatcher())
        for (int32_t g = 0; g < 8; ++g)
            core_->switchArpeggiator(g, index_, on);
    if (!on) {
        if (currentEvent_)
            releaseStepEvent(currentEvent_, 0);
        pattern_->releaseAll();
    }
}

// Clears modulation and held notes but leaves the clock and the chain where they are, unlike
// resetPlayback.
void CPatternArpeggiator::resetVoiceStates()
{
    zeroModulation();
    alternateSource_ = 0.0f;
    noteEngine_.reset();
}

void CPatternArpeggiator::resetToDefaults()
{
    fixedNote_ = 0;
    inReset_ = true;
    speedModValue_ = 1.0f;
    modeState_.setOctaves(1);
    clearStepEvents();
    resetStepGrid();
    // The step events were cleared above, so applying the length finds no current event to tie.
    patternLength_ = 16;
    applyPatternLength();
    resetPlayback();
    const param_descriptor_t* table = arpParameterTable();
    for (int32_t i = 0; i < kNumArpParams; ++i) {
        const param_descriptor_t& d = table[i];
        const float span = d.maxValue - d.minValue;
        paramValues_[i] = span > 0.0f ? std::clamp((d.initialValue - d.minValue) / span, 0.0f, 1.0f) : 0.0f;
    }
    CBasicModule::resetToDefaults();
    inReset_ = false;
    // Parameters are applied in a second pass, once all the values are in place and inReset_ is
    // down again.
    for (int32_t i = 0; i < kNumArpParams; ++i)
        applyModulatedParameter(i);
    resetKeySettings();
}

