#include "source/content/ContentImportDialog.h"

#include <cstdint>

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
    requests().push_back({path ? path : "", frame});
}

const std::vector<ContentImportRequest>& getContentImportRequests() { return requests(); }

void clearContentImportRequests() { requests().clear(); }

}  // namespace Merra
