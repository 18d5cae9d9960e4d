// The content manager's window destroyed while a login waits for the server: the destructor
// cancels and joins the worker, and the work it hands to the GUI thread never runs on the window
// that is gone.
#include <gtest/gtest.h>

#include <chrono>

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

}  // namespace
