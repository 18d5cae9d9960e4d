#include "source/content/CExpansionManager.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CORE/CDirectoryIterator.h"
#include "CORE/CFileDataStream.h"
#include "CORE/CMemoryDataStream.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "source/content/CExpansion.h"
#include "source/content/DeferredPassClock.h"
#include "source/content/ExpansionFile.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace {

constexpr const char* kReferencePrefix = "#ID#";
constexpr size_t kListCount = 10;
constexpr uint64_t kDeferredPassWaitMs = 20000;
constexpr int32_t kDeferredPassPollMs = 100;

// While a scan reads expansions aside, its registrations go to its own lists.
thread_local void* scanBuildingCatalogue = nullptr;

// The id at the start of a reference's body: an optional '-' and the decimal digits up to the
// first other character (none give 0); false when the digits do not fit in 64 bits.
bool readBodyId(const char* body, int64_t* id)
{
    const char* p = body;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value > (UINT64_MAX - 9) / 10)
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    *id = static_cast<int64_t>(negative ? 0 - value : value);
    return true;
}

// A text without the prefix that begins with an id ("763165/shapes/Saw.wt").
bool startsWithId(const char* text)
{
    const char* p = text[0] == '-' ? text + 1 : text;
    return *p >= '0' && *p <= '9';
}

// Paths and references live in 2048-character texts: a longer one is refused, never cut.
bool fitsContentText(size_t length) { return length < CExpansion::kReferenceCapacity; }

size_t referenceLength(int64_t id, const std::string& relative)
{
    return std::strlen(kReferencePrefix) + std::to_string(static_cast<uint64_t>(id)).size() + relative.size();
}

bool hasParentSegment(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The id of a hint or an entry's reference for the same-expansion search: "#ID#" skipped when
// present, then an optional '-' and the digits.
int64_t leadingId(const char* text)
{
    const char* p = text;
    if (std::strncmp(p, kReferencePrefix, std::strlen(kReferencePrefix)) == 0)
        p += std::strlen(kReferencePrefix);
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    return static_cast<int64_t>(negative ? 0 - value : value);
}

std::string upperFileTitle(const char* path) { return Core::to_upper_copy(Core::get_file_title_str(path)); }

}  // namespace

int64_t parseReferenceId(const char* text)
{
    if (!CExpansionManager::isContentReference(text))
        return 0;
    const char* p = text + std::strlen(kReferencePrefix);
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t value = 0;  // wraps as the stored unsigned form does
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    return static_cast<int64_t>(negative ? 0 - value : value);
}

std::atomic<bool> CExpansionManager::deferredPassDone{false};

struct CExpansionManager::Catalogue {
    std::vector<std::shared_ptr<CExpansion>> expansions;
    std::array<ContentList, kListCount> lists;
};

CExpansionManager& CExpansionManager::getInstance()
{
    static CExpansionManager manager;
    return manager;
}

CExpansionManager::CExpansionManager()
{
    // Made first so that it outlives the manager, whose destruction still stops a pass.
    (void)DeferredPassClock::system();
}

CExpansionManager::~CExpansionManager()
{
    stopDeferredPass();
    releaseExpansions();
}

void CExpansionManager::releaseExpansions()
{
    std::vector<std::shared_ptr<CExpansion>> old;
    {
        SharedContentWriteGuard writing(lock);
        for (ContentList* list : allLists())
            list->clear();
        old.swap(expansions);
        initialised = false;
    }
}

std::array<ContentList*, 10> CExpansionManager::allLists()
{
    // Member order: the order of the content kinds.
    return {&shapesList,       &samplesList,    &specialSamplesList, &drumKitsList, &sequencesList,
            &presetFolderList, &waveTablesList, &resamplerList,      &granularList, &chordDetectList};
}

// ---- Scan ------------------------------------------------------------------------------------

void CExpansionManager::initialize()
{
    // Two callers that both find it clear scan one after the other.
    if (initialised)
        return;
    scan();
}

void CExpansionManager::rescan()
{
    ++rescans;
    initialised = false;
    initialize();
    notifyListeners();
}

void CExpansionManager::notifyListeners()
{
    std::vector<CQuorvel*> cores;
    {
        std::lock_guard<std::mutex> guard(listenersLock);
        cores = listeners;
    }
    for (CQuorvel* core : cores)
        core->notify(Notify::ExpansionsChanged);
}

void CExpansionManager::scan()
{
    std::lock_guard<std::mutex> serial(scanLock);
    ratingDatabase.load();
    // A pass still waiting or visiting stops.
    deferredPassRunning = false;

    const std::string folder = CQuorvel::getContentPath(0);
    Catalogue aside;
    scanBuildingCatalogue = &aside;
    Core::CDirectoryIterator iterator(folder.c_str(), false, 0);
    char name[4096];
    while (iterator.next(name)) {
        const bool isFolder = name[0] == '/';
        const char* entry = isFolder ? name + 1 : name;
        if (!*entry || std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
            continue;
        if (!Core::has_extension(entry, "qvxp"))
            continue;
        std::string path = folder;
        if (path.back() != '/' && path.back() != '\\')
            path += '/';
        path += entry;
        adoptExpansion(path, !isFolder);
    }
    scanBuildingCatalogue = nullptr;
    std::sort(aside.expansions.begin(), aside.expansions.end(),
              [](const auto& a, const auto& b) { return compareExpansions(a.get(), b.get()); });

    {
        SharedContentWriteGuard writing(lock);
        contentFolder = folder;
        expansions.swap(aside.expansions);
        const auto lists = allLists();
        for (size_t k = 0; k < kListCount; ++k)
            lists[k]->swapContents(aside.lists[k]);
        initialised = true;
    }
    // The old lists go before the old expansions they point at.
    for (ContentList& list : aside.lists)
        list.clear();
    aside.expansions.clear();
    startDeferredPass();
}

std::shared_ptr<CExpansion> CExpansionManager::adoptExpansion(const std::string& path, bool isFile)
{
    auto* building = static_cast<Catalogue*>(scanBuildingCatalogue);
    std::vector<std::shared_ptr<CExpansion>>& target = building ? building->expansions : expansions;
    for (const auto& listed : target)
        if (listed->kind == CExpansion::kFolder && listed->rootPath == path)
            return nullptr;
    auto expansion = isFile ? std::make_shared<CExpansion>("", CExpansion::kContainer, path.c_str())
                            : std::make_shared<CExpansion>(path.c_str(), CExpansion::kFolder, nullptr);
    if (!expansion->readInfo(this))
        return nullptr;
    target.push_back(expansion);
    return expansion;
}

void CExpansionManager::addExpansion(const char* name, bool isFile)
{
    if (!name)
        return;
    SharedContentWriteGuard writing(lock);
    std::string path = contentFolder;
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += '/';
    path += name;
    adoptExpansion(path, isFile);
}

std::shared_ptr<CExpansion> CExpansionManager::unlistExpansion(CExpansion* expansion)
{
    SharedContentWriteGuard writing(lock);
    const auto found = std::find_if(expansions.begin(), expansions.end(),
                                    [&](const auto& listed) { return listed.get() == expansion; });
    if (found == expansions.end())
        return nullptr;
    std::shared_ptr<CExpansion> owned = *found;
    expansions.erase(found);
    removeFromAllLists(expansion);
    return owned;
}

void CExpansionManager::removeFromAllLists(const CExpansion* expansion)
{
    for (ContentList* list : allLists())
        list->removeExpansion(expansion);
}

void CExpansionManager::releaseContainerFile(const char* path)
{
    if (!path)
        return;
    const std::string title = upperFileTitle(path);
    SharedContentReadGuard reading(lock);
    for (const auto& expansion : expansions)
        if (expansion->kind == CExpansion::kContainer &&
            upperFileTitle(expansion->getContainerFilePath().c_str()) == title)
            expansion->releaseContainer();
}

// ---- Listeners and the deferred pass ---------------------------------------------------------

void CExpansionManager::addListener(CQuorvel* core)
{
    std::lock_guard<std::mutex> guard(listenersLock);
    if (std::find(listeners.begin(), listeners.end(), core) == listeners.end())
        listeners.push_back(core);
}

void CExpansionManager::removeListener(CQuorvel* core)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> guard(listenersLock);
        const auto found = std::find(listeners.begin(), listeners.end(), core);
        if (found != listeners.end())
            listeners.erase(found);
        last = listeners.empty();
    }
    if (last)
        stopDeferredPass();
}

bool CExpansionManager::hasListener(const CQuorvel* core) const
{
    std::lock_guard<std::mutex> guard(listenersLock);
    return std::find(listeners.begin(), listeners.end(), core) != listeners.end();
}

void CExpansionManager::setDeferredPassClock(DeferredPassClock* clock)
{
    std::lock_guard<std::mutex> guard(passLock);
    passClock = clock;
}

bool CExpansionManager::hasDeferredPassThread() const
{
    std::lock_guard<std::mutex> guard(passLock);
    return deferredPassThread != nullptr;
}

void CExpansionManager::startDeferredPass()
{
    std::lock_guard<std::mutex> guard(passLock);
    if (deferredPassDone || deferredPassThread)
        return;
    // Set here, before the thread runs: a removeListener in between must find it set to clear.
    deferredPassRunning = true;
    DeferredPassClock* clock = passClock ? passClock : &DeferredPassClock::system();
    deferredPassThread = std::make_unique<std::thread>([this, clock] { runDeferredPass(*clock); });
}

void CExpansionManager::stopDeferredPass()
{
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> guard(passLock);
        thread.swap(deferredPassThread);
        deferredPassRunning = false;
    }
    if (!thread)
        return;
    if (thread->get_id() == std::this_thread::get_id()) {
        thread->detach();  // a thread cannot wait for itself
        return;
    }
    if (thread->joinable())
        thread->join();
}

void CExpansionManager::runDeferredPass(DeferredPassClock& clock)
{
    const uint64_t start = clock.nowMs();
    while (clock.nowMs() - start < kDeferredPassWaitMs) {
        clock.sleepMs(kDeferredPassPollMs);
        if (!deferredPassRunning)
            return;
    }
    for (size_t next = 0;; ++next) {
        SharedContentWriteGuard writing(lock);
        if (!deferredPassRunning)
            return;
        if (next >= expansions.size())
            break;
        expansions[next]->deferredWork();
    }
    deferredPassDone = true;
}

// ---- Lookups ---------------------------------------------------------------------------------

void CExpansionManager::getExpansionList(std::vector<CExpansion*>& list) const
{
    SharedContentReadGuard reading(lock);
    list.clear();
    for (const auto& expansion : expansions)
        list.push_back(expansion.get());
}

CExpansion* CExpansionManager::findExpansionByIdLocked(int64_t id) const
{
    for (const auto& expansion : expansions)
        if (expansion->getId() == id)
            return expansion.get();
    return nullptr;
}

CExpansion* CExpansionManager::findExpansionById(int64_t id) const
{
    SharedContentReadGuard reading(lock);
    return findExpansionByIdLocked(id);
}

std::string CExpansionManager::getExpansionName(int64_t id) const
{
    SharedContentReadGuard reading(lock);
    const CExpansion* expansion = findExpansionByIdLocked(id);
    return expansion ? expansion->infoName : "unknown expansion";
}

void CExpansionManager::getPresetListVector(std::vector<std::string>& list)
{
    CExpansionManager& manager = getInstance();
    {
        SharedContentReadGuard reading(manager.lock);
        for (const auto& expansion : manager.expansions)
            expansion->collectPresets(list);
    }
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return Core::compare_natural_nocase_str(a, b) < 0; });
}

bool CExpansionManager::compareExpansions(const CExpansion* a, const CExpansion* b)
{
    // The factory first; two factory ids compare equal, so the order stays a strict weak one.
    const bool aFactory = a->getId() == kFactoryExpansionId;
    const bool bFactory = b->getId() == kFactoryExpansionId;
    if (aFactory != bFactory)
        return aFactory;
    if (aFactory)
        return false;
    return compareExpansionNames(a, b);
}

bool CExpansionManager::compareExpansionNames(const CExpansion* a, const CExpansion* b)
{
    return Core::compare_natural_nocase(a->infoName, b->infoName) < 0;
}

// ---- Content lists ---------------------------------------------------------------------------

ContentList& CExpansionManager::registrationList(ContentList& member)
{
    auto* building = static_cast<Catalogue*>(scanBuildingCatalogue);
    if (!building)
        return member;
    const auto lists = allLists();
    for (size_t k = 0; k < kListCount; ++k)
        if (lists[k] == &member)
            return building->lists[k];
    return member;
}

int32_t CExpansionManager::addFolderTo(ContentList& member, CExpansion* expansion, const char* folder)
{
    // A scan's own lists are its alone; the live ones change only under the lock.
    const bool building = scanBuildingCatalogue != nullptr;
    if (!building)
        lock.lock();
    ContentList& list = registrationList(member);
    const size_t before = list.entries.size();
    list.addFolder(expansion, folder, true);
    const auto change = static_cast<int32_t>(static_cast<int64_t>(list.entries.size()) - static_cast<int64_t>(before));
    if (!building)
        lock.unlock();
    return change;
}

int32_t CExpansionManager::addShapesFolder(CExpansion* e, const char* f) { return addFolderTo(shapesList, e, f); }
int32_t CExpansionManager::addSamplesFolder(CExpansion* e, const char* f) { return addFolderTo(samplesList, e, f); }
int32_t CExpansionManager::addSpecialSamplesFolder(CExpansion* e, const char* f)
{
    return addFolderTo(specialSamplesList, e, f);
}
int32_t CExpansionManager::addDrumKitsFolder(CExpansion* e, const char* f) { return addFolderTo(drumKitsList, e, f); }
int32_t CExpansionManager::addSequencesFolder(CExpansion* e, const char* f) { return addFolderTo(sequencesList, e, f); }
int32_t CExpansionManager::addWaveTablesFolder(CExpansion* e, const char* f) { return addFolderTo(waveTablesList, e, f); }
int32_t CExpansionManager::addResamplerFolder(CExpansion* e, const char* f) { return addFolderTo(resamplerList, e, f); }
int32_t CExpansionManager::addGranularFolder(CExpansion* e, const char* f) { return addFolderTo(granularList, e, f); }
int32_t CExpansionManager::addChordDetectFolder(CExpansion* e, const char* f)
{
    return addFolderTo(chordDetectList, e, f);
}

void CExpansionManager::refreshContentLists()
{
    SharedContentWriteGuard writing(lock);
    // All ten: a kept list would take the known-folder path and lose its content bits.
    for (ContentList* list : allLists())
        list->clear();
    const std::vector<std::shared_ptr<CExpansion>> listed = expansions;
    for (const auto& expansion : listed)
        (void)expansion->readInfo(this);
    rebuildPresetFolderList();
}

void CExpansionManager::rebuildPresetFolderList()
{
    SharedContentWriteGuard writing(lock);
    presetFolderList.clear();
    for (const auto& expansion : expansions) {
        const std::string presets = expansion->presetsFolder;
        std::vector<std::string> names;
        expansion->getPresetFolders(names);
        for (const std::string& name : names)
            presetFolderList.addFolder(expansion.get(), (presets + "/" + name).c_str(), false);
    }
    presetFolderList.sortByReference();
}

void CExpansionManager::updateExpansionNameList(bool full)
{
    if (full) {
        rebuildPresetFolderList();
        return;
    }
    SharedContentWriteGuard writing(lock);
    presetFolderList.rebuild();
}

ExpansionFile* CExpansionManager::findFileByTitle(const char* title, const ContentList& list, bool sameExpansion,
                                                  const char* hint) const
{
    if (!sameExpansion && hint)
        if (ExpansionFile* found = findFileByTitle(title, list, true, hint))
            return found;
    const char* hintText = hint ? hint : "";
    const int64_t hintId = leadingId(hintText);
    const char* wanted = title ? title : "";
    SharedContentReadGuard reading(lock);
    for (const ContentListEntry& entry : list.entries) {
        if (sameExpansion && leadingId(entry.reference) != hintId)
            continue;
        if (!entry.expansion || !Core::equals_nocase(Core::get_file_title_str(entry.path).c_str(), wanted))
            continue;
        const char* relative = std::strchr(entry.reference, '/');
        return new ExpansionFile(entry.expansion, relative ? relative : "");
    }
    return nullptr;
}

// ---- Content references ----------------------------------------------------------------------

bool CExpansionManager::isContentReference(const char* path)
{
    return path != nullptr && std::strncmp(path, kReferencePrefix, std::strlen(kReferencePrefix)) == 0;
}

std::string& CExpansionManager::threadScratchPath()
{
    // Per thread: a preset job and the GUI thread resolve at the same time.
    thread_local std::string scratchPath;
    return scratchPath;
}

const std::string& CExpansionManager::getScratchPath() const { return threadScratchPath(); }

const std::string& CExpansionManager::resolvePath(const char* path) const
{
    std::string& scratchPath = threadScratchPath();
    scratchPath.clear();
    if (path == nullptr || !fitsContentText(std::strlen(path)))
        return scratchPath;
    if (!isContentReference(path)) {
        scratchPath = path;
        return scratchPath;
    }
    std::unique_ptr<ExpansionFile> file(resolveContentReference(path, false));
    if (file)
        scratchPath = file->getAbsolutePath();
    return scratchPath;
}

bool CExpansionManager::resolvePathChecked(const char* path) const
{
    const std::string& resolved = resolvePath(path);
    return path != nullptr && !resolved.empty() && Core::file_exists(resolved.c_str());
}

namespace {

Core::IStreamInterface* openFileStream(const char* path)
{
    auto stream = std::make_unique<Core::CFileDataStream>();
    if (!stream->open(path))
        return nullptr;
    return stream.release();
}

// A stream over a buffer of readData's, which it frees.
Core::IStreamInterface* openMemoryStream(void* data, uint64_t size)
{
    if (size > static_cast<uint64_t>(INT32_MAX)) {
        ExpansionFile::freeData(data);
        return nullptr;
    }
    return new Core::CMemoryDataStream(data, static_cast<int32_t>(size), Core::CMemoryDataStream::kOwnedMalloc);
}

}  // namespace

Core::IStreamInterface* CExpansionManager::openContentStream(const char* path) const
{
    if (path == nullptr || !fitsContentText(std::strlen(path)))
        return nullptr;
    if (!isContentReference(path))
        return Core::file_exists(path) ? openFileStream(path) : nullptr;
    std::unique_ptr<ExpansionFile> file(resolveContentReference(path, false));
    if (!file || !file->getExpansion())
        return nullptr;
    const int32_t kind = file->getExpansion()->kind;
    if (kind == CExpansion::kContainer) {
        uint64_t size = 0;
        void* data = file->readData(&size);
        if (data == nullptr) {
            // A prefix of entry names (a folder) is contained but has no bytes of its own.
            data = std::malloc(1);
            size = 0;
            if (data == nullptr)
                return nullptr;
        }
        return openMemoryStream(data, size);
    }
    if (kind == CExpansion::kFolder)
        return openFileStream(file->getAbsolutePath().c_str());
    return nullptr;
}

ExpansionFile* CExpansionManager::resolveContentReference(const char* path, bool) const
{
    if (path == nullptr || !*path || !fitsContentText(std::strlen(path)))
        return nullptr;
    // Without the prefix a text is read as a reference only when it starts with its id; any
    // other text stays the plain file it names.
    if (!isContentReference(path) && !startsWithId(path))
        return new ExpansionFile(nullptr, path, path);
    SharedContentReadGuard reading(lock);
    return resolveLocked(path);
}

ExpansionFile* CExpansionManager::resolveLocked(const char* path) const
{
    std::string body = isContentReference(path) ? path + std::strlen(kReferencePrefix) : path;
    int64_t id = 0;
    if (!readBodyId(body.c_str(), &id) || id == 0)
        return nullptr;
    if (id == kOldFactoryExpansionId) {
        id = kFactoryExpansionId;
        if (const ContentListEntry* shape = findFactoryShape(Core::get_file_title_str(body.c_str())))
            body = shape->reference;
    }
    CExpansion* expansion = findExpansionByIdLocked(id);
    const size_t slash = body.find('/');
    if (!expansion || slash == std::string::npos)
        return nullptr;
    const std::string relative = body.substr(slash);
    // A reference never leads out of its expansion, nor into a text that would be cut.
    if (hasParentSegment(relative) || !fitsContentText(expansion->rootPath.size() + relative.size()) ||
        !fitsContentText(referenceLength(id, relative)))
        return nullptr;
    if (expansion->containsFile(relative.c_str()))
        return new ExpansionFile(expansion, relative.c_str());
    return findSameTitleLocked(relative, body);
}

const ContentListEntry* CExpansionManager::findFactoryShape(const std::string& title) const
{
    const CExpansion* factory = findExpansionByIdLocked(kFactoryExpansionId);
    if (!factory)
        return nullptr;
    for (const ContentListEntry& entry : shapesList.entries)
        if (entry.expansion == factory && Core::get_file_title_str(entry.path) == title)
            return &entry;
    return nullptr;
}

ExpansionFile* CExpansionManager::findSameTitleLocked(const std::string& relative, const std::string& hint) const
{
    std::vector<const ContentList*> lists;
    const char* path = relative.c_str();
    if (Core::has_extension(path, "wt"))
        lists = {&shapesList};
    else if (Core::has_extension(path, "qvms"))
        lists = {&samplesList, &specialSamplesList};
    else if (Core::has_extension(path, "table"))
        lists = {&waveTablesList};
    else if (Core::has_extension(path, "qvdk"))
        lists = {&drumKitsList};
    const std::string title = Core::get_file_title_str(path);
    for (const ContentList* list : lists)
        if (ExpansionFile* found = findFileByTitle(title.c_str(), *list, false, hint.c_str()))
            return found;
    return nullptr;
}

bool CExpansionManager::referenceExists(const char* reference) const
{
    if (!isContentReference(reference) || !fitsContentText(std::strlen(reference)))
        return false;
    const char* relative = std::strchr(reference, '/');
    if (relative == nullptr || hasParentSegment(relative))
        return false;
    SharedContentReadGuard reading(lock);
    CExpansion* expansion = findExpansionByIdLocked(parseReferenceId(reference));
    return expansion != nullptr && expansion->containsFile(relative);
}

CExpansion* CExpansionManager::findExpansionOfReference(const char* reference) const
{
    // Letters after the prefix read as id 0, which is looked for like any other.
    if (!isContentReference(reference))
        return nullptr;
    return findExpansionById(parseReferenceId(reference));
}

std::string CExpansionManager::makeContentReference(const char* path) const
{
    if (!path || !*path || !fitsContentText(std::strlen(path)))
        return {};
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (hasParentSegment(text))
        return {};
    SharedContentReadGuard reading(lock);
    for (const auto& expansion : expansions) {
        const std::string& root = expansion->rootPath;
        if (expansion->kind != CExpansion::kFolder || root.empty())
            continue;
        if (text.size() > root.size() + 1 && text.compare(0, root.size(), root) == 0 && text[root.size()] == '/') {
            char reference[CExpansion::kReferenceCapacity];
            return expansion->makeContentReference(text.c_str() + root.size(), reference);
        }
    }
    return {};
}
