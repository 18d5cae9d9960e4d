/*
 * Finds the game's packed assets and turns them into the bitmaps, fonts and sounds the host lends
 * out. loadFromDataExpansion fills the store once, before the game starts; each load then looks
 * its path up there. While the store is empty, bitmaps and fonts come from a configured folder
 * instead, and sounds are not loaded. What a load returns belongs to the caller until the matching
 * free call.
 */
#include "source/game/host/ZapfieldAssets.h"

#include <algorithm>
#include <iterator>

#include "CORE/CFileDataStream.h"
#include "CORE/CMemoryDataStream.h"
#include "CORE/FileSystem.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_PNGStreams.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/files/CSampleChannels.h"
#include "source/files/CWavFile.h"
#include "source/game/host/CZapfieldBitmap.h"
#include "source/game/host/GameSound.h"
#include "source/presets/CConfigStore.h"

namespace {

constexpr double kEngineRate = 44100.0;
// The game's fonts are drawn like the framework's own (rendering kind 0).
constexpr int32_t kGameFontKind = 0;

}  // namespace

ZapfieldAssets::ZapfieldAssets()
{
    CConfigStore::registerSetting(kAssetFolderSetting, "", "", 0, nullptr);
}

// The order of kDataExpansionIds sets the priority: the first expansion found that also contains
// the data file wins. The result is an index into that table, not an id.
int32_t ZapfieldAssets::findDataExpansion()
{
    CExpansionManager& manager = CExpansionManager::getInstance();
    for (int32_t index = 0; index < int32_t(std::size(kDataExpansionIds)); ++index) {
        CExpansion* expansion = manager.findExpansionById(kDataExpansionIds[index]);
        if (expansion && expansion->containsFile("/zf.dat"))
            return index;
    }
    return -1;
}

void ZapfieldAssets::loadFromDataExpansion()
{
    // Without an expansion the store stays as it was, and the loaders turn to the asset folder.
    const int32_t index = findDataExpansion();
    if (index < 0)
        return;
    const std::string reference = "#ID#" + std::to_string(kDataExpansionIds[index]) + "/zf.dat";
    ExpansionFile* file = CExpansionManager::getInstance().resolveContentReference(reference.c_str(), false);
    if (!file)
        return;
    uint32_t size = 0;
    void* data = file->readData(&size);
    if (data && size > 0)
        loadData(data, size);
    // Reached for an empty read as well, so the buffer and the file object are released on both
    // paths.
    ExpansionFile::freeData(data);
    delete file;
}

void ZapfieldAssets::loadData(const void* data, uint32_t size)
{
    store.set_compress(true);
    store.set_scramble(true);
    store.load_from_memory(data, size);
    // Lookups are then plain hash reads, which change nothing in the store.
    store.set_folder(nullptr);
}

std::string ZapfieldAssets::assetFolder() { return CConfigStore::getValue(kAssetFolderSetting); }

// Store names begin with a slash, so "gfx/a.png" is looked up as "/gfx/a.png". The outputs are
// cleared first: a null path leaves null and 0, and an entry of zero size counts as not found.
bool ZapfieldAssets::find(const char* path, void** data, uint32_t* size)
{
    *data = nullptr;
    *size = 0;
    if (!path)
        return false;
    store.get_data(("/" + std::string(path)).c_str(), data, size);
    return *data != nullptr && *size > 0;
}

// The string stays in fontNames_, so the returned pointer outlives the caller's path, and loading
// the same path again gives the same entry. The lock covers loads from different threads.
const char* ZapfieldAssets::keptName(const char* path)
{
    std::lock_guard<std::mutex> held(namesLock_);
    return fontNames_.insert(path ? path : "").first->c_str();
}

// Returns a wrapper even when nothing was found or loaded, so a missing picture does not show as
// null here, unlike a missing font or sound.
Zapfield::CBitmap* ZapfieldAssets::loadBitmap(const char* path)
{
    auto* bitmap = new Merra::CBitmap();
    if (isEmpty()) {
        const std::string folder = assetFolder();
        // Folder and path are joined as they are, so one of them has to bring the separator:
        // "art/" and "a.png" give "art/a.png".
        if (!folder.empty() && path)
            bitmap->loadFromFile((folder + path).c_str());
    } else {
        void* data = nullptr;
        uint32_t size = 0;
        if (find(path, &data, &size)) {
            Merra::PNGMemoryStream stream(data, size);
            bitmap->loadPNG(&stream);
        }
    }
    return new Merra::CZapfieldBitmap(bitmap);
}

// The cast relies on loadBitmap, which creates each bitmap as a CZapfieldBitmap.
void ZapfieldAssets::freeBitmap(Zapfield::CBitmap* bitmap) { delete static_cast<Merra::CZapfieldBitmap*>(bitmap); }

Zapfield::FontHandle ZapfieldAssets::loadFont(const char* path)
{
    Merra::CFontDesc* font = nullptr;
    if (isEmpty()) {
        const std::string folder = assetFolder();
        const std::string file = folder + (path ? path : "");
        Core::CFileDataStream stream;
        if (!folder.empty() && path && Core::file_exists(file.c_str()) && stream.open(file.c_str()))
            font = new Merra::CFontDesc(keptName(path), &stream, kGameFontKind);
    } else {
        void* data = nullptr;
        uint32_t size = 0;
        if (find(path, &data, &size)) {
            Core::CMemoryDataStream stream(data, int32_t(size), Core::CMemoryDataStream::kBorrowed);
            font = new Merra::CFontDesc(keptName(path), &stream, kGameFontKind);
        }
    }
    return reinterpret_cast<Zapfield::FontHandle>(font);
}

// Deleted at once, not released: the game's fonts are shared with nothing.
void ZapfieldAssets::freeFont(Zapfield::FontHandle font) { delete reinterpret_cast<Merra::CFontDesc*>(font); }

// Null for an empty store, a missing entry, a file that cannot be read or one without frames; the
// mixer accepts a null sound and plays silence.
GameSound* ZapfieldAssets::loadSound(const char* path)
{
    void* data = nullptr;
    uint32_t size = 0;
    if (isEmpty() || !find(path, &data, &size))
        return nullptr;
    Core::CMemoryDataStream stream(data, int32_t(size), Core::CMemoryDataStream::kBorrowed);
    Core::CWavFile reader(0);
    if (!reader.loadFromStream(&stream) || reader.getNumFrames() == 0)
        return nullptr;
    auto* sound = new GameSound();
    float** pair = reader.getSampleBuffers();
    // The sound takes both channel buffers over, and freeSound gives them back.
    sound->left = pair[0];
    sound->right = pair[1];
    sound->frames = int32_t(reader.getNumFrames());
    // A 22,050 Hz file gets step 0.5, so each of its frames lasts two engine frames.
    sound->step = double(reader.getSampleRate()) / kEngineRate;
    if (reader.hasLoop()) {
        sound->loopStart = int32_t(reader.getLoopStart());
        // A loop end of 1,000 in a sound of 1,000 frames becomes 999, since the mixer also reads
        // the frame after its position.
        sound->loopEnd = std::min(int32_t(reader.getLoopEnd()), sound->frames - 1);
    } else {
        sound->loopStart = 0;
        // Without a loop in the file, music repeats the whole sound.
        sound->loopEnd = sound->frames - 1;
    }
    return sound;
}

// The mixer's voices must have let go of the sound before this runs; the game view calls silence
// first for that reason.
void ZapfieldAssets::freeSound(GameSound* sound)
{
    if (!sound)
        return;
    float* pair[2] = {sound->left, sound->right};
    freeChannelPair(pair);
    delete sound;
}
