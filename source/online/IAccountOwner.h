#pragma once

// What the account client and record need of the window that owns them: where the links of an
// accepted reply go, and which expansions are installed.

#include <string>

namespace BManager {

class ContentManager;

class IAccountOwner {
public:
    virtual ~IAccountOwner() = default;

    // Absolute links and the version text of the last accepted account reply.
    virtual void set_installer_url(const std::string& url) = 0;
    virtual void set_manual_url(const std::string& url) = 0;
    virtual void set_installer_version(const char* version) = 0;
    // Null when the window has none; no expansion then counts as installed.
    virtual ContentManager* get_content_manager() = 0;
};

}  // namespace BManager
