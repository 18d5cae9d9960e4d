#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Merra {

class CFrame;

// Opens the modal import dialog for a content archive over the frame, unless one is open. The
// dialog itself is not built: each request is kept, path and frame, in order. GUI thread.
void openContentImportDialog(const char* path, CFrame* frame, int32_t flags);

struct ContentImportRequest {
    std::string path;
    CFrame* frame;
};
const std::vector<ContentImportRequest>& getContentImportRequests();
void clearContentImportRequests();

}  // namespace Merra
