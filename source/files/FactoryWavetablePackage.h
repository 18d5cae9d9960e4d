#pragma once

// The factory wavetables built into the module: every entry of the zip archive held by the main
// built-in resource "#wavetables/wt.package", read once while the module loads and kept until
// the process ends, so factory wavetables and their tune texts load without touching the disk.

#include <cstddef>
#include <cstdint>
#include <vector>

// One zip entry: the name as stored, then its inflated bytes right after the record.
struct factory_wavetable_entry_t {
    char name[128];
    int32_t size;

    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// The entries in the order of the zip listing; the list owns them.
const std::vector<factory_wavetable_entry_t*>& factoryWavetablePackage();

// Fills the list from the built-in resource; runs during static initialisation.
void loadFactoryWavetablePackage();
// Replaces the list with the entries of a zip archive held in memory; an unreadable archive
// leaves it empty.
void loadFactoryWavetablePackageFromZip(const void* zip, size_t size);

// The first entry whose whole name equals the file name with A-Z folded; null when none.
const factory_wavetable_entry_t* findFactoryWavetable(const char* fileName);
