#pragma once

#include <string>

namespace os {

// A shared object loaded at run time the way a host loads a plug-in; the destructor unloads it.
class LoadedModule {
public:
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Resolves every symbol at once and keeps them local to the module. On failure the reason
    // is in getError().
    bool load(const std::string& path);
    void unload();
    bool isLoaded() const { return handle_ != nullptr; }
    // Null when the module exports no such symbol.
    void* findSymbol(const char* name) const;
    // The loader's handle, which some module entries ask for; null while nothing is loaded.
    void* nativeHandle() const { return handle_; }
    const std::string& getError() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace os
