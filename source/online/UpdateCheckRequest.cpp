#include "source/online/UpdateCheckRequest.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "CORE/CString.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/RegistryValues.h"
#include "source/presets/CConfigStore.h"

namespace {

std::atomic<int> g_liveRequests{0};

constexpr const char* kMakerName = "BRENNIX";
constexpr const char* kLastCheckValue = "LastUpdateCheck";
constexpr const char* kSchemePrefix = "http://";
constexpr int kUpdatePort = 80;

struct SplitURL {
    std::string host;
    std::string path;
};

// Only a lower-case "http://" is a scheme; anything else is part of the host.
SplitURL splitURL(const std::string& url)
{
    const size_t start = url.rfind(kSchemePrefix, 0) == 0 ? std::strlen(kSchemePrefix) : 0;
    const size_t slash = url.find('/', start);
    if (slash == std::string::npos)
        return {url.substr(start), ""};
    return {url.substr(start, slash - start), url.substr(slash + 1)};
}

}  // namespace

UpdateCheckRequest::UpdateCheckRequest(int mode) : instanceNumber_(++g_liveRequests), mode_(mode)
{
    Core::Threads::create_lock(lock_);
}

UpdateCheckRequest::~UpdateCheckRequest()
{
    // A download that its task has not begun yet is not started at all.
    closing_.store(true);
    downloader_.stop();
    if (task_) {
        if (Core::Threads::is_other_thread(task_))
            Core::Threads::join_async(task_);
        Core::Threads::delete_task_thread(task_, 1);
        task_ = nullptr;
    }
    if (thread_)
        Core::Threads::wait_forever(thread_);
    --g_liveRequests;
    Core::Threads::destroy_lock(lock_);
}

void UpdateCheckRequest::registerSettings()
{
    CConfigStore::registerSetting(kUpdateServerHostSetting, "", "Update Server Host", 0, nullptr);
}

int UpdateCheckRequest::getInstanceCount() { return g_liveRequests.load(); }

void UpdateCheckRequest::setName(const char* name)
{
    std::snprintf(name_, sizeof name_, "%s", name ? name : "");
}

void UpdateCheckRequest::setListener(IUpdateCheckListener* listener)
{
    Core::Threads::lock(lock_);
    listener_ = listener;
    Core::Threads::unlock(lock_);
}

void UpdateCheckRequest::downloadToFile(const char* targetFile)
{
    const SplitURL split = splitURL(url_);
    // No server configured: nothing is sent.
    if (split.host.empty() || closing_.load()) {
        onDownloadEvent(Tolva::kDownloadFailed, 0.0f);
        return;
    }
    reportOutcome(downloader_.downloadToFile(split.host.c_str(), kUpdatePort, "%s", targetFile, &downloadEventThunk,
                                             this, split.path.c_str()));
}

void UpdateCheckRequest::downloadToDesktop()
{
    const std::string path = splitURL(url_).path;
    char desktop[2048];
    Core::get_special_folder(desktop, Core::kFolderDesktop, nullptr, sizeof desktop);
    const std::string target =
        std::string(desktop) + Core::get_file_title_str(path.c_str()) + Core::get_file_extension_str(path.c_str());
    downloadToFile(target.c_str());
}

int UpdateCheckRequest::downloadEventThunk(void* user, int kind, float value)
{
    return static_cast<UpdateCheckRequest*>(user)->onDownloadEvent(kind, value);
}

int UpdateCheckRequest::onDownloadEvent(int kind, float value)
{
    const bool locked = Core::Threads::try_lock(lock_);
    if (locked && listener_) {
        if (kind == Tolva::kDownloadProgress)
            listener_->updateProgress(value);
        else if (kind == Tolva::kDownloadFailed)
            listener_->updateFailed();
    }
    // A completed body is reported once the file is written (reportOutcome).
    if (locked)
        Core::Threads::unlock(lock_);
    return 1;
}

void UpdateCheckRequest::reportOutcome(int result)
{
    // A failed download was reported by its event already.
    if (result == Tolva::CSimpleHTTPDownloader::kResultDownloadFailed)
        return;
    if (result == Tolva::CSimpleHTTPDownloader::kResultOk)
        writeLastCheck();
    if (!Core::Threads::try_lock(lock_))
        return;
    if (listener_) {
        if (result == Tolva::CSimpleHTTPDownloader::kResultOk)
            listener_->updateFinished();
        else
            listener_->updateFailed();
    }
    Core::Threads::unlock(lock_);
}

void UpdateCheckRequest::writeLastCheck()
{
    Core::CStringBufferd<256> key;
    Core::make_registry_key_path(key, kMakerName, name_);
    char now[32];
    std::snprintf(now, sizeof now, "%llu", static_cast<unsigned long long>(std::time(nullptr)));
    Core::registry_write_string(key.c_str(), kLastCheckValue, now);
}
