/*
 * Plays a multi-point envelope as a modulation source, with one slot per voice or, while a trigger
 * source is selected, one shared slot whose level is copied to all. Notes and triggers arm a slot,
 * rendering advances it at most once per value of the block counter, and a slot that has run out
 * is freed and leaves the voice list. Parameter edits, matrix changes and loaded states all pass
 * through onParameterChanged, which writes the results into the envelope and the slots. Point
 * times belong to the tempo in m_env_bpm, so a change of tempo under sync must rescale them before
 * that field is overwritten.
 */
#include "source/modmatrix/CModEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/CDataStore.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/ParamModTarget.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModEnvelopeParameterTable.h"
#include "source/modmatrix/ModEnvelopeSpeedText.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/NPointEnvelopeBlock.h"
#include "source/presets/StoredValue.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

constexpr float kDefaultTempo = 120.0f;
constexpr int32_t kModeMaximum = 5;

// Zero, negative, NaN and infinite tempos are refused, because tempos are handed to scaleTimes as
// a pair to scale by.
bool usableTempo(float bpm) { return bpm > 0.0f && std::isfinite(bpm); }

// Trigger mode of a normalised Mode value; NaN and values outside 0..1 are limited first, so the
// mode stays within the parameter's range.
int32_t modeOfValue(float v)
{
    const float limited = v == v ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    // The 0.02 makes up for rounding: a stored 3/5 times 5 may come out just below 3 and would be
    // cut to 2. The top value gives 5.02 and stays 5.
    return static_cast<int32_t>(static_cast<float>(kModeMaximum) * limited + 0.02f);
}

int32_t truncated(double x)
{
    if (!(x == x))
        return 0;
    // Converting a double outside the int32 range is undefined behaviour, so the value is limited
    // before the cast.
    return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

// Older states stored Mode with other list lengths.
float convertStoredMode(const param_descriptor_t* descriptor, float value, float /*storedMin*/, float storedMax,
                        int32_t form, void* /*user*/)
{
    if (!descriptor || descriptor->moduleParamId != CModEnvelope::kMode || form != 1)
        return value;
    const int32_t n = truncated(double(value) + 0.02);
    // From a list of three entries a stored 2 becomes mode 4; numbers outside the list are passed
    // on unchanged.
    if (storedMax == 2.0f) {
        static const int32_t kMap[] = {0, 1, 4};
        return n >= 0 && n <= 2 ? float(kMap[n]) : value;
    }
    if (storedMax == 7.0f) {
        // From a list of eight entries, 4 and 5 both become 4, and 6 and 7 both become 5.
        static const int32_t kMap[] = {0, 1, 2, 3, 4, 4, 5, 5};
        return n >= 0 && n <= 7 ? float(kMap[n]) : value;
    }
    return value;
}

void putString(Core::CDataStore* store, const char* key, const char* text)
{
    // The length includes the terminating zero, which loadState cuts off again.
    store->set_data(key, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

}  // namespace

const param_descriptor_t* CModEnvelope::descriptorTable() { return modEnvelopeParameterTable(); }

// Without outside storage for the parameters or the counter, the module falls back on its own
// members, so both pointers are valid from here on.
CModEnvelope::CModEnvelope(int32_t index, uint64_t* blockCounter, float* parameters, CModuleDispatcher* dispatcher)
    : CBasicModule("MODENV %i", kModuleModEnvelope, index), CTriggerHandler(this, 0), dispatcher_(dispatcher),
      envelope_(kNumSlots), params_(parameters ? parameters : ownParams_),
      blockCounter_(blockCounter ? blockCounter : &ownCounter_)
{
    m_env_bpm = currentTempo();
    resetToDefaults();
    applyAll();
}

float CModEnvelope::currentTempo() const
{
    const float tempo = dispatcher_ ? dispatcher_->getTempo() : kDefaultTempo;
    return usableTempo(tempo) ? tempo : kDefaultTempo;
}

void CModEnvelope::applyAll()
{
    for (int32_t k = 0; k < kNumParams; ++k)
        onParameterChanged(k);
}

void CModEnvelope::rebindSlots()
{
    for (int32_t s = 0; s < kNumSlots; ++s) {
        // Each slot keeps a pointer to its voice state inside envelope_. The other values mean not
        // playing, no start delay pending and not yet rendered.
        slots_[s].state = envelope_.getVoiceState(s);
        slots_[s].active = false;
        slots_[s].started = false;
        slots_[s].startDelay = -1;
        slots_[s].stamp = 0;
    }
}

// ---- Rendering ----------------------------------------------------------------------------

void CModEnvelope::renderSlot(int32_t slot, int32_t frames)
{
    PlaySlot& s = slots_[slot];
    // The matrix callback, tickVoice and processVoice may all ask for the same slot within one
    // block; the stamp lets only the first call advance it.
    if (s.stamp == *blockCounter_)
        return;
    s.stamp = *blockCounter_;
    if (!s.active)
        return;
    // A disabled envelope outputs 0 but is not ticked, so the slot stays active and goes on from
    // the same place when enabled again.
    if (!m_enabled) {
        m_output[slot] = 0.0f;
        return;
    }
    int32_t steps = frames;
    // With a delay of 100 and blocks of 64 frames, the first block only lowers the delay to 36 and
    // the second ticks the remaining 28 frames. A delay equal to the block length becomes 0, and
    // the next block then runs in full.
    if (s.startDelay >= 1) {
        if (s.startDelay >= frames) {
            s.startDelay -= frames;
            return;
        }
        steps = frames - s.startDelay;
        s.startDelay = -1;
    }
    s.started = true;
    const float e = s.state ? envelope_.tickVoiceTimed(s.state, steps) : 0.0f;
    m_raw[slot] = e;
    // Maps the level from 0..1 to -1..1 and fits it to the offset: offset 0 keeps -1..1, offset 1
    // gives 0..1 and offset -1 gives -1..0.
    m_output[slot] = (2.0f * e - 1.0f) * s.scale + s.halfOffset;

    s.active = s.state && s.state->active;
    // In a mode that canFinish does not list, the slot stays in the voice list even when its state
    // has stopped.
    if (s.active || !canFinish())
        return;
    if (isSelectionValid()) {
        // The query gets a copy, so slot still names the rendered slot for freeSlot below,
        // whatever canFreeSlot does with its argument.
        int32_t asked = slot;
        if (!canFreeSlot(asked))
            return;
    }
    freeSlot(slot);
}

void CModEnvelope::freeSlot(int32_t slot)
{
    if (!isSlot(slot))
        return;
    slots_[slot].active = false;
    slots_[slot].started = false;
    slots_[slot].stamp = 0;
    // The base method is named explicitly because this class's own removeActiveVoice calls
    // freeSlot, and a virtual call would come back here.
    CBasicModule::removeActiveVoice(slot);
    // With an empty list m_newest_voice keeps its last value, so the index the matrix reads
    // through its pointer does not change.
    if (getNumActiveVoices() > 0)
        m_newest_voice = getNewestVoice();
}

void CModEnvelope::renderSharedSlot(int32_t frames)
{
    const int32_t shared = clampSlot(m_shared_slot);
    if (slots_[shared].active)
        renderSlot(shared, frames);
    // Readers index these arrays by voice, so each entry has to carry the shared level. This also
    // happens while the shared slot is idle, which then spreads its last level.
    std::fill(std::begin(m_output), std::end(m_output), m_output[shared]);
    std::fill(std::begin(m_raw), std::end(m_raw), m_raw[shared]);
}

void CModEnvelope::renderBlock(int32_t frames)
{
    if (frames <= 0)
        return;
    if (isSelectionValid()) {
        renderSharedSlot(frames);
        return;
    }
    // Freeing a slot edits the list, so the voices are read first.
    int32_t voices[kMaxActiveVoices];
    // The count is limited to the size of the local array.
    const int32_t count = std::min(getNumActiveVoices(), kMaxActiveVoices);
    for (int32_t i = 0; i < count; ++i)
        voices[i] = getActiveVoice(i);
    for (int32_t i = 0; i < count; ++i)
        if (isSlot(voices[i]))
            renderSlot(voices[i], frames);
}

void CModEnvelope::renderForVoice(int32_t voice, int32_t frames)
{
    if (isSelectionValid()) {
        renderSharedSlot(frames);
    } else {
        renderSlot(voice, frames);
    }
}

float CModEnvelope::tickVoice(int32_t voice, int32_t frames, bool raw)
{
    if (!isSlot(voice))
        return 0.0f;
    renderForVoice(voice, frames);
    return raw ? m_raw[voice] : m_output[voice];
}

void CModEnvelope::processVoice(int32_t voice, float** buffers, int32_t frames, bool raw)
{
    if (!isSlot(voice))
        return;
    renderForVoice(voice, frames);
    if (!buffers || frames <= 0)
        return;
    // One level applies to the whole block and both channels, so the gain changes only at block
    // borders. The envelope has advanced by now even when no buffers were given.
    const float level = raw ? m_raw[voice] : m_output[voice];
    for (int32_t c = 0; c < 2; ++c)
        if (float* channel = buffers[c])
            for (int32_t i = 0; i < frames; ++i)
                channel[i] *= level;
}

// An index out of range is clamped, so it answers for the nearest slot.
bool CModEnvelope::isIdle(int32_t voice) { return !slots_[clampSlot(voice)].active; }

float CModEnvelope::getStartLevel(int32_t) { return m_enabled ? envelope_.startLevel : 0.0f; }

uint64_t CModEnvelope::getVoiceStamp(int32_t voice) { return slots_[clampSlot(voice)].stamp; }

float CModEnvelope::getLevel(int32_t voice, bool raw)
{
    const int32_t s = clampSlot(voice);
    return raw ? m_raw[s] : m_output[s];
}

// ---- Notes and triggers -------------------------------------------------------------------

void CModEnvelope::restartSlot(int32_t slot, int32_t offset)
{
    PlaySlot& s = slots_[slot];
    if (s.state)
        envelope_.triggerVoice(s.state, 0.0);
    // A negative offset counts as 0, which starts the envelope at the first frame of the next
    // render.
    s.startDelay = std::max(offset, 0);
    s.active = true;
    // Stays false until the delay has run out, so getVoicePosition reports no position for a note
    // that is still waiting.
    s.started = false;
}

void CModEnvelope::addVoiceAsNewest(int32_t voice)
{
    // The voice is removed first so that adding it again makes it the newest.
    CBasicModule::removeActiveVoice(voice);
    // While the flag is set, removeActiveVoice of this class returns at once, so a removal caused
    // by the adding cannot free the slot that was just restarted.
    m_adding_voice = true;
    addActiveVoice(voice);
    m_adding_voice = false;
}

void CModEnvelope::noteOn(int32_t voice, int32_t offset)
{
    int32_t slot = voice;
    // The index is checked after shouldTrigger has had it, so slots_ is only reached with a valid
    // one.
    if (!shouldTrigger(slot) || !isSlot(slot))
        return;
    restartSlot(slot, offset);
    // renderSlot leaves the output alone during the start delay, so the slot gets its starting
    // level here instead of keeping the previous note's.
    m_output[slot] = envelope_.startLevel;
    // With a shared slot the list holds only the latest voice.
    if (isSelectionValid() && getNumActiveVoices() > 0)
        clearActiveVoices();
    addVoiceAsNewest(voice);
}

void CModEnvelope::noteOff(int32_t voice, int32_t offset)
{
    int32_t slot = voice;
    // The release is only scheduled: the envelope gets a countdown in frames, and the slot goes on
    // rendering until it has finished and is freed.
    if (shouldRelease(slot) && isSlot(slot) && slots_[slot].state)
        envelope_.setVoiceReleaseCountdown(slots_[slot].state, std::max(offset, 0));
}

void CModEnvelope::removeActiveVoice(int32_t voice)
{
    if (m_adding_voice || !isSlot(voice))
        return;
    int32_t slot = voice;
    const bool c = canFreeSlot(slot);
    // While the source is routed, a refusal by canFreeSlot keeps the slot in either playing style,
    // so a release can still be heard by the matrix. When it is not routed, only the shared style
    // honours the refusal.
    if (!c && m_source_routed)
        return;
    if (isSelectionValid() && !canFreeSlot(slot))
        return;
    freeSlot(slot);
}

bool CModEnvelope::holdsNoSlot()
{
    if (getNumActiveVoices() != 0)
        return false;
    // An empty voice list is not enough, since triggerOnLastNote starts slot 0 without entering it
    // in the list.
    return std::none_of(std::begin(slots_), std::end(slots_),
                        [](const PlaySlot& slot) { return slot.active || slot.started || slot.stamp != 0; });
}

bool CModEnvelope::canFinish()
{
    // Modes not listed below do not end by themselves, so renderSlot never frees their slots.
    if (!m_enabled)
        return false;
    switch (envelope_.mode) {
    case libFX::CNPointEnvelope::kModeOneShot:
    case libFX::CNPointEnvelope::kModeSustain:
    case libFX::CNPointEnvelope::kModeLoopRelease:
    case libFX::CNPointEnvelope::kModePingPongRelease:
    case libFX::CNPointEnvelope::kModeSustainReleaseJump: return true;
    default: return false;
    }
}

void CModEnvelope::triggerOnFirstNote(int32_t offset)
{
    if (!isSelectionValid())
        return;
    m_releasing_voice = -1;
    // Slot 0 serves as the shared slot. Both levels are preset so that readers see the start level
    // before the first tick.
    m_shared_slot = 0;
    restartSlot(0, offset);
    m_output[0] = envelope_.startLevel;
    m_raw[0] = envelope_.startLevel;
    addVoiceAsNewest(0);
}

void CModEnvelope::triggerOnLastNote(int32_t offset)
{
    // Unlike the first-note trigger, this one leaves the voice list alone; renderSharedSlot does
    // not need an entry there.
    if (getTriggerMode() != kModulationMode_LastNote)
        return;
    m_shared_slot = 0;
    restartSlot(0, offset);
    m_output[0] = envelope_.startLevel;
    m_raw[0] = envelope_.startLevel;
}

// ---- Parameters ---------------------------------------------------------------------------

float CModEnvelope::modulated(int32_t parameter, int32_t slot) const
{
    const float v = loadRelaxed(params_[parameter]);
    const float m = targets_[parameter].relative[slot];
    // The relative part moves the value toward 1 or toward 0: from 0.5, an amount of 0.5 gives
    // 0.75 and -0.5 gives 0.25. The additive part can push the result outside 0..1, so callers
    // clamp it.
    return (m > 0.0f ? v + m * (1.0f - v) : v + m * v) + targets_[parameter].additive[slot];
}

void CModEnvelope::onParameterChanged(int32_t index)
{
    // The clamp only protects this read; an index out of range still ends in the default case and
    // changes nothing.
    const float v = loadRelaxed(params_[std::clamp(index, 0, kNumParams - 1)]);
    switch (index) {
    case kEnabled: m_enabled = std::clamp(modulated(kEnabled, 0), 0.0f, 1.0f) > 0.5f; break;
    case kSync:
        m_sync = v >= 0.1f;
        // Skipped while loading, because loadState scales the times itself once both tempos are
        // known.
        if (m_sync && !m_loading)
            envelope_.scaleTimes(1.0f, 1.0f);
        break;
    case kSpeed: {
        // Speed belongs to the whole envelope, so only the matrix values of slot 0 count.
        float s = speedFromParameter(v, targets_[kSpeed].relative[0], targets_[kSpeed].additive[0]);
        m_speed = s;
        // Stepping rounds toward normal speed: 2.7 becomes 2, and 0.3 becomes 1/3 because 1/0.3 is
        // cut to 3. m_speed keeps the value before stepping.
        if (m_speed_steppy && s > 0.0f) {
            if (s < 1.0f) {
                const int32_t n = truncated(0.02 + 1.0 / double(s));
                s = n < 1 ? 1.0f : 1.0f / float(n);
            } else {
                s = float(truncated(0.02 + double(s)));
            }
        }
        envelope_.setSpeed(s);
        break;
    }
    case kOffset:
        for (int32_t i = 0; i < kNumSlots; ++i) {
            // Offset is taken per slot, so each voice can have its own. A result of 0.75 gives
            // offset 0.5, half offset 0.25 and scale 0.75.
            const float r = modulated(kOffset, i);
            const float x = -1.0f + 2.0f * (r == r ? std::clamp(r, 0.0f, 1.0f) : 0.0f);
            slots_[i].offset = x;
            slots_[i].halfOffset = x / 2.0f;
            slots_[i].scale = 1.0f - std::fabs(x / 2.0f);
        }
        break;
    case kMode: {
        const int32_t mode = modeOfValue(v);
        // Slots are stopped and levels cleared only on a real change, so applying the same mode
        // again leaves running voices alone.
        if (mode != getTriggerMode()) {
            for (int32_t s = 0; s < kNumSlots; ++s) {
                if (slots_[s].state)
                    envelope_.triggerVoice(slots_[s].state, 0.0);
                slots_[s].active = false;
            }
            std::fill(std::begin(m_output), std::end(m_output), 0.0f);
            std::fill(std::begin(m_raw), std::end(m_raw), 0.0f);
            clearActiveVoices();
        }
        setTriggerMode(mode);
        break;
    }
    default: break;
    }
}

void CModEnvelope::onTargetChanged(mod_target_t* target)
{
    if (target && target->userData) {
        // registerAtModMatrix handed over the address of the parameter's TargetValue as user data;
        // its owner and index lead back to the right module and parameter.
        const TargetValue* value = static_cast<const TargetValue*>(target->userData);
        if (value->owner)
            value->owner->onParameterChanged(value->index);
    }
}

float CModEnvelope::speedFromParameter(float value, float relative, float additive)
{
    const double v = value;
    const double m = relative;
    // o runs from -1 to 1 and t from -10 to -1 or from 1 to 10, where a negative t means a slower
    // speed. A value of 0.75 gives t = 5.5 and speed 5.5, 0.25 gives t = -5.5 and speed 1/5.5, and
    // 0.5 gives speed 1.
    const double o = 2.0 * (m > 0.0 ? v + m * (1.0 - v) : v + m * v) - 1.0;
    const double t = o >= 0.0 ? 9.0 * o + 1.0 : 9.0 * o - 1.0;
    const double u = additive == additive ? std::clamp(double(additive), -1.0, 1.0) : 0.0;
    // The additive amount counts in thousandths of the ten-unit range, so 0.1 adds 1.0 to t.
    const int32_t q = truncated(u > 0.0 ? 1000.0 * u + 0.02 : 1000.0 * u - 0.02);
    double h = t + 10.0 * q / 1000.0;
    // Nothing lies between -1 and 1 on this scale, because both ends mean normal speed. A shift
    // into the gap jumps over it: t = 1.5 with -0.1 gives 0.5, then -1.5, which is speed 1/1.5.
    if (t >= 0.0 && h < 1.0)
        h -= 2.0;
    else if (t < 0.0 && h > -1.0)
        h += 2.0;
    // Snaps values within about a thousandth of a whole number: 2.9995 gives k = 2999, then 3000,
    // and so exactly 3. This applies only to 2 up to 10.
    int32_t k = truncated(1000.0 * h + 0.02);
    if ((k + 1) % 1000 == 0)
        k += 1;
    else if ((k - 1) % 1000 == 0)
        k -= 1;
    if (k >= 2000 && k <= 10000 && k % 1000 == 0)
        h = k / 1000.0;
    h = h == h ? std::clamp(h, -10.0, 10.0) : 1.0;
    // After the jump h is never between -1 and 1, so the division cannot meet zero.
    return static_cast<float>(h >= 0.0 ? h : 1.0 / -h);
}

void CModEnvelope::formatSpeed(float speed, char* text) { formatModEnvelopeSpeed(speed, text); }

void CModEnvelope::getModEnvelopeOutputRange(float offset, float* lower, float* upper)
{
    // For offset 0.5 the half is 0.25 and the range is -0.5 to 1, the same limits that renderSlot
    // reaches with that offset.
    const float half = offset / 2.0f;
    if (lower)
        *lower = half - (1.0f - std::fabs(half));
    if (upper)
        *upper = 1.0f - std::fabs(half) + half;
}

void CModEnvelope::getVoicePosition(int32_t voice, int32_t* point, float* phase)
{
    // A slot that is invalid or has not started reports point -1 and phase -1.
    int32_t index = -1;
    float position = -1.0f;
    if (isSlot(voice) && slots_[voice].started && slots_[voice].state)
        envelope_.getVoicePosition(slots_[voice].state, &index, &position);
    if (point)
        *point = index;
    if (phase)
        *phase = position;
}

void CModEnvelope::setTempo(float bpm)
{
    if (!usableTempo(bpm))
        return;
    // The scaling needs both the new and the old tempo, so it must run before m_env_bpm is
    // replaced. Without sync only the tempo is noted.
    if (m_sync && !m_loading)
        envelope_.scaleTimes(bpm, m_env_bpm);
    m_env_bpm = bpm;
}

// ---- Matrix -------------------------------------------------------------------------------

void CModEnvelope::renderSourceBlock(int32_t frames, void* module)
{
    if (module)
        static_cast<CModEnvelope*>(module)->renderBlock(frames);
}

void CModEnvelope::sourceVoiceFinished(mod_source_t* source, int32_t voice)
{
    auto* self = source ? static_cast<CModEnvelope*>(source->callbackArgument) : nullptr;
    if (!self || !isSlot(voice))
        return;
    int32_t slot = voice;
    // A voice's own slot is freed without asking; the shared slot needs consent, because other
    // voices may still depend on it.
    if (self->isSelectionValid() && !self->canFreeSlot(slot))
        return;
    self->freeSlot(slot);
}

void CModEnvelope::sourceFirstUse(mod_source_t* source)
{
    // removeActiveVoice consults this flag before it drops a slot that is still needed.
    if (source && source->callbackArgument)
        static_cast<CModEnvelope*>(source->callbackArgument)->m_source_routed = true;
}

void CModEnvelope::sourceLastUse(mod_source_t* source)
{
    if (source && source->callbackArgument)
        static_cast<CModEnvelope*>(source->callbackArgument)->m_source_routed = false;
}

void CModEnvelope::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t i = getIndex();
    char name[mod_source_t::kNameCapacity];
    char display[mod_source_t::kNameCapacity];
    std::snprintf(name, sizeof name, "MOD_ENV_%i", i);
    std::snprintf(display, sizeof display, "MOD Envelope %i", i + 1);
    // The static callbacks cast this argument straight back to CModEnvelope. As the class has more
    // than one base, the pointer must be to the full object and not to one of its bases.
    if (mod_source_t* s = createModSource(this, name, display, m_output, self_, 0, i, renderSourceBlock)) {
        s->perVoice = 1;
        // The address is passed, not the number, so later changes of the newest voice are seen by
        // the matrix without registering again.
        s->voiceIndex = &m_newest_voice;
        s->voiceEndHook = sourceVoiceFinished;
        s->firstUseHook = sourceFirstUse;
        s->lastReleaseHook = sourceLastUse;
        handler->registerSource(s, "ModEnvelope");
    }

    char group[32];
    std::snprintf(group, sizeof group, "Mod Envelope %i", i + 1);
    registerAutomatableParamTargets(handler, group, descriptorTable(), kNumParams, [&](int32_t k) {
        // The matrix gets pointers into targets_, so those entries must stay at the same address
        // as long as they are registered.
        return ParamModTargetSpec{this, i + 1, nullptr, targets_[k].relative, targets_[k].additive,
                                  &targets_[k], k, onTargetChanged, k == kOffset, kModuleModEnvelope, i, k};
    });
}

// ---- State --------------------------------------------------------------------------------

void CModEnvelope::resetShape()
{
    envelope_.clearPoints();
    // The default shape falls from level 1 to 0 in 200 ms through a single point.
    envelope_.startLevel = 1.0f;
    libFX::NPoint point;
    point.timeMs = 200.0;
    point.level = 0.0f;
    point.curve = 0.0f;
    envelope_.insertPoint(-1, point);
    envelope_.setMode(libFX::CNPointEnvelope::kModeOneShot);
    // Options are kept per mode slot, so the mode has to be chosen before its option.
    envelope_.setModeOption(1);
    envelope_.setLoopStartPoint(0);
    envelope_.setLoopEndPoint(1);
    envelope_.looping = false;
    envelope_.updateAllPoints();
}

void CModEnvelope::resetToDefaults()
{
    const param_descriptor_t* table = descriptorTable();
    for (int32_t k = 0; k < kNumParams; ++k)
        params_[k] = table[k].toNormalized(table[k].initialValue);
    // The slots need their voice states before applyAll, since a change of mode triggers them.
    rebindSlots();
    for (int32_t k = 0; k < kNumParams; ++k) {
        // Assigning in place keeps the addresses known to the matrix. Owner and index are set
        // again because onTargetChanged depends on them.
        targets_[k] = TargetValue{};
        targets_[k].owner = this;
        targets_[k].index = k;
    }
    resetShape();
    m_loading = false;
    if (m_sync)
        envelope_.scaleTimes(1.0f, 1.0f);
    CBasicModule::resetToDefaults();
    applyAll();
}

void CModEnvelope::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    const int32_t i = getIndex();
    store->set_folder("mod.envelope%i", i);
    putStoredInt(store, "version", kStateVersion);
    putStoredInt(store, "num_params_per_env", kNumParams);
    putStoredInt(store, "triggering_module", getSelectedSource());
    putStoredInt(store, "speed_steppy", m_speed_steppy ? 1 : 0);
    CQuorvel* core = dispatcher_ ? dispatcher_->getCore() : nullptr;
    const char* preset = core ? core->getModEnvelopePresetName(i) : nullptr;
    putString(store, "preset", preset ? preset : "");
    store->set_folder("mod.envelope%i/parameters", i);
    putStoredFloats(store, "quick_load", params_, kNumParams);
    saveModuleParameters(store, params_, descriptorTable(), kNumParams, i, 0, -1);
    store->set_folder("mod.envelope%i/envelope", i);
    // The times are saved as they stand, so the tempo they belong to has to go with them.
    putStoredFloat(store, "env.bpm", m_env_bpm);
    saveNPointEnvelope(&envelope_, store, true);
}

void CModEnvelope::loadState(Core::CDataStore* store, int32_t index, int32_t flags)
{
    if (!store)
        return;
    // The index only chooses the stored folder; the preset name below is set for this module's own
    // index, so another envelope's state can be loaded into this one.
    if (index < 0)
        index = getIndex();
    const float tempo = currentTempo();
    store->set_folder("mod.envelope%i", index);
    if (store->folder_entry_count() == 0) {
        // The guard ends the recursion if the reset itself leads back to this method with an empty
        // folder.
        if (!resetting_) {
            resetting_ = true;
            resetToDefaults();
            resetting_ = false;
        }
        return;
    }
    int32_t version = 0;
    int32_t storedCount = 0;
    getStoredInt(store, "version", &version);
    getStoredInt(store, "num_params_per_env", &storedCount);
    // Read before the stored parameters overwrite the array, so that the keep flag can put them
    // back.
    const float keptSpeed = params_[kSpeed];
    const float keptMode = params_[kMode];
    const int32_t keptSelection = getSelectedSource();
    if (!(flags & kKeepSpeedFlag)) {
        int32_t steppy = 0;
        getStoredInt(store, "speed_steppy", &steppy);
        m_speed_steppy = steppy != 0;
    }
    int32_t selection = -1;
    getStoredInt(store, "triggering_module", &selection);
    std::string preset;
    store->get_string("preset", &preset);
    // Cuts the text at its first zero, which drops the terminator saved with it.
    preset = preset.c_str();
    if (CQuorvel* core = dispatcher_ ? dispatcher_->getCore() : nullptr)
        core->setModEnvelopePresetName(getIndex(), preset.empty() ? "Default" : preset.c_str());

    // With any other version the current parameters and shape stay in place, while the tempo, mode
    // and selection steps below still run.
    if (version == kStateVersion) {
        store->set_folder("mod.envelope%i/parameters", index);
        loadModuleParameters(params_, store, storedCount, descriptorTable(), kNumParams, index, 0, -1,
                             convertStoredMode, nullptr);
        store->set_folder("mod.envelope%i/envelope", index);
        if (!loadNPointEnvelope(&envelope_, store, true))
            resetShape();
        const float start = envelope_.startLevel;
        envelope_.startLevel = std::isfinite(start) ? std::clamp(start, 0.0f, 1.0f) : 1.0f;
        envelope_.updateAllPoints();
    }
    // A stored tempo that cannot scale the times counts as missing.
    float storedTempo = tempo;
    if (!getStoredFloat(store, "env.bpm", &storedTempo) || !usableTempo(storedTempo))
        storedTempo = tempo;
    m_env_bpm = storedTempo;
    // Applying the sync parameter must not scale yet, because the times still belong to the stored
    // tempo.
    m_loading = true;
    if (flags & kKeepSpeedFlag) {
        params_[kSpeed] = keptSpeed;
        params_[kMode] = keptMode;
        selection = keptSelection;
    }
    applyAll();
    const int32_t mode = getTriggerMode();
    // The modes in this range do not use a stored module selection, so it is cleared.
    if (mode >= kModulationMode_FirstNote && mode <= kModulationMode_DrumSequencer) {
        selectSource(-1);
    } else {
        selectSource(selection);
        clearActiveVoices();
    }
    m_loading = false;
    // Times stored at 100 and loaded at 120 are scaled with 120 as the new and 100 as the old
    // tempo. Only then does m_env_bpm take the current one.
    if (m_sync)
        envelope_.scaleTimes(tempo, m_env_bpm);
    m_env_bpm = tempo;
    // Done last, so no slot counts as playing until the next trigger.
    rebindSlots();
}

void CModEnvelope::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<CModEnvelope*>(other);
    // Copying from itself would clear the points before they are read.
    if (!source || source == this)
        return;
    const libFX::CNPointEnvelope& from = source->envelope_;
    envelope_.clearPoints();
    for (int32_t p = 0; p < from.numPoints; ++p)
        if (const libFX::NPoint* point = source->envelope_.getPoint(p))
            envelope_.insertPoint(-1, *point);
    const int32_t slot = from.modeSlot;
    // Only the option of the source's current mode is copied, with 0 used if its slot index is out
    // of range.
    const int32_t option = (slot >= 0 && slot < libFX::CNPointEnvelope::kNumModeSlots) ? from.modeOptions[slot] : 0;
    envelope_.setMode(from.mode);
    envelope_.setSpeed(from.speed);
    envelope_.setModeOption(option);
    envelope_.setLoopStartPoint(from.loopStart);
    envelope_.setLoopEndPoint(from.loopEnd);
    envelope_.startLevel = from.startLevel;
    envelope_.looping = from.looping;
    envelope_.updateAllPoints();
    for (int32_t k = 0; k < kNumParams; ++k) {
        params_[k] = source->params_[k];
        // Applies each value with this module's own matrix amounts and stepping flag, so the
        // resulting speed may differ from the source's.
        onParameterChanged(k);
    }
}
