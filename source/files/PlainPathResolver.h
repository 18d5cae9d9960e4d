#pragma once

#include "source/files/IContentResolver.h"

// Reads every path as a file on disk and knows no content references: the resolver of a
// program without the content library.
class PlainPathResolver final : public IContentResolver {
public:
    bool isContentReference(const char* /*path*/) const override { return false; }
    std::string resolvePath(const char* path) const override;
    Core::IStreamInterface* openContentStream(const char* path) const override;
    IContentFile* resolveContentReference(const char* path) const override;
    std::string makeContentReference(const char* /*path*/) const override { return {}; }
    bool findExpansionOfReference(const char* /*reference*/, ContentExpansion* /*found*/) const override
    {
        return false;
    }
    int64_t getReferenceId(const char* /*reference*/) const override { return 0; }
    std::string getExpansionName(int64_t /*id*/) const override { return "unknown expansion"; }
    // Paths on disk never change under the core.
    void addListener(CQuorvel* /*core*/) const override {}
    void removeListener(CQuorvel* /*core*/) const override {}
};
