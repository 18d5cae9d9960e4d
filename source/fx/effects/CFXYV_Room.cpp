/*
 * Runs a reverb engine as a room effect with two sizes, keeping its type, decay and modulation at
 * values set once in the constructor. Parameter changes arrive in applyParameter, which converts
 * them for the engine. The pre-delay is either plain milliseconds or, with sync on, a note length
 * at the current tempo, so a change of knob, sync switch or tempo ends in applyPreDelay.
 */
#include "source/fx/effects/CFXYV_Room.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/ParameterDisplayText.h"
#include "libFX/TempoSyncEntry.h"
#include "source/fx/CYVR_ReFx.h"
#include "source/fx/EffectSkeleton.h"

namespace {

const Ostra::EffectParameterRow kRows[CFXYV_Room::kNumParameters] = {
    {"RoomMix", "DIM/EXP Mix", "DIM/EXP Mix", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, 1, 0},
    {"RoomRoomType", "DIM/EXP Type", "DIM/EXP TYPE", 0.0f, 2.0f, 0.0f, 0.0f, true, 0.0f, 13, 1},
    {"Rev.PreDLy", "DIM/EXP PreDelay", "DIM/EXP PreDly", 0.0f, 1000.0f, 0.8f, 0.8f, true, 8.0f, 0, 2},
    {"RoomSyncPDLY", "DIM/EXP Sync", "DIM/EXP Sync", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 3},
    {"RoomDamp", "DIM/EXP Damp", "DIM/EXP Damp", 0.0f, 1.0f, 0.1f, 0.1f, true, 0.0f, 1, 4},
    {"RoomLowEQ", "DIM/EXP HPF", "DIM/EXP HPF", 5.0f, 10000.0f, 5.0f, 5.0f, true, 10.0f, 1, 5},
    {"RoomHighEQ", "DIM/EXP LPF", "DIM/EXP LPF", 200.0f, 22050.0f, 16000.0f, 16000.0f, true, 10.0f, 1, 6},
};

constexpr int32_t kNumNotes = 12;
const char* const kNoteNames[kNumNotes] = {"1/32",  "1/16",  "1/8",   "1/4",   "1/32D", "1/16D",
                                           "1/8D",  "1/4D",  "1/32T", "1/16T", "1/8T",  "1/4T"};
// Entry for entry these belong to kNoteNames. The display and the engine use the same index, so a
// mismatch would show one note and play another.
const uint32_t kDivisionCodes[kNumNotes] = {0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15};

constexpr int32_t kShortRoomStep = 2;
constexpr int32_t kLargeRoomStep = 41;

// The pre-delay's travel in ms mapped onto the note list; the curve spreads the short notes.
int32_t noteIndex(float ms)
{
    // 0 ms gives index 0, 100 ms gives 0.9 / 1.8 * 11 = 5.5 and so 5 ("1/16D"), and 1000 ms gives
    // 11, the last note. From 4000 ms on the result is 12, past the list, so callers must check or
    // cap it.
    const float x = std::max(0.0f, ms / 1000.0f);
    return int32_t(x * 9.0f / (8.0f * x + 1.0f) * 11.0f);
}

// userData is the sync parameter's property.
void formatPreDelay(Ostra::ParameterProperty* /*property*/, float value, char* out, bool withUnit, void* userData)
{
    auto* sync = static_cast<Ostra::ParameterProperty*>(userData);
    if (!sync) {
        std::snprintf(out, Ostra::kParameterTextCapacity, "Error");
        return;
    }
    if (sync->getValue() >= 0.5f) {
        const int32_t index = noteIndex(value);
        std::snprintf(out, Ostra::kParameterTextCapacity, "%s", index < kNumNotes ? kNoteNames[index] : "");
        return;
    }
    // Short times get a third decimal: 0.8 shows as 0.800ms, 25 as 25.00ms.
    std::snprintf(out, Ostra::kParameterTextCapacity, value < 1.0f ? "%0.3f%s" : "%.2f%s", double(value),
                  withUnit ? "ms" : "");
}

}  // namespace

CFXYV_Room::CFXYV_Room(ReverbEngineFactory factory) : YVReverbEffect(factory, kMix)
{
    if (adapter_) {
        // No row exposes these three, so applyParameter does not touch them again.
        adapter_->setParameter(CYVR_ReFx::kRoomType, 0.0f);
        adapter_->setParameter(CYVR_ReFx::kDecay, 0.01f);
        adapter_->setParameter(CYVR_ReFx::kModulation, 0.25f);
    }
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, properties_);
    preDelayProperty_ = properties_[kPreDelay];
    if (preDelayProperty_) {
        preDelayProperty_->valueToTextEx = formatPreDelay;
        // The formatter reads the sync state through this pointer to choose between milliseconds
        // and a note name.
        preDelayProperty_->userData = properties_[kSync];
    }
    loadInitialPreset();
}

CFXYV_Room::~CFXYV_Room() = default;

void CFXYV_Room::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;
    // The tempo is stored even with sync off, so switching sync on later starts from the current
    // one. Unsynced pre-delay does not depend on it and is not sent again.
    if (transport && transport->tempo != lastTempo_) {
        lastTempo_ = transport->tempo;
        if (sync_)
            applyPreDelay();
    }
    if (adapter_)
        adapter_->processReplace(inputs, outputs, frames);
}

// While bypassed the tail is not heard; otherwise it lasts as long as the reverb's does, so that
// the host keeps running the effect through the pre-delay and the diffusers.
bool CFXYV_Room::isTailActive() { return !bypass_ && adapter_ && adapter_->isTailRunning(); }

bool CFXYV_Room::matchesName(const char* name)
{
    return (name && std::strcmp(name, "RoomSim") == 0) || CInsertFX::matchesName(name);
}

void CFXYV_Room::applyPreDelay()
{
    if (!adapter_)
        return;
    float ms = preDelayMs_;
    if (sync_) {
        // preDelayMs_ keeps the knob's own value, so turning sync off brings the plain
        // milliseconds back.
        const int32_t index = std::min(noteIndex(preDelayMs_), kNumNotes - 1);
        ms = libFX::tempoSyncToMs(kDivisionCodes[index], lastTempo_);
    }
    adapter_->setParameter(CYVR_ReFx::kPreDelay, ms);
}

void CFXYV_Room::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    if (!adapter_)
        return;
    const float t = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kMix: {
        const float mix = EffectSkeleton::sendModeMix(isSendMode(), t);
        adapter_->setParameter(CYVR_ReFx::kDry, std::clamp(2.0f * (1.0f - mix), 0.0f, 1.0f));
        // The wet level reaches twice the dry one: a mix of 0.2 gives dry 1 and wet 0.8, 0.5 gives
        // dry 1 and wet 2, and 1 gives dry 0 and wet 2.
        adapter_->setParameter(CYVR_ReFx::kWet, 2.0f * std::clamp(2.0f * mix, 0.0f, 1.0f));
        break;
    }
    case kType: {
        const int32_t step = t > 0.5f ? kLargeRoomStep : kShortRoomStep;
        // The engine is reset on both sides of a size change, but a repeated type leaves it
        // running.
        if (step != sizeStep_) {
            adapter_->reset();
            adapter_->setParameter(CYVR_ReFx::kSize, float(step));
            adapter_->reset();
        }
        sizeStep_ = step;
        break;
    }
    case kPreDelay:
        preDelayMs_ = t;
        applyPreDelay();
        break;
    case kSync:
        // sync_ must be set before the notification, which brings the pre-delay back through
        // applyParameter to be worked out in the new mode.
        sync_ = t > 0.5f ? 1 : 0;
        if (preDelayProperty_)
            preDelayProperty_->notifyChange();
        break;
    case kDamping:
        // The square gives finer control at the low end: 0.1 gives 160, 0.5 gives 4000 and 1 gives
        // 16001.
        adapter_->setParameter(CYVR_ReFx::kDamping, 16001.0f * t * t);
        break;
    case kHighPass:
        // A high-pass removes what lies below its frequency, hence the engine's low cut; the
        // low-pass row drives the high cut in the same way.
        adapter_->setParameter(CYVR_ReFx::kLowCut, t);
        break;
    case kLowPass:
        adapter_->setParameter(CYVR_ReFx::kHighCut, t);
        break;
    default:
        break;
    }
}
