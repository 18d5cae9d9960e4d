/*
 * Collects path, tags and artist of the presets into snapshots and keeps them in an index file. A
 * scan on its own thread reads the preset files, commits a finished snapshot, writes the index and
 * then has the callback run on the GUI loop; reading the index file fills a snapshot without
 * opening presets. Readers share a committed snapshot, which is not changed afterwards, and need
 * no lock while using it. lock_ is taken before the index file lock, and again by
 * write_preset_index() inside a scan, so it has to allow re-entry by its own thread.
 */
#include "source/content/browser/CTagDatabase.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "CORE/CDataStore.h"
#include "CORE/CTaskThread.h"
#include "CORE/LittleEndian.h"
#include "CORE/StringUtils.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"

namespace Merra {

namespace {

constexpr uint32_t kTagListBytes = 2048;
constexpr const char* kIndexFileName = "/preset_index.qvdb";

// Shared by every database of the process: one reader or writer of the index file at a time.
struct IndexFileLock {
    IndexFileLock() { Core::Threads::create_lock(lock); }
    ~IndexFileLock() { Core::Threads::destroy_lock(lock); }
    Core::Threads::Lock lock;
};
IndexFileLock indexFileLock;

// Cuts the text to N - 1 bytes and zeroes the rest, so the field is terminated whatever the
// length: "abcdef" in a field of 4 becomes "abc".
template <size_t N>
void copyField(char (&field)[N], const char* text, size_t length)
{
    const size_t n = std::min(length, N - 1);
    std::memcpy(field, text, n);
    std::memset(field + n, 0, N - n);
}

template <size_t N>
void copyField(char (&field)[N], const std::string& text)
{
    copyField(field, text.c_str(), std::strlen(text.c_str()));
}

template <size_t N>
std::string fieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// A stored string up to its first zero; empty when missing.
std::string storedString(Core::CDataStore& store, const char* key)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    if (data == nullptr)
        return "";
    const char* text = static_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

// The text and its terminating zero.
void storeString(Core::CDataStore& store, const char* key, const std::string& text)
{
    store.set_data(key, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

bool lessArtist(const CTagDatabase::artist_entry_t& a, const CTagDatabase::artist_entry_t& b)
{
    return Core::compare_natural_nocase_str(a.name, b.name) < 0;
}

// The largest n of the store's "idx_<n>" folders (decimal, as the writer names them), or -1.
int32_t highestIndexFolder(const Core::CDataStore& store)
{
    int32_t highest = -1;
    for (const std::string& folder : store.folder_names()) {
        constexpr std::string_view kPrefix = "idx_";
        if (folder.size() <= kPrefix.size() || folder.compare(0, kPrefix.size(), kPrefix) != 0)
            continue;
        const std::string digits = folder.substr(kPrefix.size());
        // Nine digits at most keep the number within int32_t. Forms the writer does not produce
        // are passed over: "idx_12" counts as 12, "idx_012" and "idx_1a" do not count.
        if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0') ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        highest = std::max(highest, static_cast<int32_t>(std::stol(digits)));
    }
    return highest;
}

}  // namespace

CTagDatabase::CTagDatabase() : snapshot_(std::make_shared<Snapshot>())
{
    Core::Threads::create_lock(lock_);
}

CTagDatabase::~CTagDatabase()
{
    // The order counts: the flag makes a running scan stop early, the wait lets it finish with the
    // members, revoke() then drops a callback it may still have posted, and lock_, which the scan
    // holds, goes last.
    runFlag_ = 0;
    std::shared_ptr<UpdateState> state;
    {
        std::lock_guard<std::mutex> guard(updateLock_);
        state = update_;
    }
    waitForUpdate(state);
    handOver_.revoke();
    Core::Threads::destroy_lock(lock_);
}

// Pairs of a text to look for and the artist name put in its place. The artist is in upper case
// when compared, so a text with lower-case ASCII letters matches nothing. The scan reads the list
// without a lock, so it has to be filled beforehand.
std::vector<std::pair<std::string, std::string>>& CTagDatabase::artistAliases()
{
    static std::vector<std::pair<std::string, std::string>> aliases;
    return aliases;
}

CTagDatabase::preset_entry_t CTagDatabase::makeEntry(const std::string& path, const std::string& tags,
                                                     const std::string& artist)
{
    preset_entry_t entry;
    copyField(entry.path, path);
    copyField(entry.tags, tags);
    copyField(entry.artist, artist);
    return entry;
}

std::string CTagDatabase::indexFilePath()
{
    std::string folder = CQuorvel::getContentPath(0);
    // Without a content location the file would land at the root.
    if (CConfigStore::getValue("ContentLocation").empty() || folder.empty())
        return "";
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder + kIndexFileName;
}

// The shared pointer keeps the snapshot alive for its holder even after a later commit has
// replaced it.
std::shared_ptr<const CTagDatabase::Snapshot> CTagDatabase::snapshot() const
{
    std::lock_guard<std::mutex> guard(snapshotLock_);
    return snapshot_;
}

void CTagDatabase::commit(std::shared_ptr<const Snapshot> next)
{
    std::lock_guard<std::mutex> guard(snapshotLock_);
    snapshot_ = std::move(next);
}

bool CTagDatabase::isUpdateThreadRunning() const
{
    std::lock_guard<std::mutex> guard(updateLock_);
    if (!update_)
        return false;
    std::lock_guard<std::mutex> ended(update_->lock);
    return !update_->ended;
}

void CTagDatabase::setCallback(Callback callback) { setCallback(std::move(callback), nullptr); }

void CTagDatabase::setCallback(Callback callback, const void* owner)
{
    std::lock_guard<std::mutex> guard(callbackLock_);
    callback_ = std::move(callback);
    callbackOwner_ = owner;
}

void CTagDatabase::removeCallback(const void* owner)
{
    std::lock_guard<std::mutex> guard(callbackLock_);
    // An owner whose callback was replaced by another's removes nothing. A callback set without an
    // owner cannot be removed this way.
    if (owner != nullptr && owner == callbackOwner_) {
        callback_ = nullptr;
        callbackOwner_ = nullptr;
    }
}

void CTagDatabase::resetCallbackAndFlag()
{
    {
        std::lock_guard<std::mutex> guard(callbackLock_);
        callback_ = nullptr;
        callbackOwner_ = nullptr;
    }
    runFlag_ = 0;
}

void CTagDatabase::fire_update_thread()
{
    std::lock_guard<std::mutex> guard(updateLock_);
    // One scan at a time: a call during a running scan is dropped, not queued.
    if (update_) {
        std::lock_guard<std::mutex> ended(update_->lock);
        if (!update_->ended)
            return;
    }
    // Set before the thread starts, as the scan would otherwise read 0 at its first preset and
    // stop.
    runFlag_ = 1;
    auto state = std::make_shared<UpdateState>();
    update_ = state;
    Core::Threads::run_async(
        new Core::Threads::CTaskThread(),
        [this, state] {
            run_update();
            // The database may be gone once the waiter sees the end: nothing of it after this.
            std::lock_guard<std::mutex> ended(state->lock);
            state->ended = true;
            state->changed.notify_all();
        },
        Core::Threads::kTaskDeleteWhenDone);
}

void CTagDatabase::waitForUpdate(const std::shared_ptr<UpdateState>& state)
{
    if (!state)
        return;
    std::unique_lock<std::mutex> ended(state->lock);
    state->changed.wait(ended, [&] { return state->ended; });
}

// Waits only while busy_ marks the storing of a finished scan; during the reading of presets it
// returns at once, and it leaves runFlag_ as it is.
void CTagDatabase::stopUpdateThread()
{
    std::shared_ptr<UpdateState> state;
    {
        std::lock_guard<std::mutex> guard(updateLock_);
        state = update_;
    }
    if (state && busy_.load() == 1)
        waitForUpdate(state);
}

void CTagDatabase::notifyCallback()
{
    {
        std::lock_guard<std::mutex> guard(callbackLock_);
        if (!callback_)
            return;
    }
    // The panel rebuilds on the GUI thread from the snapshot it takes there.
    handOver_.post([this] {
        // Fetched again on the GUI loop, so a callback removed in the meantime is not called. It
        // runs outside callbackLock_ and may therefore set or remove callbacks itself.
        Callback callback;
        {
            std::lock_guard<std::mutex> guard(callbackLock_);
            callback = callback_;
        }
        if (callback)
            callback();
    });
}

void CTagDatabase::run_update()
{
    Core::Threads::ScopedLock guard(&lock_);
    std::vector<std::string> references;
    CExpansionManager::getPresetListVector(references);
    auto next = std::make_shared<Snapshot>();
    bool stopped = false;
    for (size_t index = 0; index < references.size(); ++index) {
        const std::string& reference = references[index];
        if (onScanStep)
            onScanStep(index);
        if (runFlag_.load() == 0) {
            stopped = true;
            break;
        }
        ExpansionFile* file = CExpansionManager::getInstance().resolveContentReference(reference.c_str(), false);
        if (file == nullptr)
            continue;
        preset_entry_t entry = makeEntry(reference, "", "");
        read_preset_meta(file, entry);
        next->entries.push_back(entry);
        add_artist(next->artists, fieldText(entry.artist));
        delete file;
    }
    // A stopped scan commits nothing; the earlier snapshot and index file stay. The flag is read
    // again to catch a stop after the last preset.
    if (!stopped && runFlag_.load() == 1) {
        busy_.exchange(1);
        std::sort(next->artists.begin(), next->artists.end(), lessArtist);
        // Takes the whole list, including references that did not resolve: 10 references with 1
        // unresolved give 10 paths but 9 entries, so the two must not be indexed alike.
        next->presetPaths = std::move(references);
        commit(next);
        // Takes the entries from snapshot(), so the commit has to come first.
        write_preset_index();
        if (runFlag_.load() == 1)
            notifyCallback();
        busy_.exchange(0);
    }
    needsUpdate_ = false;
}

void CTagDatabase::read_preset_meta(ExpansionFile* file, preset_entry_t& entry)
{
    Core::CDataStore store;
    store.set_compress(true);
    store.set_scramble(true);
    uint32_t size = 0;
    void* data = file ? file->readData(&size) : nullptr;
    if (data != nullptr)
        store.load_from_memory(data, size);
    ExpansionFile::freeData(data);
    store.set_folder("%s", "");

    void* tags = nullptr;
    uint32_t tagBytes = 0;
    store.get_data("tag_list", &tags, &tagBytes);
    if (tags != nullptr && tagBytes == kTagListBytes)
        copyField(entry.tags, static_cast<const char*>(tags), strnlen(static_cast<const char*>(tags), tagBytes));
    else
        copyField(entry.tags, "", 0);

    std::string artist = storedString(store, "artist");
    // Upper case makes "Some Act" and "some act" one artist in the counts.
    for (char& c : artist)
        c = Core::upper_ascii(c);
    // The first alias found anywhere in the artist wins, so the order of the list decides between
    // overlapping ones; the replacement is taken as written.
    for (const auto& [alias, name] : artistAliases())
        if (!alias.empty() && artist.find(alias) != std::string::npos) {
            artist = name;
            break;
        }
    copyField(entry.artist, artist);
}

// Names are compared exactly: "A", "B", "A" gives A with 2 and B with 1. An empty artist is not
// counted.
void CTagDatabase::add_artist(std::vector<artist_entry_t>& list, const std::string& text)
{
    if (text.empty())
        return;
    for (artist_entry_t& artist : list)
        if (artist.name == text) {
            ++artist.count;
            return;
        }
    list.push_back({text, 1});
}

// Writes one folder per entry, "idx_0" upward, and the count under "info". An empty list or path
// returns false before a file is touched.
bool CTagDatabase::writeIndexFile(const std::string& path, const std::vector<preset_entry_t>& entries)
{
    if (entries.empty() || path.empty())
        return false;
    Core::CDataStore store;
    store.set_compress(true);
    store.set_scramble(true);
    for (size_t i = 0; i < entries.size(); ++i) {
        const preset_entry_t& entry = entries[i];
        store.set_folder("idx_%i", int(i));
        storeString(store, "fid", fieldText(entry.path));
        storeString(store, "tag", fieldText(entry.tags));
        storeString(store, "auth", fieldText(entry.artist));
    }
    store.set_folder("%s", "info");
    uint8_t count[4];
    Core::write_le32(count, static_cast<uint32_t>(entries.size()));
    store.set_data("num_files", count, sizeof count);
    return store.save_to_file(path.c_str());
}

// The result of loading is not checked: without a readable count the snapshot comes back empty,
// but not null.
std::shared_ptr<CTagDatabase::Snapshot> CTagDatabase::readIndexFile(const std::string& path)
{
    Core::CDataStore store;
    store.set_compress(true);
    store.set_scramble(true);
    if (!path.empty())
        store.load_from_file(path.c_str());
    store.set_folder("%s", "info");
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("num_files", &data, &size);
    // With a stored count of 5000000 and "idx_41" as the highest folder, 42 entries are read;
    // without such a folder the limit is -1 + 1 = 0. A negative count gives no entries either.
    const int32_t stored = data != nullptr && size == 4 ? int32_t(Core::read_le32(static_cast<const uint8_t*>(data))) : 0;
    // A damaged count must not make billions of empty entries: the entries end with the last
    // index folder the file holds. A missing one below it is an entry of empty texts.
    const int32_t count = std::min(stored, highestIndexFolder(store) + 1);
    auto next = std::make_shared<Snapshot>();
    for (int32_t i = 0; i < count; ++i) {
        store.set_folder("idx_%i", int(i));
        const std::string fid = storedString(store, "fid");
        const preset_entry_t entry = makeEntry(fid, storedString(store, "tag"), storedString(store, "auth"));
        next->entries.push_back(entry);
        add_artist(next->artists, fieldText(entry.artist));
        next->presetPaths.push_back(fid);
    }
    return next;
}

void CTagDatabase::write_preset_index()
{
    Core::Threads::ScopedLock guard(&lock_);
    Core::Threads::ScopedLock fileGuard(&indexFileLock.lock);
    // Without entries the file on disk stays as it is.
    writeIndexFile(indexFilePath(), snapshot()->entries);
}

void CTagDatabase::read_preset_index()
{
    Core::Threads::ScopedLock guard(&lock_);
    Core::Threads::ScopedLock fileGuard(&indexFileLock.lock);
    commit(readIndexFile(indexFilePath()));
    // The file may be older than the presets on disk, so the flag marks a scan as due;
    // run_update() clears it.
    needsUpdate_ = true;
}

}  // namespace Merra
