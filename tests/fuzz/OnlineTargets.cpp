// Fuzz targets of the online services' text codecs, which read URLs and Base64 texts from
// servers.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "CORE/HttpCodecs.h"
#include "fuzz/FuzzTargets.h"
#include "source/online/CDownloadManager.h"

QV_FUZZ_TARGET(httpCodecs, "http-codecs")
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = Core::http::url_decode(text);
    // Decoding never grows a text; encoding what it decoded gives it back.
    if (decoded.size() > text.size())
        std::abort();
    const std::string bytes = Core::http::base64_decode(text);
    if (Core::http::base64_decode(Core::http::base64_encode(bytes)) != bytes)
        std::abort();
    if (Core::http::url_decode(Core::http::url_encode(decoded)) != decoded.substr(0, decoded.find('\0')))
        std::abort();
    // A name from a URL never leaves the folder.
    const std::string part = BManager::www::CDownloadManager::part_file_path("dl", "http://h/" + text, "");
    if (part.find_first_of("/\\", 3) != std::string::npos)
        std::abort();
}

namespace fuzz {

void addOnlineSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    const std::string texts[] = {"files/a%20b%26c%2F%C3%A9.zip", "100%25+done%4", "YWJj ZGVmYQ==YWI=",
                                 "..%2F..%5Cx.zip%00.exe"};
    for (const std::string& text : texts)
        seeds["http-codecs"].push_back(std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace fuzz
