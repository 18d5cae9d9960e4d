#include "source/online/ContentManager.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "CORE/CDirectoryIterator.h"
#include "CORE/CFastFile.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/CInfoFileReader.h"
#include "source/online/CExpansionImporter.h"

namespace BManager {

namespace {

// The leading digits of the "UID" value; 0 for no text, no key or no digits.
uint64_t uidOfInfo(const char* text, uint64_t size)
{
    if (text == nullptr || size == 0)
        return 0;
    CInfoFileReader reader(text, static_cast<uint32_t>(size));
    return static_cast<uint64_t>(Core::parse_uint_prefix(reader.getString("UID")));
}

// The worker's steps: every ".quorvelcontent" entry is inflated next to the archive.
void unpackArchive(const std::string& archivePath, const ContentManager::ProgressCallback& progress,
                   const ContentManager::UnpackedCallback& done, const std::atomic<bool>& closing)
{
    Core::CFastFile archive;
    const Core::CFastFile::ZipEntry* first = archive.open_zip_path(archivePath.c_str());
    if (first == nullptr)
        return;
    const std::string folder = Core::get_file_directory_str(archivePath.c_str());
    const auto reportProgress = [&](float fraction) {
        if (progress && !closing.load())
            progress(fraction);
    };
    bool extracted = false;
    bool lastSucceeded = false;
    std::string lastPath;
    for (const Core::CFastFile::ZipEntry* entry = first; entry != nullptr && !closing.load(); entry = entry->next) {
        if (entry->uncompressed_size == 0 || !Core::has_extension(entry->name, "quorvelcontent"))
            continue;
        // A name that would leave the archive's folder is damaged data.
        if (!Core::is_contained_name(entry->name))
            continue;
        lastPath = folder + entry->name;
        lastSucceeded = archive.extract_entry_to_file(entry, lastPath.c_str(), reportProgress) == 0;
        extracted = true;
    }
    archive.close();
    if (extracted && lastSucceeded && done && !closing.load())
        done(lastPath);
}

}  // namespace

ContentManager::ContentManager() : closing(std::make_shared<std::atomic<bool>>(false)) {}

ContentManager::~ContentManager()
{
    // The owner is going away: whatever the workers still do reaches nobody.
    closing->store(true);
    wait_for_unpacking();
}

std::vector<ContentManager::Worker> ContentManager::take_workers()
{
    std::lock_guard<std::mutex> guard(workers_lock);
    std::vector<Worker> running;
    running.swap(workers);
    return running;
}

void ContentManager::wait_for_unpacking()
{
    for (Worker& worker : take_workers())
        if (worker.thread.joinable())
            worker.thread.join();
}

void ContentManager::reap_finished_workers()
{
    std::lock_guard<std::mutex> guard(workers_lock);
    for (auto it = workers.begin(); it != workers.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

void ContentManager::set_content_path(const char* path)
{
    installed_ids.clear();
    content_path = path ? path : "";
}

uint64_t ContentManager::read_folder_uid(const std::string& folder) const
{
    Core::CFastFile file;
    uint64_t size = 0;
    char* text = static_cast<char*>(file.read_all_path((folder + "/.info").c_str(), &size));
    const uint64_t uid = uidOfInfo(text, size);
    std::free(text);
    return uid;
}

uint64_t ContentManager::read_container_uid(const std::string& path) const
{
    CExpansionContainerFile container;
    container.open(path.c_str());
    uint64_t size = 0;
    char* text = static_cast<char*>(container.readEntry(".info", &size));
    const uint64_t uid = uidOfInfo(text, size);
    std::free(text);
    container.close();
    return uid;
}

void ContentManager::scan_installed_expansions()
{
    const std::string folder = content_path + "/expansions";
    std::vector<std::string> names;
    Core::list_files(folder.c_str(), names);
    for (const std::string& name : names) {
        // Drops "." and "..", hidden folders and one-letter names.
        if (name.size() < 2 || name[1] == '.')
            continue;
        if (!Core::has_extension(name.c_str(), "qvxp"))
            continue;
        const bool isFolder = name[0] == '/';
        installed_ids.push_back(isFolder ? read_folder_uid(folder + name) : read_container_uid(folder + "/" + name));
    }
}

bool ContentManager::is_expansion_installed(uint64_t uid) const
{
    for (const uint64_t installed : installed_ids)
        if (installed == uid)
            return true;
    return false;
}

bool ContentManager::unzip_expansions(const char* archivePath, ProgressCallback progress, UnpackedCallback done)
{
    reap_finished_workers();
    std::string archive = archivePath ? archivePath : "";
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> guard(workers_lock);
    try {
        std::thread thread([archive = std::move(archive), progress = std::move(progress), done = std::move(done),
                            stop = closing, finished] {
            try {
                unpackArchive(archive, progress, done, *stop);
            } catch (...) {
                // Out of memory while reading the directory: the archive counts as unreadable.
            }
            finished->store(true);
        });
        workers.push_back({std::move(thread), finished});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool ContentManager::import_expansion(const char* file, const ProgressCallback& progress, const DoneCallback& done)
{
    CExpansionImporter importer(content_path);
    const std::atomic<int> running{1};
    std::string errorText;
    return importer.ImportContent(file, progress, done, CExpansionImporter::TargetCallback(), &running, errorText, true);
}

}  // namespace BManager
