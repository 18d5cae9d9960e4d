#include "source/content/ContentImportDialog.h"

#include <cstdint>
#include <utility>

namespace Merra {

namespace {

std::vector<ContentImportRequest>& requests()
{
    static std::vector<ContentImportRequest> list;
    return list;
}

}  // namespace

void openContentImportDialog(const char* path, CFrame* frame, int32_t /*flags*/)
{
    requests().push_back({path ? path : "", frame, {}, false});
}

void openContentImportDialogForData(const void* data, int32_t size, CFrame* frame, bool autoStart)
{
    ContentImportRequest request{"", frame, {}, autoStart};
    if (data && size > 0)
        request.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    requests().push_back(std::move(request));
}

const std::vector<ContentImportRequest>& getContentImportRequests() { return requests(); }

void clearContentImportRequests() { requests().clear(); }

}  // namespace Merra
