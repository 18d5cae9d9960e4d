#pragma once

// The game's pictures, fonts and sounds as the game view lends them: entries of the game's data
// store under "/" and their relative path, such as "/images/colormap.png". With an empty store,
// pictures and fonts come from the folder that the setting "ZapfieldAssetFolder" names (none
// by default) and sounds are missing. The store is filled once and only read afterwards, so the
// loads run on any thread without a lock.

#include <mutex>
#include <set>
#include <string>

#include "CORE/CDataStore.h"
#include "source/game/engine/CBitmap.h"
#include "source/game/engine/ZapfieldTypes.h"

struct GameSound;

class ZapfieldAssets {
public:
    // The setting naming the folder that pictures and fonts come from without game data.
    static constexpr const char* kAssetFolderSetting = "ZapfieldAssetFolder";

    // The expansions that may hold the game's data file "zf.dat", in the order they are tried.
    static constexpr int64_t kDataExpansionIds[3] = {971001241, 2177461858, 763165};

    ZapfieldAssets();
    ZapfieldAssets(const ZapfieldAssets&) = delete;
    ZapfieldAssets& operator=(const ZapfieldAssets&) = delete;

    // The index into kDataExpansionIds of the first installed expansion holding "/zf.dat", or -1.
    static int32_t findDataExpansion();
    // Fills the store from the first data expansion's "zf.dat"; it stays empty without one, or
    // when that file cannot be read or is no data store (the later expansions are not tried).
    void loadFromDataExpansion();
    // Replaces the store by the data in its plain, compressed or scrambled form; damaged data
    // leaves it empty (or with the entries read before the damage).
    void loadData(const void* data, uint32_t size);
    bool isEmpty() const { return store.entry_count() == 0; }

    // Never null: a missing or unreadable picture is an empty one.
    Zapfield::CBitmap* loadBitmap(const char* path);
    static void freeBitmap(Zapfield::CBitmap* bitmap);
    // Null when the font's data is missing.
    Zapfield::FontHandle loadFont(const char* path);
    static void freeFont(Zapfield::FontHandle font);
    // Null when the data is missing or not a readable WAV file.
    GameSound* loadSound(const char* path);
    // The caller silences the sound's voices first.
    static void freeSound(GameSound* sound);

    Core::CDataStore store;

private:
    // The stored bytes under "/" + path; false when there are none.
    bool find(const char* path, void** data, uint32_t* size);
    // A font names its face by this text, which must outlive it.
    const char* keptName(const char* path);
    static std::string assetFolder();

    std::mutex namesLock_;
    std::set<std::string> fontNames_;
};
