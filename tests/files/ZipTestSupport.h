#pragma once

// Builds small zip archives in memory for the package tests, through minizip.

#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

#include "FilesTestSupport.h"

namespace filestest {

// A deflated zip archive of the named entries, in this order.
inline Bytes makeZip(const TemporaryFolder& folder, const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string path = folder.path("package.zip");
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
        if (!content.empty()) {
            EXPECT_EQ(zipWriteInFileInZip(archive, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
        }
        EXPECT_EQ(zipCloseFileInZip(archive), ZIP_OK);
    }
    EXPECT_EQ(zipClose(archive, nullptr), ZIP_OK);
    return readFile(path);
}

}  // namespace filestest
