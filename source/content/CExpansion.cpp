#include "source/content/CExpansion.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CORE/CDirectoryIterator.h"
#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/CExpansionManager.h"
#include "source/content/CInfoFileReader.h"
#include "source/content/ExpansionFile.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/ISkinFileContainer.h"

namespace {

constexpr size_t kWorkBufferSize = 2048;

// A value that climbs out of the expansion ("..") or carries a Windows separator is not a path
// inside it: a downloaded ".info" must not point elsewhere on the disk.
bool leavesExpansion(const char* value)
{
    if (std::strchr(value, '\\'))
        return true;
    const char* start = value;
    while (true) {
        const char* end = std::strchr(start, '/');
        const size_t length = end ? size_t(end - start) : std::strlen(start);
        if (length == 2 && start[0] == '.' && start[1] == '.')
            return true;
        if (!end)
            return false;
        start = end + 1;
    }
}

const char* insideValue(const char* value) { return leavesExpansion(value) ? "" : value; }

bool isFolderName(const char* listed) { return listed[0] == '/'; }

// Entries of a folder that are neither hidden nor system entries.
std::vector<std::string> visibleEntries(const std::string& folder)
{
    std::vector<std::string> names;
    Core::CDirectoryIterator iterator(folder.c_str(), false, 0);
    char name[4096];
    while (iterator.next(name))
        if (name[0])
            names.emplace_back(name);
    return names;
}

bool beginsWithDot(const char* name) { return name[0] == '.'; }

}  // namespace

CExpansion::CExpansion(const char* rootFolder, int kind, const char* containerFilePath) : kind(kind)
{
    if (containerFilePath)
        containerPath = containerFilePath;
    if (rootFolder)
        rootPath = rootFolder;
    if (kind == kContainer) {
        container = std::make_unique<CExpansionContainerFile>();
        container->open(containerPath.c_str());
        setContainerForm(container->reversedForm);
    }
}

CExpansion::~CExpansion() = default;

void CExpansion::setContainerForm(bool reversedForm)
{
    reversedContainer = reversedForm ? 1 : 0;
    contentMaskOn = reversedForm ? 1 : 0;
    if (reversedForm)
        fillContentMask(contentMask);
}

// ---- ".info" ---------------------------------------------------------------------------------

bool CExpansion::readInfo(CExpansionManager* owner)
{
    manager = owner;
    uint64_t size = 0;
    char* text = nullptr;
    if (kind == kFolder) {
        Core::CFastFile file;
        text = static_cast<char*>(file.read_all("%s/.info", &size, rootPath.c_str()));
    } else if (kind == kContainer) {
        text = static_cast<char*>(readContainerEntry(".info", &size));
    } else {
        return false;
    }
    if (!text)
        return false;
    // The reader wants a terminated copy: a container entry carries no zero behind its bytes.
    std::unique_ptr<char[]> copy(new char[size + 1]);
    std::memcpy(copy.get(), text, size);
    copy[size] = 0;
    std::free(text);
    CInfoFileReader reader(copy.get(), static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)));

    copyIntoField(infoName, kNameCapacity, reader.getString("Name"));
    copyIntoField(infoDescription, kDescriptionCapacity, reader.getString("Description"));
    copyIntoField(infoArtist, kShortTextCapacity, reader.getString("Artist"));
    copyIntoField(requiredVersion, kVersionCapacity, reader.getString("RequiredVersion"));
    copyIntoField(infoRoot, kFolderCapacity, reader.getString("ROOT"));
    const std::string bitmap = insideValue(reader.getString("ExpansionBitmap"));
    copyIntoField(presetsFolder, kFolderCapacity, insideValue(reader.getString("Presets")));

    // Digits accumulate unsigned: an id past the signed range wraps instead of overflowing.
    uint64_t id = 0;
    for (const char* digit = reader.getString("UID"); *digit >= '0' && *digit <= '9'; ++digit)
        id = id * 10 + static_cast<uint64_t>(*digit - '0');
    expansionId = static_cast<int64_t>(id);

    char reference[kReferenceCapacity];
    makeContentReference(bitmap.c_str(), reference);
    copyIntoField(iconReference, kShortTextCapacity, reference);

    registerContentFolders(reader);
    return true;
}

void CExpansion::registerContentFolders(CInfoFileReader& reader)
{
    using AddFolder = int32_t (CExpansionManager::*)(CExpansion*, const char*);
    struct FolderKey {
        const char* key;
        AddFolder add;
        uint32_t flag;
        const char* fallback;  // registered when the value is empty; null: nothing registered
    };
    static const FolderKey kKeys[] = {
        {"Shapes", &CExpansionManager::addShapesFolder, 0x1, nullptr},
        {"Samples", &CExpansionManager::addSamplesFolder, 0x2, nullptr},
        {"SpecialSamples", &CExpansionManager::addSpecialSamplesFolder, 0x4, nullptr},
        {"DrumKits", &CExpansionManager::addDrumKitsFolder, 0x8, nullptr},
        {"Sequences", &CExpansionManager::addSequencesFolder, 0x10, nullptr},
        {"WaveTables", &CExpansionManager::addWaveTablesFolder, 0x20, nullptr},
        {"Resampler", &CExpansionManager::addResamplerFolder, 0x40, "/resampler"},
        {"Granular", &CExpansionManager::addGranularFolder, 0x80, "/granular"},
        {"ChordDetect", &CExpansionManager::addChordDetectFolder, 0x100, "/chords"},
    };

    std::vector<std::string> rootEntries;
    if (!rootPath.empty())
        Core::list_files(rootPath.c_str(), rootEntries);
    contentFlags = 0;

    char value[kWorkBufferSize];
    for (const FolderKey& row : kKeys) {
        const uint32_t flag = row.flag;
        if (flag == 0x8)
            drumKitsFolder[0] = 0;
        else if (flag == 0x10)
            sequencesFolder[0] = 0;
        else if (flag == 0x20)
            waveTablesFolder[0] = 0;
        else if (flag == 0x40)
            resamplerPath[0] = 0;
        else if (flag == 0x80)
            granularPath[0] = 0;
        else if (flag == 0x100)
            chordDetectPath[0] = 0;

        copyIntoField(value, sizeof(value), insideValue(reader.getString(row.key)));
        // The folder's own spelling on disk wins over the ".info"'s.
        for (const std::string& entry : rootEntries) {
            if (Core::equals_nocase(entry.c_str(), value)) {
                copyIntoField(value, sizeof(value), entry.c_str());
                break;
            }
        }
        if (!value[0]) {
            if (!row.fallback)
                continue;
            copyIntoField(value, sizeof(value), row.fallback);
        }
        const std::string full = rootPath + value;
        switch (flag) {
        case 0x1: shapesPath = full; break;
        case 0x2: samplesPath = full; break;
        case 0x4: specialSamplesPath = full; break;
        case 0x8: copyIntoField(drumKitsFolder, kFolderCapacity, value); break;
        case 0x10: copyIntoField(sequencesFolder, kFolderCapacity, value); break;
        case 0x20:
            copyIntoField(waveTablesFolder, kFolderCapacity, value);
            waveTablesPath = full;
            break;
        case 0x40: copyIntoField(resamplerPath, kFolderCapacity, full.c_str()); break;
        case 0x80: copyIntoField(granularPath, kFolderCapacity, full.c_str()); break;
        default: copyIntoField(chordDetectPath, kFolderCapacity, full.c_str()); break;
        }
        if (manager && (manager->*row.add)(this, value) != 0)
            contentFlags |= flag;
    }
}

// ---- Files -----------------------------------------------------------------------------------

void CExpansion::collectContentFiles(std::vector<std::string>& out, const char* folder, bool recurse)
{
    const std::string relative = folder ? folder : "";
    if (kind == kFolder) {
        for (const std::string& entry : visibleEntries(rootPath + relative)) {
            if (recurse && isFolderName(entry.c_str())) {
                if (!beginsWithDot(entry.c_str() + 1))
                    collectContentFiles(out, (relative + entry).c_str(), true);
                continue;
            }
            const std::string path = relative + "/" + (isFolderName(entry.c_str()) ? entry.substr(1) : entry);
            if (Core::has_extension(path.c_str(), kContentExtensions))
                out.push_back(path);
        }
    } else if (kind == kContainer) {
        {
            std::lock_guard<std::mutex> guard(containerLock);
            container->getFileList(out, relative.c_str());
        }
        for (std::string& text : out)
            text.insert(0, "/");
    }
}

bool CExpansion::containsFile(const char* path)
{
    if (!path)
        return false;
    std::unique_ptr<ExpansionFile> resolved;
    if (CExpansionManager::isContentReference(path) && manager)
        resolved.reset(manager->resolveContentReference(path, false));
    if (kind == kContainer) {
        std::string name = resolved ? resolved->getAbsolutePath() : std::string(path);
        if (resolved && !name.empty() && name[0] == '/')
            name.erase(0, 1);
        std::lock_guard<std::mutex> guard(containerLock);
        return container->containsPath(name.c_str());
    }
    if (kind == kFolder)
        return Core::file_exists(resolved ? resolved->getAbsolutePath().c_str() : (rootPath + path).c_str());
    return false;
}

void* CExpansion::readContainerEntry(const char* name, uint64_t* size)
{
    if (size)
        *size = 0;
    if (!container)
        return nullptr;
    uint64_t bytes = 0;
    void* data = nullptr;
    {
        std::lock_guard<std::mutex> guard(containerLock);
        data = container->readEntry(name, &bytes);
    }
    if (!data)
        return nullptr;
    // The packer leaves the ".info" and settings files plain; only the rest is unmasked.
    if (isMaskedEntryName(name))
        applyContentMask(*this, static_cast<uint8_t*>(data), bytes, 0);
    if (size)
        *size = bytes;
    return data;
}

void CExpansion::releaseContainer()
{
    if (!container)
        return;
    std::lock_guard<std::mutex> guard(containerLock);
    container->close();
}

std::string CExpansion::getContainerFilePath()
{
    if (!container)
        return {};
    std::lock_guard<std::mutex> guard(containerLock);
    return container->getPath();
}

std::vector<std::string> CExpansion::containerEntryNames()
{
    std::vector<std::string> names;
    std::lock_guard<std::mutex> guard(containerLock);
    for (const ContainerEntry* entry = container->getFirstEntry(); entry; entry = entry->next)
        names.emplace_back(entry->name);
    return names;
}

const char* CExpansion::makeContentReference(const char* relativePath, char* buffer) const
{
    thread_local char referenceScratch[kReferenceCapacity];
    char* out = buffer ? buffer : referenceScratch;
    std::memset(out, 0, kReferenceCapacity);
    const int length = std::snprintf(out, kReferenceCapacity, "#ID#%" PRIu64 "%s", static_cast<uint64_t>(getId()),
                                     relativePath ? relativePath : "");
    // A reference that does not fit is refused: a cut one would name another file.
    if (length < 0 || static_cast<size_t>(length) >= kReferenceCapacity)
        std::memset(out, 0, kReferenceCapacity);
    return out;
}

// ---- Presets ---------------------------------------------------------------------------------

std::string CExpansion::containerPresetsPrefix() const { return presetsFolder[0] ? presetsFolder + 1 : ""; }

void CExpansion::getPresetFolders(std::vector<std::string>& out)
{
    if (kind == kFolder) {
        for (const std::string& entry : visibleEntries(rootPath + presetsFolder))
            if (isFolderName(entry.c_str()) && !beginsWithDot(entry.c_str() + 1))
                out.push_back(entry.substr(1));
    } else if (kind == kContainer) {
        const std::string prefix = containerPresetsPrefix();
        // Past the prefix and its separator; without a prefix there is no separator to skip.
        const size_t skip = prefix.empty() ? 0 : prefix.size() + 1;
        for (const std::string& name : containerEntryNames()) {
            if (name.compare(0, prefix.size(), prefix) != 0 || name.size() <= skip)
                continue;
            const std::string rest = name.substr(skip);
            const size_t slash = rest.find('/');
            if (slash == std::string::npos)
                continue;
            const std::string folder = rest.substr(0, slash);
            const bool known = std::any_of(out.begin(), out.end(), [&](const std::string& listed) {
                return Core::equals_nocase(listed.c_str(), folder.c_str());
            });
            if (!known)
                out.push_back(folder);
        }
    }
}

void CExpansion::getPresetFiles(const char* folder, std::vector<std::string>& out)
{
    const std::string category = folder ? folder : "";
    if (kind == kFolder) {
        for (const std::string& entry : visibleEntries(rootPath + presetsFolder + "/" + category))
            if (!isFolderName(entry.c_str()) && !beginsWithDot(entry.c_str()))
                out.push_back(entry);
    } else if (kind == kContainer) {
        {
            std::lock_guard<std::mutex> guard(containerLock);
            container->getFileList(out, (containerPresetsPrefix() + "/" + category).c_str());
        }
        for (std::string& text : out)
            text = Core::get_file_title_str(text.c_str()) + Core::get_file_extension_str(text.c_str());
    }
}

void CExpansion::collectPresetFolder(const std::string& folder, std::vector<std::string>& out)
{
    char reference[kReferenceCapacity];
    if (kind == kFolder) {
        const std::string relative = std::string(presetsFolder) + "/" + folder;
        for (const std::string& entry : visibleEntries(rootPath + relative)) {
            if (isFolderName(entry.c_str()) || beginsWithDot(entry.c_str()) || !Core::has_extension(entry.c_str(), "qrvl"))
                continue;
            out.emplace_back(makeContentReference((relative + "/" + entry).c_str(), reference));
        }
    } else if (kind == kContainer) {
        std::vector<std::string> names;
        {
            std::lock_guard<std::mutex> guard(containerLock);
            container->getFileList(names, (containerPresetsPrefix() + "/" + folder).c_str());
        }
        for (const std::string& name : names)
            out.emplace_back(makeContentReference(("/" + name).c_str(), reference));
    }
}

void CExpansion::collectPresets(std::vector<std::string>& out)
{
    std::vector<std::string> folders;
    getPresetFolders(folders);
    for (const std::string& folder : folders)
        collectPresetFolder(folder, out);
}

// ---- Pictures --------------------------------------------------------------------------------

Merra::CBitmap* CExpansion::loadIcon()
{
    if (kind != kFolder && kind != kContainer)
        return nullptr;
    if (!containsFile(iconReference))
        return nullptr;
    return Merra::getCachedBitmapPair(iconReference, nullptr);
}

Merra::CBitmap* CExpansion::loadBitmap(const char* name, const Merra::CColor& colour)
{
    const Merra::ISkinFileContainer* skin = Merra::getSkinFile()->getContainer();
    Merra::CBitmap* bitmap = Merra::getCachedBitmapPair(name, skin ? skin->getName() : nullptr);
    if (bitmap && bitmap->getWidth() == 0) {
        // The tag picture stays in the cache: later calls get it whatever colour they pass.
        constexpr double kTagSide = 500.0;
        bitmap->setSize(kTagSide, kTagSide);
        bitmap->ctx.clear(Merra::CColor(0, 0, 0, 0));
        CExpansionManager::drawCategoryTag(&bitmap->ctx, Merra::CRect(0, 0, kTagSide, kTagSide), name, colour);
        bitmap->pixelsChanged = true;
    }
    return bitmap;
}
