// The effect host's audio-thread side: the buffers the voices fill, the bus passes, the notes
// and side-chain triggers that reach the effects.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
#include "framework/MidiRecord.h"
#include "source/engine/dsp/GainRamp.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"

namespace {

// Each pass takes the audio fed into bus inputs, send inputs and route pairs, walks the running
// buses in order_ and adds each result to the destination its route names. processBuses drives it:
// it tries two shortcuts for silence, then cuts the sub-block where the retrigger countdown runs
// out and hands each piece to runSendRack, runBus and mixRoute. These share the records in buses_
// and routes_, whose used marks tell which buffers hold sound. A buffer is zeroed once consumed,
// so an unmarked one counts as silent; audio written to a route without markRouteUsed is not sent
// out.
constexpr double kEngineRate = 44100.0;
// A frame is silent when both channels lie within this, inclusive.
constexpr float kSilenceThreshold = 1e-10f;
// Silent frames are counted no further: the count is only ever compared with a limit of about
// a second, and hours of silence must not wrap it.
constexpr int32_t kSilentCountCeiling = 1 << 30;

void addInto(float* destination, const float* source, int32_t frames)
{
    Core::vec_add(source, destination, destination, frames);
}

// The comparison comes before the addition, so the sum cannot pass the ceiling: with 100 frames
// left to it and a block of 256, the counter is set to the ceiling itself.
void addSilence(int32_t& counter, int32_t frames)
{
    counter = counter < kSilentCountCeiling - frames ? counter + frames : kSilentCountCeiling;
}

// A block with any sounding frame resets the counter to 0; a silent one adds its frames.
void countSilence(int32_t& counter, const float* left, const float* right, int32_t frames)
{
    if (frames <= 0)
        return;
    // One pass without an early exit, with the magnitudes' bits compared as integers, so that
    // it vectorises: a NaN's bits exceed every finite magnitude's, so it sounds.
    const int32_t threshold = std::bit_cast<int32_t>(kSilenceThreshold);
    int32_t sounding = 0;
    for (int32_t i = 0; i < frames; ++i) {
        // Clearing the sign bit leaves the magnitude, so -0.5 and 0.5 compare alike, and for such
        // values the order of the bits as integers is the order of the floats.
        const int32_t l = std::bit_cast<int32_t>(left[i]) & 0x7fffffff;
        const int32_t r = std::bit_cast<int32_t>(right[i]) & 0x7fffffff;
        sounding |= int32_t(l > threshold) | int32_t(r > threshold);
    }
    if (sounding != 0)
        counter = 0;
    else
        addSilence(counter, frames);
}

void zeroPair(float* const* pair, int32_t frames)
{
    Core::vec_zero(pair[0], frames);
    Core::vec_zero(pair[1], frames);
}

// The slot's gain on the source into the destination (which may be the source): a constant
// factor while the gain holds, else a linear ramp from where the last block ended.
void applySlotGain(FXSlotRecord& slot, float target, float* const* source, float* const* destination, int32_t frames)
{
    // Comparing the left pointers is enough: callers pass either one pair twice or two separate
    // pairs.
    const bool inPlace = source[0] == destination[0];
    // An exact comparison works because each ramp ends by storing target itself, so unchanged
    // settings yield the same number at the next block and take the constant path.
    if (target == slot.currentGain) {
        if (target == 1.0f) {
            if (!inPlace) {
                Core::vec_copy(source[0], destination[0], frames);
                Core::vec_copy(source[1], destination[1], frames);
            }
            return;
        }
        Core::vec_mul_const(source[0], target, destination[0], frames);
        Core::vec_mul_const(source[1], target, destination[1], frames);
        return;
    }
    if (!inPlace) {
        Core::vec_copy(source[0], destination[0], frames);
        Core::vec_copy(source[1], destination[1], frames);
    }
    // The ramp works in place on the destination, which is why the source had to be copied there
    // first.
    ApplyGainRampStereo(destination[0], destination[1], slot.currentGain, target, frames);
    slot.currentGain = target;
}

}  // namespace

// ---- Buffers the per-voice render fills ---------------------------------------------------------

float** CFXManager::getRouteBuffer(int32_t route)
{
    // A number outside the routes gives null, so the caller has to test the result before writing.
    return route >= 0 && route < kNumRoutes ? routes_[route].pair : nullptr;
}

void CFXManager::markRouteUsed(int32_t route)
{
    if (route >= 0 && route < kNumRoutes) {
        routes_[route].used = true;
        // Both shortcuts for silence test this one flag instead of the routes; without it a block
        // that fed only a route would be passed over.
        anyRouteUsed_ = true;
    }
}

bool CFXManager::destinationOf(int32_t route, float** channels, int32_t offset, float** pair)
{
    if (route == kMainOutput) {
        pair[0] = channels[0];
        pair[1] = channels[1];
        return true;
    }
    if (isBus(route)) {
        buses_[route].inputUsed = true;
        // Bus buffers are addressed from the start of the sub-block and need the offset, while
        // processBuses has already moved the channel pointers forward. At offset 64 channels[0]
        // points at frame 64, but inputLeft still points at frame 0.
        pair[0] = buses_[route].inputLeft + offset;
        pair[1] = buses_[route].inputRight + offset;
        return true;
    }
    if (isAuxTarget(route)) {
        // Integer division takes the output pair from the tens: a route of 30 gives pair 3, so
        // channels 6 and 7.
        const int32_t outputPair = route / 10;
        pair[0] = channels[2 * outputPair];
        pair[1] = channels[2 * outputPair + 1];
        return true;
    }
    // The pair is left as the caller set it, so it may be used only after a true result.
    return false;
}

// ---- Notes and side chains ----------------------------------------------------------------------

void CFXManager::sendMidiEvent(const Ostra::MidiRecord* record)
{
    if (!record)
        return;
    for (int32_t b = 0; b < kNumBuses; ++b)
        for (FXSlotRecord& slot : buses_[b].slots)
            if (CInsertFX* effect = slot.effect) {
                // The mask goes ahead of the event so that the effect already has it when the note
                // arrives. Effects on inactive buses get both, unlike the triggers in
                // triggerSideChains.
                effect->setNoteSourceMask(noteSourceMask_);
                effect->onMidiEvent(record);
            }
}

void CFXManager::sendValueToSideChains(int32_t frameOffset)
{
    for (CInsertFX* effect : sideChainUsers_)
        effect->sideChainSetValue(frameOffset);
}

void CFXManager::triggerSideChains()
{
    for (int32_t b = 0; b < kNumBuses; ++b) {
        if (!buses_[b].active)
            continue;
        for (FXSlotRecord& slot : buses_[b].slots)
            if (slot.effect)
                slot.effect->sideChainTrigger();
    }
}

// ---- Bus processing -----------------------------------------------------------------------------

float CFXManager::slotTargetGain(const FXBusRecord& bus, int32_t slot)
{
    const float g = bus.slots[slot].gain;
    const float a = bus.modAmount[slot];
    // A positive amount moves the gain towards 1, a negative one towards 0. With g = 0.5, an
    // amount of 0.5 gives 0.75, which is +6 dB or a factor of about 2; an amount of -0.5 gives
    // 0.25, which is -6 dB or about 0.5. With no modulation 0.5 is 0 dB, a factor of 1. The clamp
    // holds the result between -12 and +12 dB, so the lowest setting still passes sound.
    const float modulated = a > 0.0f ? g + (1.0f - g) * a : g + a * g;
    const float normalised = std::clamp(modulated + bus.modOffset[slot], 0.0f, 1.0f);
    return std::pow(10.0f, (24.0f * normalised - 12.0f) / 20.0f);
}

// Bus 5 takes part even when it is not active, so code that loops over the buses has to ask here
// and not test active alone.
bool CFXManager::runsInPass(int32_t bus) const { return buses_[bus].active || bus == 5; }

bool CFXManager::passHasNothingToProcess(int32_t frames) const
{
    // A countdown above 0 needs the full pass, since the trigger may fall due inside this block.
    // Zero or fewer frames also answer false; the full pass then finds no piece to run.
    if (frames <= 0 || sendsUsed_ || anyRouteUsed_ || retriggerCountdown_ > 0)
        return false;
    for (int32_t b = 0; b < kNumBuses; ++b) {
        const FXBusRecord& bus = buses_[b];
        if (!runsInPass(b))
            continue;
        if (bus.occupiedSlots != 0 || bus.inputUsed || bus.directUsed)
            return false;
        // This mirrors the input delay loop in processBuses. A delay line can still hold sound
        // from earlier blocks, so an unfed bus is not yet silent while one is in use.
        if (b < kSendRack && bus.active && bus.inputDelay.wrapLimit != 0)
            return false;
        if (bus.alignment > 0 && bus.alignDelay.wrapLimit != 0)
            return false;
    }
    return true;
}

void CFXManager::passSilence(int32_t frames)
{
    // A full pass would hand zeros from bus to bus; only the counters and marks move.
    if (retriggerCountdown_ == 0)
        retriggerCountdown_ = -1;  // no effect to trigger
    // One bit for each bus that ran, bit b for bus b, kept so that passSilenceAgain need not walk
    // order_ again.
    uint8_t running = 0;
    for (int32_t b : order_) {
        if (!runsInPass(b))
            continue;
        FXBusRecord& bus = buses_[b];
        running = uint8_t(running | (1u << b));
        // The rack is left out because runSendRack counts silence only at slots holding an effect,
        // and this path is taken only when a running rack has none.
        if (b != kSendRack)
            addSilence(bus.silentSamples, frames);
        const int32_t route = b == kSendRack && soloMask_ != 0 ? kMainOutput : bus.route;
        if (isBus(route))
            buses_[route].inputUsed = true;
        bus.processed = false;
    }
    advanceRetriggerAndBeat(frames);
    // Running buses lose the input marks set just above; a mark on a bus that does not run stays,
    // as it does after a full pass.
    for (int32_t b = 0; b < kNumBuses; ++b) {
        buses_[b].directUsed = false;
        if (runsInPass(b))
            buses_[b].inputUsed = false;
    }
    // The layout count is stored with the result, so a later change of that count makes the
    // shortcut in repeatsSilentPass fail.
    silentPass_ = {true, layoutChanges_.load(std::memory_order_relaxed), running};
}

bool CFXManager::repeatsSilentPass(int32_t frames) const
{
    // Slots, delays and bus inputs are not examined again here: the unchanged layout count and the
    // clear fed mark stand for the checks made in passHasNothingToProcess.
    return silentPass_.valid && frames > 0 && !busFedSincePass_ && !sendsUsed_ && !anyRouteUsed_ &&
           retriggerCountdown_ <= 0 && silentPass_.layout == layoutChanges_.load(std::memory_order_relaxed);
}

void CFXManager::passSilenceAgain(int32_t frames)
{
    // The marks the last silent pass set and cleared stand as it left them: only the running
    // buses' counters and the positions move.
    if (retriggerCountdown_ == 0)
        retriggerCountdown_ = -1;
    // Each step clears the lowest set bit, so a mask of binary 100101 visits buses 0, 2 and 5.
    for (uint32_t running = silentPass_.runningBuses; running != 0; running &= running - 1) {
        const int32_t b = std::countr_zero(running);
        if (b != kSendRack)
            addSilence(buses_[b].silentSamples, frames);
        buses_[b].processed = false;
    }
    advanceRetriggerAndBeat(frames);
}

void CFXManager::advanceRetriggerAndBeat(int32_t frames)
{
    // The countdown goes on falling after its trigger has fired, and the floor keeps it from
    // running down without end.
    retriggerCountdown_ = std::max(retriggerCountdown_ - frames, kRetriggerFloor);
    // At a tempo of 120 a beat lasts 22050 samples, so 441 frames move the position by 0.02 beats.
    // A tempo of 0 or less gives 0 here, and the position stands still instead of being divided by
    // zero.
    const double samplesPerBeat = tempo_ > 0.0f ? 60.0 / double(tempo_) * kEngineRate : 0.0;
    if (samplesPerBeat > 0.0)
        runningBeatPosition_ += double(frames) / samplesPerBeat;
}

// True means that processBuses, called next with the same length, writes nothing to the channels,
// provided nothing is fed or changed in between. False promises no sound: the first silent pass
// leaves the channels alone too.
bool CFXManager::leavesChannelsAlone(int32_t frames) const
{
    return frames > blockSize_ || !buses_[0].inputLeft || repeatsSilentPass(frames);
}

void CFXManager::processBuses(float** channels, int32_t frames)
{
    if (frames > blockSize_ || !buses_[0].inputLeft || !channels)
        return;
    if (repeatsSilentPass(frames)) {
        passSilenceAgain(frames);
        return;
    }
    // Cleared after the repeat test has read it, so that a later feed counts against the next
    // repeat.
    busFedSincePass_ = false;
    if (passHasNothingToProcess(frames)) {
        passSilence(frames);
        return;
    }
    silentPass_.valid = false;
    // The loop moves these pointers forward piece by piece; working on a copy leaves the caller's
    // array as it was.
    float* local[kNumChannels];
    std::memcpy(local, channels, sizeof(local));

    // Input delays run once over the whole sub-block before it is cut up. The bus is then marked
    // as fed, since a delay line can release sound into an input that received nothing new.
    for (int32_t b = 0; b < kSendRack && frames > 0; ++b) {
        FXBusRecord& bus = buses_[b];
        if (!bus.active || bus.inputDelay.wrapLimit == 0)
            continue;
        bus.inputDelay.process(bus.inputLeft, bus.inputRight, frames);
        bus.inputUsed = true;
    }

    // Route pairs fed in this sub-block go out in every inner block, not only the first.
    bool routeFed[kNumRoutes];
    // mixRoute clears the used mark after the first piece, so the later pieces have to go by this
    // copy.
    for (int32_t r = 0; r < kNumRoutes; ++r)
        routeFed[r] = routes_[r].used;

    const double samplesPerBeat = tempo_ > 0.0f ? 60.0 / double(tempo_) * kEngineRate : 0.0;
    bool ran[kNumBuses] = {};
    for (int32_t offset = 0, remaining = frames; remaining > 0;) {
        // With 256 frames and a countdown of 100 the first piece is 100 frames long and brings the
        // countdown to 0. The next turn sets it to -1, fires the triggers at offset 100 and runs
        // the other 156 frames. A countdown already at 0 on entry fires before the first frame.
        const int32_t d = retriggerCountdown_ > 0 ? std::min(retriggerCountdown_, remaining) : remaining;
        if (retriggerCountdown_ == 0) {
            retriggerCountdown_ = -1;
            triggerSideChains();
        }
        FXTransport transport;
        transport.samplePosition = samplesPerBeat * songPosition_;
        transport.beatPosition = songPosition_;
        transport.tempo = tempo_;
        transport.playing = playing_ ? 1 : 0;
        // songPosition_ does not move inside the loop, so pieces of one sub-block carry the same
        // positions and differ only in this offset.
        transport.blockOffset = offset;

        // A bus has to stand in order_ before the bus it feeds: the target consumes and zeroes its
        // input when it runs, so anything added afterwards would miss this piece.
        for (int32_t b : order_) {
            FXBusRecord& bus = buses_[b];
            if (!runsInPass(b))
                continue;
            ran[b] = true;
            if (b == kSendRack)
                runSendRack(local, offset, d, &transport);
            else
                runBus(bus, local, offset, d, &transport);
        }
        for (int32_t r = 0; r < kNumRoutes; ++r)
            if (routeFed[r])
                mixRoute(r, local, d, offset);

        retriggerCountdown_ = std::max(retriggerCountdown_ - d, kRetriggerFloor);
        remaining -= d;
        for (float*& channel : local)
            channel += d;
        if (samplesPerBeat > 0.0)
            runningBeatPosition_ += double(d) / samplesPerBeat;
        offset += d;
    }

    // Every buffer a pass ran over is zero again: nothing is fed until the next render.
    for (int32_t b = 0; b < kNumBuses; ++b) {
        // The marks are cleared only after the last piece, because each piece reads them for its
        // own stretch of the buffer.
        buses_[b].directUsed = false;
        if (ran[b])
            buses_[b].inputUsed = false;
    }
    // If the rack did not run, the sends still hold their audio and keep their mark.
    if (ran[kSendRack])
        sendsUsed_ = false;
    // Worked out anew and not just cleared, since mixRoute turns away a route without a buffer and
    // leaves it marked.
    anyRouteUsed_ = false;
    for (int32_t r = 0; r < kNumRoutes; ++r)
        anyRouteUsed_ = anyRouteUsed_ || routes_[r].used;
}

void CFXManager::runSendRack(float** channels, int32_t offset, int32_t frames, FXTransport* transport)
{
    FXBusRecord& rack = buses_[kSendRack];
    float* input[2] = {rack.inputLeft + offset, rack.inputRight + offset};
    float* work[2] = {rack.workLeft + offset, rack.workRight + offset};
    bool processedAny = false;
    // Sends that were fed are walked even when the rack holds no effect, because they still have
    // to be zeroed for the next render.
    for (int32_t k = 0; (rack.occupiedSlots != 0 || sendsUsed_) && k < kNumSends; ++k) {
        float* send[2] = {sendInputs_[k][0] + offset, sendInputs_[k][1] + offset};
        FXSlotRecord& slot = rack.slots[k];
        if (CInsertFX* effect = rack.holdsEffect(k) ? slot.effect : nullptr) {
            effect->applyDeferredChanges();
            // One counter for all eight sends: each walk goes on from where the last one ended.
            if (sendsUsed_)
                countSilence(rack.silentSamples, send[0], send[1], frames);
            else
                addSilence(rack.silentSamples, frames);
            const bool sounding = rack.silentSamples < rack.silenceLimit;
            // The tail test keeps an effect running after its input has fallen silent, so a long
            // decay is not cut off when the silence limit is reached.
            if ((effect->isTailActive() || sounding) && !slot.bypass && !rack.bypass) {
                const float target = slotTargetGain(rack, k);
                processedAny = true;
                zeroPair(work, frames);
                effect->setPlayState(runState_, runningBeatPosition_);
                effect->process(send, work, transport, frames);
                applySlotGain(slot, target, work, work, frames);
                // With a solo set, the other slots still process, so their tails and gain ramps
                // move on, but their output is dropped. A mask of 4 lets only slot 2 through.
                if (soloMask_ == 0 || soloMask_ == (1 << k)) {
                    addInto(input[0], work[0], frames);
                    addInto(input[1], work[1], frames);
                    rack.inputUsed = true;
                }
            }
        }
        if (sendsUsed_)
            zeroPair(send, frames);
    }
    if (rack.alignment > 0 && rack.alignDelay.wrapLimit != 0) {
        rack.alignDelay.process(input[0], input[1], frames);
        rack.inputUsed = true;
    }
    float* destination[2] = {};
    // A solo sends the rack straight to the main output, whatever its route, because runBus adds
    // nothing to its destination during a solo and would swallow the sound.
    const bool routed = soloMask_ != 0 ? destinationOf(kMainOutput, channels, offset, destination)
                                       : destinationOf(rack.route, channels, offset, destination);
    if (rack.inputUsed) {
        if (routed) {
            addInto(destination[0], input[0], frames);
            addInto(destination[1], input[1], frames);
        }
        zeroPair(input, frames);
    }
    rack.processed = processedAny;
}

void CFXManager::runBus(FXBusRecord& bus, float** channels, int32_t offset, int32_t frames, FXTransport* transport)
{
    float* input[2] = {bus.inputLeft + offset, bus.inputRight + offset};
    float* work[2] = {bus.workLeft + offset, bus.workRight + offset};
    // An input nobody fed still holds the zeros of the last pass.
    if (bus.inputUsed)
        countSilence(bus.silentSamples, input[0], input[1], frames);
    else
        addSilence(bus.silentSamples, frames);
    const bool sounding = bus.silentSamples < bus.silenceLimit;

    bool processedAny = false;
    // The slots form a chain, where the rack's run side by side: each effect reads input and
    // writes work, and the gain step puts the result back into input for the next slot. A skipped
    // slot leaves input alone, so the signal passes it unchanged.
    for (int32_t s = 0; bus.occupiedSlots != 0 && s < FXBusRecord::kNumSlots; ++s) {
        if (!bus.holdsEffect(s))
            continue;
        FXSlotRecord& slot = bus.slots[s];
        CInsertFX* effect = slot.effect;
        if (!effect)
            continue;
        effect->applyDeferredChanges();
        if (!(effect->isTailActive() || sounding) || slot.bypass || bus.bypass)
            continue;
        const float target = slotTargetGain(bus, s);
        processedAny = true;
        zeroPair(work, frames);
        effect->setPlayState(runState_, runningBeatPosition_);
        effect->process(input, work, transport, frames);
        applySlotGain(slot, target, work, input, frames);
        // A tail may have put sound into an input nobody fed; without the mark it would be neither
        // sent on nor zeroed.
        bus.inputUsed = true;
    }
    if (bus.alignment > 0 && bus.alignDelay.wrapLimit != 0) {
        bus.alignDelay.process(input[0], input[1], frames);
        bus.inputUsed = true;
    }

    float* destination[2] = {};
    // destinationOf is called first even during a solo, so a target bus is still marked as fed;
    // its input then holds only zeros, which count as silence just the same.
    const bool routed = destinationOf(bus.route, channels, offset, destination) && soloMask_ == 0;
    if (bus.inputUsed && routed) {
        addInto(destination[0], input[0], frames);
        addInto(destination[1], input[1], frames);
    }
    // The direct pair bypasses the slots and joins the signal only at the destination. It is
    // zeroed even when it goes nowhere, so that no old audio is left for the next render.
    if (bus.directUsed) {
        float* direct[2] = {bus.directLeft + offset, bus.directRight + offset};
        if (bus.directDelay.wrapLimit != 0)
            bus.directDelay.process(direct[0], direct[1], frames);
        if (routed) {
            addInto(destination[0], direct[0], frames);
            addInto(destination[1], direct[1], frames);
        }
        zeroPair(direct, frames);
    }
    bus.processed = processedAny;
    if (bus.inputUsed)
        zeroPair(input, frames);
}

void CFXManager::mixRoute(int32_t route, float** channels, int32_t frames, int32_t offset)
{
    if (route < 0 || route >= kNumRoutes || !routes_[route].left || frames <= 0)
        return;
    FXRouteRecord& record = routes_[route];
    float* pair[2] = {record.left + offset, record.right + offset};
    if (record.latency != 0 && record.delay.wrapLimit != 0)
        record.delay.process(pair[0], pair[1], frames);
    if (soloMask_ == 0) {
        // Route pairs start at channel 10: route 0 goes to channels 10 and 11, route 3 to 16 and
        // 17.
        addInto(channels[10 + 2 * route], pair[0], frames);
        addInto(channels[11 + 2 * route], pair[1], frames);
    }
    // Done during a solo as well, so that the muted audio does not come out once the solo ends.
    zeroPair(pair, frames);
    record.used = false;
}
