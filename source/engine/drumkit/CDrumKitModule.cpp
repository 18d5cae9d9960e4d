/*
 * Plays the drum kit: it maps keys to sample slots, owns or borrows each slot's sample, and feeds
 * the slot parameters to the sample player it derives from. Loading, copying, swapping and
 * clearing change a slot's record and then hand its buffers to the player through attachSlot,
 * under the core's processing lock. Parameter changes and modulation meet in computeParameter,
 * whose result goes to the player or, for negative delays, to the sequencer. A voice stores its
 * slot and player voice when triggered, and rendering, releasing and the finished check rely on
 * both.
 */
#include "source/engine/drumkit/CDrumKitModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CORE/VectorOps.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/files/CMultiSample.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

// The three spellings of one slot: name is what getDrumSlotName returns, shortName goes into
// modulation target names, displayName into their ids and groups.
struct SlotNames {
    const char* name;
    const char* shortName;
    const char* displayName;
};

// The last entry stands for the group that addresses all slots at once. The order is the slot
// order, so moving an entry changes which key and which parameters its name belongs to.
const SlotNames kSlotNames[13] = {
    {"Bassdrum", "BD", "Bassdrum"},
    {"Rimshot", "RIM", "Rimshot"},
    {"Snare 1", "SN1", "Snare 1"},
    {"Clap", "CLP", "Claps"},
    {"Snare 2", "SN2", "Snare 2"},
    {"Percussion 1", "PRC1", "Perc 1"},
    {"Closed Hihat 1", "CLHH1", "Closed HH 1"},
    {"Percussion 2", "PRC2", "Perc 2"},
    {"Closed Hihat 2", "CLHH2", "Closed HH 2"},
    {"Ride", "Ride", "Ride"},
    {"Open Hihat", "OPHH", "Open HH"},
    {"Crash", "CRSH", "Crash"},
    {"", "ALL", "ALL"},
};

// An index outside 0..12 falls back to the ALL entry, so the lookup never leaves the table.
const SlotNames& namesOf(int32_t slot) { return kSlotNames[(slot >= 0 && slot <= 12) ? slot : 12]; }

// The first %s takes the text; the format is never handed to printf.
std::string fill(std::string format, const char* text)
{
    const size_t at = format.find("%s");
    // A format without a placeholder comes back unchanged.
    if (at != std::string::npos)
        format.replace(at, 2, text);
    return format;
}

// clang-format off
const ParamDescriptorRow kRows[CDrumKitModule::kNumSlotParams] = {
    {"DRUM_%s_transpose", "DRM %s Pitch", "DRM-%s.Pitch.", "Drum Kit Slot %s Pitch",
     -12, 12, 0, 0, 0, 0, true, formatDrumPitch, nullptr, 0, 4, 1, nullptr, nullptr},
    {"DRUM_%s_volume", "DRM %s Volume", "DRM-%s.vol.", "Drum Kit Slot %s Volume",
     0, 1, 1, 1, 6, 1, true, formatDrumVolume, nullptr, 0, 0, 0, nullptr, nullptr},
    {"DRUM_%s_pan", "DRM %s Pan", "DRM-%s.pan", "Drum Kit Slot %s Pan",
     -1, 1, 0, 0, 4, 2, true, nullptr, nullptr, 0, 3, 3, nullptr, nullptr},
    {"DRUM_%s_spike", "DRM %s Spike", "DRM-%s.spike.", "Drum Kit Slot %s Spike",
     0, 1, 0, 0, 6, 3, true, nullptr, nullptr, 0, 1, 2, nullptr, nullptr},
    {"DRUM_%s_delay", "DRM %s Delay", "DRM-%s.delay.", "Drum Kit Slot %s Delay",
     -1000, 1000, 0, 0, 7, 4, true, nullptr, nullptr, 0, 5, 4, nullptr, nullptr},
    {"DRUM_%s_lpf", "DRM %s LP Filter", "DRM-%s.lpf.", "Drum Kit Slot %s LPF",
     0, 1, 1, 1, 6, 5, true, nullptr, nullptr, 0, 6, 5, nullptr, nullptr},
    {"DRUM_%s_hpf", "DRM %s HP Filter", "DRM-%s.hpf.", "Drum Kit Slot %s HPF",
     0, 1, 0, 0, 6, 6, true, nullptr, nullptr, 0, 7, 6, nullptr, nullptr},
    {"DRUM_%s_start", "DRM %s Smp Start", "DRM-%s.start.", "Drum Kit Slot %s Sample Start",
     0, 1, 0, 0, 0, 7, true, formatDrumSamplePosition, parseDrumSamplePosition, 0, 8, 7, nullptr, nullptr},
    {"DRUM_%s_end", "DRM %s Smp End", "DRM-%s.end.", "Drum Kit Slot %s Sample End",
     0, 1, 1, 1, 0, 8, true, formatDrumSamplePosition, parseDrumSamplePosition, 0, 9, 8, nullptr, nullptr},
    {"DRUM_%s_gain", "DRM %s Gain", "DRM-%s.gain.", "Drum Kit Slot %s Gain",
     -24, 24, 0, 0, 9, 9, true, nullptr, nullptr, 0, 2, 9, nullptr, nullptr},
};
// clang-format on

}  // namespace

// The rows are built once, at the first call, and shared by callers from then on. Their order
// fixes the parameter numbers used throughout this file: 0 pitch, 1 volume, 2 pan, 3 spike, 4
// delay, 5 and 6 the filters, 7 and 8 sample start and end, 9 gain.
const param_descriptor_t* CDrumKitModule::descriptorTable()
{
    static const ParamDescriptorTable<CDrumKitModule::kNumSlotParams> descriptors(kRows);
    return descriptors.rows;
}

CDrumKitModule::CDrumKitModule(CQuorvel* core)
    : CBasicModule("DRUM", kModuleDrumKit, 0), libFX::CMultiSlotSamplePlayer(kNumSlots), core_(core)
{
    setActive(true);
}

// Gives back pool references as well as freeing owned buffers, so the core and its sample pool
// must still exist here if the module was given a core.
CDrumKitModule::~CDrumKitModule()
{
    for (int32_t slot = 0; slot < kNumSlots; ++slot)
        emptySlot(slot);
}


// Tells the player what the slot's record now holds. Unless both channels and a positive length
// are present, the slot is set empty in the player. The callers here hold the processing lock and
// call this after changing the record.
void CDrumKitModule::attachSlot(int32_t slot)
{
    const DrumKitSlot& record = slots_[slot];
    if (record.left && record.right && record.length > 0) {
        float* pair[2] = {record.left, record.right};
        setSlotSampleData(slot, pair, record.length, static_cast<int32_t>(record.sampleRate), false);
    } else {
        setSlotSampleData(slot, nullptr, 0, 0, false);
    }
}

// Expects a slot in range; the public methods check it first.
void CDrumKitModule::emptySlot(int32_t slot)
{
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    // The player is told to drop the sample before the buffers are released below; the other order
    // would leave it pointing at freed memory.
    setSlotSampleData(slot, nullptr, 0, 0, false);
    DrumKitSlot& record = slots_[slot];
    // A pooled record only borrows its buffers from the sample pool and returns its reference, by
    // entry if it has one, otherwise by name. A record that is not pooled owns them, so they must
    // come from new[].
    if (record.pooled) {
        if (core_ && record.poolEntry)
            core_->getSamplePool()->releaseSampleEntry(record.poolEntry, "DRUMKIT");
        else if (core_)
            core_->getSamplePool()->releaseSampleByName(record.location.c_str(), "DRUMKIT");
    } else {
        delete[] record.left;
        delete[] record.right;
    }
    record = DrumKitSlot{};
    hasSample_[slot] = false;
}

void CDrumKitModule::clearSlot(int32_t slot)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    // emptySlot takes the same lock again, so the processing lock has to allow nested locking by
    // one thread.
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    emptySlot(slot);
}

void CDrumKitModule::loadDroppedFile(int32_t slot, const char* path)
{
    if (slot < 0 || slot >= kNumSlots || !path || !core_)
        return;
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    emptySlot(slot);
    SamplePoolEntry* entry = core_->getSamplePool()->loadSample(path, "DRUMKIT", true, -1, -1);
    if (!entry)
        return;
    // The entry is recorded before the zone is looked up. If there is no zone, the slot stays
    // silent with length 0, but the next emptySlot still returns the pool reference.
    DrumKitSlot& record = slots_[slot];
    record.location = path;
    record.userSample = true;
    record.pooled = true;
    record.poolEntry = entry;
    sample_zone_t* zone = entry->sample ? entry->sample->getZone(60, 1.0f, 0.0f) : nullptr;
    if (!zone)
        return;
    // The buffers belong to the pool's sample; pooled is set above so that emptySlot does not
    // delete them.
    record.left = zone->left;
    record.right = zone->right;
    record.length = static_cast<int32_t>(zone->numFrames);
    record.sampleRate = zone->sampleRate;
    attachSlot(slot);
}

void CDrumKitModule::swapSlots(int32_t a, int32_t b)
{
    if (a < 0 || a >= kNumSlots || b < 0 || b >= kNumSlots)
        return;
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    // Exchanges whole records, so ownership of the buffers or the pool reference moves with them
    // and no audio is copied. The player still has the old assignment until both slots are
    // attached again.
    std::swap(slots_[a], slots_[b]);
    slots_[a].userSample = true;
    slots_[b].userSample = true;
    attachSlot(a);
    attachSlot(b);
}

// Makes a deep copy, even of a pooled sample, so that the target owns its buffers and the source
// can later be emptied or replaced without affecting it.
void CDrumKitModule::copySlot(int32_t source, int32_t target)
{
    // Onto itself: emptying the target first would lose the very sample to copy.
    if (source < 0 || source >= kNumSlots || target < 0 || target >= kNumSlots || source == target)
        return;
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    emptySlot(target);
    const DrumKitSlot& from = slots_[source];
    DrumKitSlot& to = slots_[target];
    to.location = from.location;
    to.length = from.length;
    to.sampleRate = from.sampleRate;
    if (from.left && from.right && from.length > 0) {
        const size_t frames = size_t(from.length);
        // The parentheses zero the buffer, so the ten frames past the sample stay silent. length
        // does not include them.
        to.left = new float[frames + 10]();
        to.right = new float[frames + 10]();
        std::copy(from.left, from.left + frames, to.left);
        std::copy(from.right, from.right + frames, to.right);
    } else {
        // The length copied above may be positive although a channel is missing; slotHasSample
        // looks at the length alone, so it must go back to 0.
        to.length = 0;
    }
    to.userSample = true;
    to.pooled = false;
    attachSlot(target);
}

// The player numbers its parameters differently from the descriptor table: pitch and volume trade
// places (0 and 1), as do pan and spike (2 and 3), and the rest match. The index is not checked
// here; applyModulatedParameter does that before calling.
int32_t CDrumKitModule::playerKindOf(int32_t param)
{
    static const int32_t kKinds[kNumSlotParams] = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9};
    return kKinds[param];
}

// Only stores the amounts. They reach the player when applyModulatedParameter next runs for that
// parameter.
void CDrumKitModule::setModulation(int32_t group, int32_t param, float scaled, float added)
{
    if (param < 0 || param >= kNumSlotParams)
        return;
    // The matrix writes the same cells on the audio thread.
    if (group == kAllGroup) {
        storeRelaxed(allScaledMod_[param], scaled);
        storeRelaxed(allAddedMod_[param], added);
    } else if (group >= 0 && group < kNumSlots) {
        storeRelaxed(scaledMod_[group][param], scaled);
        storeRelaxed(addedMod_[group][param], added);
    }
}

// Combines the stored normalized value with the slot's own modulation and that of the ALL group,
// then maps the result to the parameter's range. Values are laid out slot by slot, so with ten
// parameters slot 2, parameter 3 is cell 23.
float CDrumKitModule::computeParameter(int32_t slot, int32_t param) const
{
    const float n = paramValues_ ? loadRelaxed(paramValues_[slot * kNumSlotParams + param]) : 0.0f;
    // The two amounts are added before the limit, so 0.8 from the slot and 0.8 from the ALL group
    // act as 1.
    const float r =
        std::clamp(loadRelaxed(scaledMod_[slot][param]) + loadRelaxed(allScaledMod_[param]), -1.0f, 1.0f);
    const float a =
        std::clamp(loadRelaxed(addedMod_[slot][param]) + loadRelaxed(allAddedMod_[param]), -1.0f, 1.0f);
    // Scaled modulation moves the value by a share of the room left: upwards towards 1, downwards
    // towards 0. From 0.5, an amount of 0.5 gives 0.75 and -0.5 gives 0.25. The added part shifts
    // the result directly, which is why the clamp below is needed.
    float m = r > 0.0f ? a + n + r * (1.0f - n) : a + n + r * n;
    m = std::clamp(m, 0.0f, 1.0f);
    const param_descriptor_t& row = descriptorTable()[param];
    float v = row.minValue + m * (row.maxValue - row.minValue);
    // Gain is held in decibels but the player gets a factor: 0 dB becomes 1 and 20 dB becomes 10.
    if (param == 9)
        v = std::pow(10.0f, 0.05f * v);
    return v;
}

void CDrumKitModule::applyModulatedParameter(int32_t slot, int32_t param)
{
    if (!paramValues_ || slot < 0 || slot >= kNumSlots || param < 0 || param >= kNumSlotParams)
        return;
    // Host and editor changes arrive on their own threads; the slot settings are the voices'.
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    float v = computeParameter(slot, param);
    // A voice cannot start before its own trigger, so a negative delay goes to the sequencer and a
    // positive one to the player. Both are written each time: -200 sends -200 and 0, 200 sends 0
    // and 200, so no old value survives a change of sign.
    if (param == 4) {
        if (sequencer_)
            sequencer_->setSlotNegativeDelay(slot, std::min(v, 0.0f));
        v = std::max(v, 0.0f);
    }
    setSlotParameter(slot, playerKindOf(param), v);
}

void CDrumKitModule::applyAllParameters()
{
    for (int32_t slot = 0; slot < kNumSlots; ++slot)
        for (int32_t param = 0; param < kNumSlotParams; ++param)
            applyModulatedParameter(slot, param);
}

// Registers one target per parameter for each slot and one more set for the ALL group. The targets
// point straight at this module's modulation cells, so the module must outlive their use by the
// matrix.
void CDrumKitModule::registerAtModMatrix(CModHandler* handler)
{
    if (!handler)
        return;
    const param_descriptor_t* table = descriptorTable();
    for (int32_t g = 0; g <= kAllGroup; ++g) {
        for (int32_t p = 0; p < kNumSlotParams; ++p) {
            std::string id = table[p].idFormat;
            std::string name = table[p].nameFormat;
            std::string group;
            makeModName(id, name, group, g);
            const std::string targetName = "DK_MMX_" + id;
            float* value = g == kAllGroup ? &allScaledMod_[p] : &scaledMod_[g][p];
            float* offset = g == kAllGroup ? &allAddedMod_[p] : &addedMod_[g][p];
            // Group and parameter are packed into one number that onModTargetChanged takes apart
            // again: with ten parameters, group 3 and parameter 4 give 34.
            mod_target_t* target = createModTarget(this, targetName.c_str(), name.c_str(), value, this,
                                                   g * kNumSlotParams + p, table[p].auxCode, onModTargetChanged);
            if (!target)
                continue;
            target->offsets = offset;
            target->perVoice = 0;
            target->setModuleAddress(kParamKindDrumKit, g, p);
            handler->registerTarget(target, group.c_str());
        }
    }
}

void CDrumKitModule::onModTargetChanged(mod_target_t* target)
{
    auto* kit = target ? static_cast<CDrumKitModule*>(target->userData) : nullptr;
    if (!kit)
        return;
    // Reverses the packing done in registerAtModMatrix: 34 / 10 is group 3 and 34 % 10 is
    // parameter 4. Both places must use the same factor.
    const int32_t group = target->kindArgument / kNumSlotParams;
    const int32_t param = target->kindArgument % kNumSlotParams;
    if (group == kAllGroup) {
        // The ALL cells enter the sum of each slot, so a change there has to be applied slot by
        // slot.
        for (int32_t slot = 0; slot < kNumSlots; ++slot)
            kit->applyModulatedParameter(slot, param);
    } else {
        kit->applyModulatedParameter(group, param);
    }
}

// Empties the unlocked slots, then sets the parameters to their defaults. These are applied once
// more afterwards so that the player also gets the values of slots whose parameter object was not
// found. The editor is refreshed last, when the values are final.
void CDrumKitModule::resetToDefaults()
{
    emptyUnlockedSlots();
    if (core_)
        for (int32_t slot = 0; slot < kNumSlots; ++slot)
            for (int32_t param = 0; param < kNumSlotParams; ++param)
                if (CQuorvelParam* parameter = core_->getModuleParam(kParamKindDrumKit, slot, param))
                    parameter->setNormalized(parameter->getDefaultNormalized(), 4);
    applyAllParameters();
    if (IEditorServices* editor = core_ ? core_->getEditorServices() : nullptr)
        editor->updateAllParameters();
}

bool CDrumKitModule::slotHasSample(int32_t note) const
{
    // The remainder of a negative note would be negative and index in front of the array.
    if (note < 0)
        return false;
    return slots_[note % kNumSlots].length > 0;
}

int32_t CDrumKitModule::triggerVoice(voice_t* voice, float gain, float panOffset, float pitchOffset,
                                     float gateFactor, int32_t startFrame)
{
    // The same mapping as in slotHasSample: with twelve slots, keys 36 and 48 both play slot 0 and
    // key 38 plays slot 2. The key must not be negative, as it is not checked here.
    const int32_t slot = voice->key % kNumSlots;
    voice->drumSlot = slot;
    voice->playerVoice = startVoice(slot, gain, panOffset, pitchOffset, gateFactor, startFrame);
    return voice->playerVoice;
}

void CDrumKitModule::renderVoice(voice_t* voice, float* const buffers[2], int32_t frames)
{
    CMultiSlotSamplePlayer::renderVoice(voice->playerVoice, buffers, frames);
    // Checked after rendering, so a voice sounds even when no meters are attached.
    if (!slotMeters_ || frames <= 0 || voice->drumSlot < 0 || voice->drumSlot >= kNumSlots)
        return;
    float peak = 0.0f;
    Core::vec_max_abs(buffers[0], frames, &peak);
    // Each slot has two meter cells, left then right. Peaks are added, so several voices of one
    // slot add up; the cells are not cleared here.
    slotMeters_[2 * voice->drumSlot] += peak;
    peak = 0.0f;
    Core::vec_max_abs(buffers[1], frames, &peak);
    slotMeters_[2 * voice->drumSlot + 1] += peak;
}

bool CDrumKitModule::isVoiceFinished(voice_t* voice) const
{
    return CMultiSlotSamplePlayer::isVoiceFinished(voice->playerVoice);
}

void CDrumKitModule::releaseVoice(voice_t* voice, int32_t frame)
{
    releaseVoiceAt(voice->playerVoice, voice->drumSlot, frame);
}

// Takes over the record along with its buffers or pool reference, so the caller must not free them
// afterwards. The record must not be the slot's own, since that one is emptied before the copy.
void CDrumKitModule::setSlotSample(int32_t slot, const DrumKitSlot& record)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    emptySlot(slot);
    slots_[slot] = record;
    attachSlot(slot);
    hasSample_[slot] = record.left && record.right && record.length > 0;
}

int32_t CDrumKitModule::getSlotLength(int32_t slot) const
{
    return slot >= 0 && slot < kNumSlots ? slots_[slot].length : 0;
}

namespace {

// Null when the parameter, its core or the kit is absent; slotLengthOf turns that into a length of
// 0, so the text functions below need no checks of their own.
CDrumKitModule* kitOf(CQuorvelParam* parameter)
{
    CQuorvel* core = parameter ? parameter->getCore() : nullptr;
    return core ? core->getDrumKitModule() : nullptr;
}

int32_t slotLengthOf(CQuorvelParam* parameter)
{
    CDrumKitModule* kit = kitOf(parameter);
    return kit ? kit->getSlotLength(parameter->getDrumSlot()) : 0;
}

}  // namespace

void formatDrumPitch(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    // Moved one unit away from zero first, so 0.29 shows 29 cents rather than 28.
    int32_t w = static_cast<int32_t>(value * 1000000.0f);
    // Negative values move down instead of up, so the step leads away from zero on both sides. The
    // casts below cut towards zero, and both parts carry the sign: -3.5 shows as "-3 : -50 cnt".
    w = w >= 0 ? w + 1 : w - 1;
    const float c = static_cast<float>(w) / 1000000.0f;
    const int32_t whole = static_cast<int32_t>(c);
    const int32_t cents = static_cast<int32_t>((c - static_cast<float>(whole)) * 100.0f);
    std::snprintf(buffer, kParamTextCapacity, "%i : %i cnt", whole, cents);
}

void formatDrumVolume(char* buffer, CQuorvelParam* /*parameter*/, float value, int32_t /*flags*/)
{
    // Zero has no finite logarithm and gets its own text. A factor of 0.5 shows as "-6.02 dB".
    if (value > 0.0f)
        std::snprintf(buffer, kParamTextCapacity, "%.2f dB", 20.0 * std::log10(double(value)));
    else
        std::snprintf(buffer, kParamTextCapacity, "-oo dB");
}

void formatDrumSamplePosition(char* buffer, CQuorvelParam* parameter, float value, int32_t /*flags*/)
{
    const int32_t length = slotLengthOf(parameter);
    // The value is a fraction of the sample: 0.25 of 48000 frames shows as 12000. An empty slot
    // shows 0.
    std::snprintf(buffer, kParamTextCapacity, "%i", static_cast<int32_t>(value * static_cast<float>(length)));
}

// The inverse of formatDrumSamplePosition: "12000" in a slot of 48000 frames gives 0.25. Text that
// does not start with a number counts as frame 0.
float parseDrumSamplePosition(const char* text, CQuorvelParam* parameter, const param_descriptor_t* /*descriptor*/)
{
    const int32_t length = slotLengthOf(parameter);
    // An empty slot has length 0, which must not reach the division below.
    if (length <= 0 || !text)
        return 0.0f;
    return static_cast<float>(std::atoi(text)) / static_cast<float>(length);
}

// Unlike the short and display names, which fall back to ALL, this one gives an empty text for an
// index that is not a slot.
const char* CDrumKitModule::getDrumSlotName(int32_t slot) { return slot >= 0 && slot < kNumSlots ? namesOf(slot).name : ""; }

const char* CDrumKitModule::getDrumSlotShortName(int32_t slot) { return namesOf(slot).shortName; }

const char* CDrumKitModule::getDrumSlotDisplayName(int32_t slot) { return namesOf(slot).displayName; }

// Fills the id and name formats in place and builds the group text. For slot 0, "DRUM_%s_pan"
// becomes "DRUM_Bassdrum_pan", "DRM %s Pan" becomes "DRM BD Pan" and the group is
// "Drums|Bassdrum". The id is built from the display name, so editing a display name also changes
// the ids of that slot's modulation targets.
void CDrumKitModule::makeModName(std::string& idFormat, std::string& nameFormat, std::string& group, int32_t slot)
{
    const SlotNames& names = namesOf(slot);
    idFormat = fill(idFormat, names.displayName);
    nameFormat = fill(nameFormat, names.shortName);
    group = std::string("Drums|") + names.displayName;
}
