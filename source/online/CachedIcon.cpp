#include "source/online/CachedIcon.h"

#include <atomic>
#include <random>
#include <string>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "lib/Merra_CBitmap.h"
#include "CORE/MD5.h"
#include "source/online/WwwClient.h"

namespace BManager {

namespace {

// The digest of the URL, with the picture's own extension when it has one we know.
std::string cacheFileName(const char* url)
{
    char digest[33];
    MD5HexDigest(url, digest);
    std::string path = www::get_url_path(url);
    path = path.substr(0, path.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name = digest;
    if (Core::has_extension(last.c_str(), "png"))
        name += ".png";
    else if (Core::has_extension(last.c_str(), "jpg"))
        name += ".jpg";
    return name;
}

// A name of its own beside the target, so that a cut-off or concurrent fetch never leaves a
// partial picture under the cache name.
std::string temporaryPath(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    return target + "." + std::to_string(random()) + "-" + std::to_string(counter++) + ".part";
}

// Only a whole 200 reply of at most the size limit is kept.
void fetchInto(const char* url, const std::string& localPath)
{
    std::unique_ptr<httplib::ClientImpl> client = www::create_client(url);
    if (!client)
        return;
    std::string body;
    bool accepted = false;
    const httplib::Result result = client->Get(
        www::get_url_path(url).c_str(),
        [&](const httplib::Response& response) {
            accepted = response.status == 200;
            return accepted;
        },
        [&](const char* data, size_t length) {
            if (body.size() + length > kMaxCachedIconBytes) {
                accepted = false;
                return false;
            }
            body.append(data, length);
            return true;
        });
    if (!result || !accepted || result->status != 200)
        return;
    const std::string temporary = temporaryPath(localPath);
    if (Core::write_file_bytes(temporary.c_str(), body.data(), static_cast<uint32_t>(body.size())) != 0 ||
        !Core::move_file(temporary, localPath, true))
        Core::remove_file(temporary.c_str());
}

}  // namespace

const char* cached_icon_folder()
{
    static const std::string folder = [] {
        char buffer[2048];
        std::string path = Core::get_special_folder(buffer, Core::kFolderCommonAppData, "Brennix/KDR Quorvel/bman/cache",
                                                    sizeof buffer);
        if (!path.empty() && !Core::directory_exists(path.c_str()))
            Core::create_directories(path.c_str());
        return path;
    }();
    return folder.c_str();
}

Merra::CBitmap* load_cached_icon(const char* url)
{
    if (url == nullptr)
        url = "";
    std::string localPath = cached_icon_folder();
    if (localPath.empty())
        return new Merra::CBitmap();
    Core::add_trailing_slash(localPath);
    localPath += cacheFileName(url);
    if (!Core::file_exists(localPath.c_str()))
        fetchInto(url, localPath);
    return new Merra::CBitmap(localPath.c_str(), true);
}

}  // namespace BManager
