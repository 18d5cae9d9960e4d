// The arpeggiator's note services for its pattern, its modulation targets and sources, and the
// two callbacks the modulation matrix runs.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/parameters/ParamModTarget.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

// Pattern notes written a semitone off the chord's scale: the steps 0, 5, 7, 12, 17, 19.
constexpr uint32_t kScaleCorrectionSteps = 0xA10A1;
constexpr int32_t kArpModuleKind = 0;
constexpr int32_t kStepRateCode = 0x61737064;  // "aspd"
constexpr int32_t kStepRateTag = 1;

bool isCorrectionStep(int32_t x) { return x >= 0 && x < 32 && ((kScaleCorrectionSteps >> x) & 1u) != 0; }

// +1 under a major chord, -1 under a minor one, for a note c semitones (remainder 12, its sign
// kept) above the base.
int32_t scaleCorrection(int32_t c, int32_t scaleKind)
{
    if (scaleKind == 1 && isCorrectionStep(c + 9))
        return 1;
    if (scaleKind == 2 && isCorrectionStep(c + 8))
        return -1;
    return 0;
}

}  // namespace

// ---- Note services --------------------------------------------------------------------------

int32_t CPatternArpeggiator::computeNoteNumber(int32_t note, float* velocityOut)
{
    switch (fixedNote_) {
    case 0: {
        // After a restart the first note repeats the note order's current key.
        const bool advance = !firstNote_;
        firstNote_ = false;
        return modeState_.nextNote(velocityOut, advance) + note;
    }
    case kFixedChordScale: {
        firstNote_ = false;
        const int32_t correction = scaleCorrection(note % 12, chordScaleKind_);
        return modeState_.stepOctave() + correction + note + chordBaseKey_;
    }
    case kFixedChord:
        firstNote_ = false;
        return modeState_.stepOctave() + note + chordBaseKey_;
    default:
        firstNote_ = false;
        return modeState_.stepOctave() + note + fixedNote_;
    }
}

int32_t CPatternArpeggiator::nextOctaveOffset()
{
    firstNote_ = false;
    return modeState_.stepOctave();
}

int32_t CPatternArpeggiator::applyChordScale(int32_t key) const
{
    if (fixedNote_ != kFixedChordScale)
        return key;
    return key + scaleCorrection(key % 12, chordScaleKind_);
}

float CPatternArpeggiator::computeVelocity(float x, float y) const
{
    float v = y;
    switch (velocityMode_) {
    case 0:
        v = noteEngine_.getFirstKey().velocity;
        break;
    case 1:
        v = noteEngine_.getLastKey().velocity;
        break;
    case 3:
        v = noteEngine_.getLowestKey().velocity;
        break;
    default:
        break;
    }
    return x * ((v - 1.0f) * velocityAmount_ + 1.0f);
}

void CPatternArpeggiator::setNoteSources(float key, float velocity)
{
    keySource_ = key;
    velocitySource_ = velocity;
    alternateSource_ = alternateSource_ == 0.0f ? 1.0f : 0.0f;
}

void CPatternArpeggiator::resetKeySettings()
{
    ArpKeySetting& setting = keySettings();
    setting.lowestKey = 0;
    setting.highestKey = 128;
    setting.playMode = 0;
}

// ---- Names ----------------------------------------------------------------------------------

void CPatternArpeggiator::makeVeloParamName(char* buffer, int32_t capacity) const
{
    std::snprintf(buffer, size_t(capacity), "PARP_VELO_%d", index_ + 1);
}

void CPatternArpeggiator::makeKeyParamName(char* buffer, int32_t capacity) const
{
    std::snprintf(buffer, size_t(capacity), "PARP_key_%d", index_ + 1);
}

void CPatternArpeggiator::makeAlternateParamName(char* buffer, int32_t capacity) const
{
    std::snprintf(buffer, size_t(capacity), "PARP_alternate_%d", index_ + 1);
}

// ---- Modulation matrix ----------------------------------------------------------------------

void CPatternArpeggiator::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const int32_t number = index_ + 1;
    char group[32];
    std::snprintf(group, sizeof group, "Arpeggiator %i", number);

    const param_descriptor_t* table = arpParameterTable();
    for (int32_t i = 0; i < kNumArpParams; ++i) {
        const param_descriptor_t& d = table[i];
        if (!d.isAutomatable)
            continue;
        const ParamModTargetSpec spec{this,  number, nullptr, &modAmount_[i], &modOffset_[i], nullptr, d.auxCode,
                                      applyModulation, false, kArpModuleKind, index_, i};
        if (mod_target_t* target = createParamModTarget(d, spec)) {
            target->kindArgument = i;
            handler->registerTarget(target, group);
        }
    }

    char name[mod_target_t::kNameCapacity];
    char display[mod_target_t::kNameCapacity];
    std::snprintf(name, sizeof name, "MMX_ARP_%i_SPEED", number);
    std::snprintf(display, sizeof display, "ARP%i Speed Stepless", number);
    speedTarget_ = createModTarget(this, name, display, &speedModValue_, nullptr, kStepRateCode, kStepRateTag,
                                   applySpeedStepless);
    if (speedTarget_) {
        speedTarget_->offsets = &speedModValue_;
        speedTarget_->setModuleAddress(kArpModuleKind, index_, 0);
        handler->registerTarget(speedTarget_, group);
    }

    std::snprintf(name, sizeof name, "MMX_ARP_IPLAY %d", index_);
    std::snprintf(display, sizeof display, "ARP%d Play state", number);
    playStateTarget_ = createModTarget(this, name, display, &playStateMod_, nullptr, -1, 0, nullptr);
    if (playStateTarget_)
        handler->registerTarget(playStateTarget_, group);

    struct Source {
        void (CPatternArpeggiator::*makeName)(char*, int32_t) const;
        const char* displayFormat;
        float* value;
    } const sources[] = {{&CPatternArpeggiator::makeVeloParamName, "Arp Velo %i", &velocitySource_},
                         {&CPatternArpeggiator::makeKeyParamName, "Arp Key %i", &keySource_},
                         {&CPatternArpeggiator::makeAlternateParamName, "Arp Alternate %i", &alternateSource_}};
    int32_t order = 0;
    for (const Source& s : sources) {
        char sourceName[mod_source_t::kNameCapacity];
        char sourceDisplay[mod_source_t::kNameCapacity];
        (this->*s.makeName)(sourceName, int32_t(sizeof sourceName));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(sourceDisplay, sizeof sourceDisplay, s.displayFormat, number);
#pragma GCC diagnostic pop
        if (mod_source_t* source =
                createModSource(this, sourceName, sourceDisplay, s.value, nullptr, -1, 3 * index_ + order, nullptr))
            handler->registerSource(source, "Arpeggiator");
        ++order;
    }
}

void CPatternArpeggiator::applySpeedStepless(mod_target_t* target)
{
    if (!target || !target->values || !target->owner)
        return;
    auto* self = static_cast<CPatternArpeggiator*>(target->owner);
    float value = *target->values;
    // Not a number leaves the rate as written.
    value = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    self->clock_.setRateScale(1.0 / std::max(0.02, 1.0 - double(value)));
    // Each value is used once.
    *target->values = 0.0f;
}

void CPatternArpeggiator::applyModulation(mod_target_t* target)
{
    if (!target || !target->owner)
        return;
    auto* self = static_cast<CPatternArpeggiator*>(target->owner);
    const int32_t i = target->parameterId();
    if (i < 0 || i >= kNumArpParams)
        return;
    self->applyingModulation_ = true;
    if (self->modAmount_[i] == self->lastAmount_[i] && self->modOffset_[i] == self->lastOffset_[i]) {
        self->applyingModulation_ = false;
        return;
    }
    self->applyModulatedParameter(i);
    self->lastAmount_[i] = self->modAmount_[i];
    self->lastOffset_[i] = self->modOffset_[i];
    self->applyingModulation_ = false;
}
