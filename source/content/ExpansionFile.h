#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "source/files/IContentFile.h"

class CExpansion;

// A file that a path or content reference stands for, inside an expansion or on disk.
class ExpansionFile final : public IContentFile {
public:
    enum Kind { kOnDisk = 0, kInContainer = 1 };

    // Null expansion: a plain file at the absolute path. A container expansion's file has the
    // relative path (with its leading '/') as its path.
    ExpansionFile(CExpansion* expansion, std::string absolutePath, std::string contentReference);
    // The file at a path relative to the expansion's root (beginning with '/').
    ExpansionFile(CExpansion* expansion, const char* relativePath);

    // 0 for a file on disk, 1 for an entry of an expansion's container file.
    int getKind() const;

    CExpansion* getExpansion() const { return expansion; }
    const std::string& getAbsolutePath() const override { return absolutePath; }
    const std::string& getContentReference() const override { return contentReference; }

    // A container's entry is read from the container (unmasked).
    void* readData(uint64_t* size) override;
    using IContentFile::readData;

    // After a rename in the browser: the preset-folder list's entry of this file takes the new
    // path's file name. The list is built first when empty.
    void renameInPresetFolderList(const char* newPath);

private:
    CExpansion* expansion;
    // A rescan may drop the expansion while its file is read: the file keeps it alive.
    std::shared_ptr<CExpansion> keepAlive;
    std::string absolutePath;
    std::string contentReference;
};
