// The content manager's window destroyed while a login waits for the server: the destructor
// cancels and joins the worker, and the work it hands to the GUI thread never runs on the window
// that is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "online/views/ContentManagerViewSupport.h"
#include "source/online/views/CMGRLogon.h"

namespace {

class CMGRBaseThreadTest : public cmgrtest::WindowFixture {};

TEST_F(CMGRBaseThreadTest, DestroyedInAStartUpLoginItJoinsTheWorkerAndDropsItsWork)
{
    BManager::SaveStoredCredentials("player@brennix.test", "s3cret", true);
    server->answer(200, accounttest::accountReply("<expansionlist></expansionlist>"));
    server->holdAnswers();
    openWindow();
    window->startup();
    ASSERT_TRUE(server->waitForRequests(1));
    // A click past the wait panel starts no second login on the same client.
    window->getLogonPage()->onLoginClicked(0);
    EXPECT_FALSE(window->getLogonPage()->isLoggingIn());
    const auto start = std::chrono::steady_clock::now();
    closeWindow();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    server->release();
    for (int k = 0; k < 20; ++k)
        windowSystem->pump();
    EXPECT_FALSE(notified("Notify:AccountDataUpdated"));
    EXPECT_FALSE(notified("Notify:LoginSucessfull"));
}

TEST_F(CMGRBaseThreadTest, DestroyedInALoginOfItsPageItJoinsTheWorker)
{
    server->answer(200, accounttest::accountReply("<expansionlist></expansionlist>"));
    server->holdAnswers();
    openWindow();
    Merra::CMGRLogon* page = window->getLogonPage();
    page->getEmailField()->setText("player@brennix.test");
    page->getPasswordField()->setText("s3cret");
    page->onLoginClicked(0);
    ASSERT_TRUE(server->waitForRequests(1));
    // The window's start-up waits for the page's login to end.
    window->startup();
    EXPECT_FALSE(window->isStartupLoginRunning());
    closeWindow();
    server->release();
    for (int k = 0; k < 20; ++k)
        windowSystem->pump();
    EXPECT_FALSE(notified("Notify:LoginSucessfull"));
}

// The account client's worker tells the window the installer and manual links and the
// installer's version as it reads a login's reply, while the GUI thread reads them for the
// account page: the window keeps them on the GUI thread, so every read sees a whole text.
TEST_F(CMGRBaseThreadTest, LinksToldOnTheLoginWorkerReachTheWindowOnTheGuiThread)
{
    openWindow();
    windowSystem->pump();  // this thread becomes the GUI thread
    BManager::IAccountOwner* owner = window;
    constexpr int32_t kReplies = 300;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int32_t n = 0; n < kReplies; ++n) {
            const std::string number = std::to_string(n);
            owner->set_installer_url("https://account.test/files/setup-" + number + ".exe");
            owner->set_manual_url("https://account.test/manual-" + number + ".pdf");
            owner->set_installer_version(n % 2 ? "1.5.0" : "1.4.0");
        }
        done = true;
    });
    while (!done.load()) {
        const std::string installer = window->getInstallerUrl();
        EXPECT_TRUE(installer.empty() || installer.rfind("https://account.test/files/setup-", 0) == 0) << installer;
        (void)window->is_installer_update_available();
        windowSystem->pump();
    }
    worker.join();
    windowSystem->pump();
    const std::string last = std::to_string(kReplies - 1);
    EXPECT_EQ(window->getInstallerUrl(), "https://account.test/files/setup-" + last + ".exe");
    EXPECT_EQ(window->getManualUrl(), "https://account.test/manual-" + last + ".pdf");
    EXPECT_EQ(window->getInstallerVersion(), "1.5.0");
    EXPECT_TRUE(window->is_installer_update_available());
    closeWindow();
}

}  // namespace
