#include "source/online/CDownloadManager.h"

#include <cstring>

#include "CORE/HttpCodecs.h"
#include "CORE/PathUtils.h"
#include "source/online/WwwClient.h"

namespace BManager::www {

namespace {

constexpr Core::http::DownloadPauses kContentPauses{1000, 1000, 30000};

}  // namespace

CDownloadManager::CDownloadManager() : engine(kContentPauses) {}

CDownloadManager::~CDownloadManager() = default;

bool CDownloadManager::append_download_with_new_name(uint64_t id, const std::string& url, const std::string& folder,
                                                     const std::string& name, ProgressCallback on_progress,
                                                     std::function<void()> on_complete)
{
    return engine.append(id, url, part_file_path(folder, url, name), std::move(on_progress), std::move(on_complete));
}

bool CDownloadManager::append_download(uint64_t id, const std::string& url, const std::string& folder,
                                       ProgressCallback on_progress, std::function<void()> on_complete)
{
    return append_download_with_new_name(id, url, folder, std::string(), std::move(on_progress), std::move(on_complete));
}

std::string CDownloadManager::part_file_path(const std::string& folder, const std::string& url, const std::string& name)
{
    std::string path = folder;
    if (!path.empty())
        Core::add_trailing_slash(path);
    // Decoded once; a decoded separator or NUL could otherwise leave the folder or cut the path.
    std::string decoded = Core::http::url_decode(name.empty() ? get_url_path(url.c_str()) : name);
    decoded.resize(std::strlen(decoded.c_str()));
    path += Core::get_last_path_component(decoded.c_str());
    path += ".download";
    return path;
}

std::string CDownloadManager::final_file_path(const std::string& folder, const std::string& url,
                                             const std::string& name)
{
    // The engine's own rule: everything before the first ".download".
    std::string path = part_file_path(folder, url, name);
    path.resize(path.find(".download"));
    return path;
}

void CDownloadManager::set_pauses(Core::http::DownloadPauses pauses) { engine.set_pauses(pauses); }

}  // namespace BManager::www
