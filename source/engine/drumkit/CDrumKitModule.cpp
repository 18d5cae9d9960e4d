#include "source/engine/drumkit/CDrumKitModule.h"

#include "source/engine/modules/ModuleType.h"

namespace {

struct SlotNames {
    const char* name;
    const char* shortName;
    const char* displayName;
};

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

const SlotNames& namesOf(int32_t slot) { return kSlotNames[(slot >= 0 && slot <= 12) ? slot : 12]; }

// The first %s takes the text; the format is never handed to printf.
std::string fill(std::string format, const char* text)
{
    const size_t at = format.find("%s");
    if (at != std::string::npos)
        format.replace(at, 2, text);
    return format;
}

// clang-format off
const ParamDescriptorRow kRows[CDrumKitModule::kNumSlotParams] = {
    {"DRUM_%s_transpose", "DRM %s Pitch", "DRM-%s.Pitch.", "Drum Kit Slot %s Pitch",
     -12, 12, 0, 0, 0, 0, true, nullptr, nullptr, 0, 4, 1, nullptr, nullptr},
    {"DRUM_%s_volume", "DRM %s Volume", "DRM-%s.vol.", "Drum Kit Slot %s Volume",
     0, 1, 1, 1, 6, 1, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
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
     0, 1, 0, 0, 0, 7, true, nullptr, nullptr, 0, 8, 7, nullptr, nullptr},
    {"DRUM_%s_end", "DRM %s Smp End", "DRM-%s.end.", "Drum Kit Slot %s Sample End",
     0, 1, 1, 1, 0, 8, true, nullptr, nullptr, 0, 9, 8, nullptr, nullptr},
    {"DRUM_%s_gain", "DRM %s Gain", "DRM-%s.gain.", "Drum Kit Slot %s Gain",
     -24, 24, 0, 0, 9, 9, true, nullptr, nullptr, 0, 2, 9, nullptr, nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* CDrumKitModule::descriptorTable()
{
    static const ParamDescriptorTable<CDrumKitModule::kNumSlotParams> descriptors(kRows);
    return descriptors.rows;
}

CDrumKitModule::CDrumKitModule()
    : CBasicModule("DRUMKIT", kModuleDrumKit, 0), player_(std::make_unique<libFX::CMultiSlotSamplePlayer>(kNumSlots))
{
}

const char* CDrumKitModule::getDrumSlotName(int32_t slot) { return slot >= 0 && slot < kNumSlots ? namesOf(slot).name : ""; }

const char* CDrumKitModule::getDrumSlotShortName(int32_t slot) { return namesOf(slot).shortName; }

const char* CDrumKitModule::getDrumSlotDisplayName(int32_t slot) { return namesOf(slot).displayName; }

void CDrumKitModule::makeModName(std::string& idFormat, std::string& nameFormat, std::string& group, int32_t slot)
{
    const SlotNames& names = namesOf(slot);
    idFormat = fill(idFormat, names.displayName);
    nameFormat = fill(nameFormat, names.shortName);
    group = std::string("Drums|") + names.displayName;
}
