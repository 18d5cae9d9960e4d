#pragma once

#include "source/files/IContentResolver.h"

// The content library's answers to the file readers: CExpansionManager's content references.
class ExpansionContentResolver final : public IContentResolver {
public:
    bool isContentReference(const char* path) const override;
    std::string resolvePath(const char* path) const override;
    Core::IStreamInterface* openContentStream(const char* path) const override;
    IContentFile* resolveContentReference(const char* path) const override;
    std::string makeContentReference(const char* path) const override;
    bool findExpansionOfReference(const char* reference, ContentExpansion* found) const override;
    int64_t getReferenceId(const char* reference) const override;
    std::string getExpansionName(int64_t id) const override;
    void addListener(CQuorvel* core) const override;
    void removeListener(CQuorvel* core) const override;
};

// Installs the resolver for the file readers. Runs by itself when the content layer is loaded
// (the module, or a program linking the whole system); calling it again does nothing more.
void installContentResolver();
