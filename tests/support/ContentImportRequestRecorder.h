#pragma once

// The content import requests the editor makes while a recorder lives, in order. GUI thread.

#include <vector>

#include "source/content/ContentImportDialog.h"

namespace testsupport {

class ContentImportRequestRecorder {
public:
    ContentImportRequestRecorder()
    {
        Merra::setContentImportRequestListener(
            [this](const Merra::ContentImportRequest& request) { requests_.push_back(request); });
    }
    ~ContentImportRequestRecorder() { Merra::setContentImportRequestListener(nullptr); }
    ContentImportRequestRecorder(const ContentImportRequestRecorder&) = delete;
    ContentImportRequestRecorder& operator=(const ContentImportRequestRecorder&) = delete;

    const std::vector<Merra::ContentImportRequest>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

private:
    std::vector<Merra::ContentImportRequest> requests_;
};

}  // namespace testsupport
