#include "CORE/CDownloadManager.h"

#include "CORE/PathUtils.h"

namespace Core::http {

CDownloadManager::CDownloadManager() : engine(DownloadPauses{}) {}

CDownloadManager::~CDownloadManager() = default;

bool CDownloadManager::append_download(uint64_t id, const std::string& url, const std::string& folder,
                                       std::function<void(float)> on_progress, std::function<void()> on_complete)
{
    return engine.append(id, url, part_file_path(folder, url), std::move(on_progress), std::move(on_complete));
}

std::string CDownloadManager::part_file_path(const std::string& folder, const std::string& url)
{
    std::string path = folder;
    if (!path.empty())
        add_trailing_slash(path);
    // The last component after '/' and then after '\': the name never leaves the folder.
    path += get_last_path_component(get_request_path(url.c_str()).c_str());
    path += ".download";
    return path;
}

}  // namespace Core::http
