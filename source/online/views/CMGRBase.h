#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CViewContainer.h"
#include "source/online/IAccountOwner.h"
#include "lib/Merra_GuiHandOver.h"

namespace BManager {
class CAccountClient;
class ContentManager;
class account_data_t;
namespace www {
class CDownloadManager;
}
}  // namespace BManager

namespace Merra {

class CMGRLogon;
class CMessageContainer;

// The content manager's window: it owns the account record and client, the content and
// download managers and a message panel, and switches between its login page (tag 1) and its
// account page (tag 5). With stored credentials it logs in on a thread of its own. Workers reach
// the views only through work handed to the GUI thread, which does nothing once the window is
// gone.
class CMGRBase : public CViewContainer, public BManager::IAccountOwner {
public:
    static constexpr int32_t kLoginPageTag = 1;
    static constexpr int32_t kAccountPageTag = 5;

    // Builds the window over the rectangle in the parent's frame; nothing adds or opens it.
    CMGRBase(const CRect& size, CViewContainer* parent);
    // Ends a running login and waits for the workers before it lets go of what they use.
    ~CMGRBase() override;

    // The window's own visibility only; the children keep theirs.
    void setVisible(bool visible) override;

    // Logs in with the stored credentials on a thread of its own; nothing without them or while
    // this or the login page's login runs.
    void startup();
    void showPage(int32_t tag);
    void showAccountPage();
    // The message panel in front of everything; kind 4 hides it. GUI thread.
    void showMessage(uint32_t kind, const std::string& text);
    // The "ContentLocation" of the global settings file; empty when missing.
    static std::string getContentLocation();

    // The login's worker tells these: the GUI thread keeps them, before the login's end shows.
    void set_installer_url(const std::string& url) override;
    void set_manual_url(const std::string& url) override;
    void set_installer_version(const char* version) override;
    BManager::ContentManager* get_content_manager() override { return contentManager; }
    // The account offers an installer newer than this plug-in.
    bool is_installer_update_available() const;
    // "major.minor.patch" read with "%i" fields (missing ones 1, 0, 0) packed as
    // major << 16 | minor << 8 | patch, unmasked; 1.0.0 for a text without a '.'.
    static int32_t packVersion(const char* text);

    BManager::account_data_t* getAccount() const { return account; }
    BManager::CAccountClient* getAccountClient() const { return accountClient; }
    BManager::www::CDownloadManager* getDownloadManager() const { return downloadManager; }
    CMessageContainer* getMessagePanel() const { return messagePanel; }
    const std::vector<CView*>& getPages() const { return pages; }
    CMGRLogon* getLogonPage() const { return logonPage; }
    const std::string& getInstallerUrl() const { return installerUrl; }
    const std::string& getManualUrl() const { return manualUrl; }
    const std::string& getInstallerVersion() const { return installerVersion; }
    bool isStartupLoginRunning() const { return startupRunning.load(); }
    // For the pages' workers.
    GuiHandOver& handOver() { return handOver_; }
    // Cancels the login of a worker that runs while running is set, then joins and frees it.
    void endLogin(std::thread*& worker, const std::atomic<bool>& running);

    const char* const version = "1.4.2";

private:
    void addPage(CView* page, int32_t tag);
    void addCloseButton();
    void startupLogin();
    void logout();
    // On the GUI thread at once, else at the GUI loop's next pass while the window lives.
    void onGuiThread(std::function<void()> work);

    std::string installerUrl;
    std::string manualUrl;
    std::string installerVersion;
    BManager::account_data_t* account = nullptr;
    BManager::CAccountClient* accountClient = nullptr;
    BManager::ContentManager* contentManager = nullptr;
    CMessageContainer* messagePanel = nullptr;
    std::thread* startupThread = nullptr;
    std::atomic<bool> closing{false};
    std::vector<CView*> pages;
    BManager::www::CDownloadManager* downloadManager = nullptr;
    Core::Threads::Lock lock;

    CViewContainer* parent;  // hidden by the close button
    CMGRLogon* logonPage = nullptr;
    std::atomic<bool> startupRunning{false};
    GuiHandOver handOver_;
};

}  // namespace Merra
