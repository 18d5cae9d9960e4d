#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Merra {

class CFrame;

// Opens the modal import dialog for a content archive over the frame, unless one is open. The
// dialog itself is not built: each request is kept, path and frame, in order. GUI thread.
void openContentImportDialog(const char* path, CFrame* frame, int32_t flags);

// The same for an archive in memory (the bytes are copied); auto start begins the import at once.
void openContentImportDialogForData(const void* data, int32_t size, CFrame* frame, bool autoStart);

struct ContentImportRequest {
    std::string path;
    CFrame* frame;
    std::vector<uint8_t> data;  // an archive in memory; empty for a path
    bool autoStart = false;
};
const std::vector<ContentImportRequest>& getContentImportRequests();
void clearContentImportRequests();

}  // namespace Merra
