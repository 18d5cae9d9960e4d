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

}  // namespace

CDrumKitModule::CDrumKitModule() : CBasicModule("DRUMKIT", kModuleDrumKit, 0) {}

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
