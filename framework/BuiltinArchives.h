#pragma once

// The resource archives built into the module, for Ostra::ResourceStore::openArchive.

#include <cstdint>

namespace Ostra {

enum class BuiltinArchive {
    kMain,     // editor fonts, skins, effect images, init files, tooltips, shaper tables, updates
    kNoiseA,   // vinyl crackle and scratch samples
    kNoiseB,   // vinyl crackle, mains hum and rumble samples
    kFonts,    // the framework's default fonts
    kContent,  // images of the content-manager and account pages
};

struct BuiltinArchiveData {
    const uint8_t* data;
    int64_t size;
};

// The archive's bytes, valid as long as the module is loaded.
BuiltinArchiveData getBuiltinArchive(BuiltinArchive archive);

}  // namespace Ostra
