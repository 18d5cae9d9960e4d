#pragma once

// A skin's files in a folder on disk, so that the skin reader can follow the includes of the
// text sources the pictures are drawn from.

#include <string>

#include "source/skin/ISkinFileContainer.h"

namespace skintool {

class FolderSkinContainer : public Merra::ISkinFileContainer {
public:
    explicit FolderSkinContainer(std::string root_) : root(std::move(root_)) {}

    bool readFile(const char* name, void** buffer, int32_t* length) override;
    void freeBuffer(void* buffer) override;
    const char* getName() const override { return root.c_str(); }
    bool isValid() const override { return true; }
    bool isInternal() const override { return false; }

private:
    std::string root;
};

}  // namespace skintool
