// The content manager's window: its pages and the start-up login with stored credentials
// against a TLS server on 127.0.0.1, the logout, the content location from the settings file,
// the close button, the generated background, and a destruction in a stalled login.
#include "source/online/views/CMGRBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "online/views/ContentManagerViewSupport.h"
#include "platform/os/OsRegistry.h"
#include "source/online/account_data_t.h"
#include "source/online/views/CMGRLogon.h"
#include "source/online/views/CMessageContainer.h"
#include "source/online/views/ContentManagerMessages.h"
#include "support/CutXmlTexts.h"

namespace {

using Merra::CColor;
using Merra::CMGRBase;
using Merra::CPoint;

constexpr const char* kEmail = "player@brennix.test";
constexpr const char* kPassword = "s3cret";

// Credentials must be stored and answers prepared before openWindow, because the window reads the
// stored account when it is opened. The tests therefore open it themselves instead of in a common
// set-up.
class CMGRBaseTest : public cmgrtest::WindowFixture {
protected:
    void storeCredentials(const char* password)
    {
        BManager::SaveStoredCredentials(kEmail, password, true);
    }
    void acceptLogins()
    {
        // The reply lists exactly one expansion, which lets tests tell a list filled by the login
        // from an empty one.
        server->answer(200, accounttest::accountReply(
                                "<expansionlist><expansion uid=\"5\" name=\"Five\"/></expansionlist>"));
    }
};

TEST_F(CMGRBaseTest, WithoutCredentialsTheLoginPageShowsAndTheStartUpDoesNothing)
{
    openWindow();
    EXPECT_TRUE(showing(CMGRBase::kLoginPageTag));
    EXPECT_EQ(window->getNbViews(), 4);  // two pages, the close button, the panel on top
    EXPECT_EQ(window->getView(3), window->getMessagePanel());
    // The start-up is triggered through the frame here, as the editor would do it. Other tests
    // call startup directly, and both ways must behave alike.
    frame->notify(nullptr, Merra::kTriggerStartup);
    EXPECT_FALSE(window->isStartupLoginRunning());
    EXPECT_FALSE(window->getMessagePanel()->isVisible());
    EXPECT_TRUE(server->requests().empty());
}

// An empty password stores the address alone, which is also the state that a logout leaves behind.
// The address is still loaded, but a start-up login needs both parts.
TEST_F(CMGRBaseTest, AStoredAddressWithoutAPasswordStartsNoLogin)
{
    storeCredentials("");
    openWindow();
    EXPECT_EQ(window->getAccount()->getEmail(), kEmail);
    window->startup();
    EXPECT_FALSE(window->isStartupLoginRunning());
    EXPECT_FALSE(window->getMessagePanel()->isVisible());
    EXPECT_TRUE(server->requests().empty());
}

// A refusal at start-up stays silent, because the user has not asked for this login. The same
// failure after a typed login shows the server's text in the error line.
TEST_F(CMGRBaseTest, RefusedStoredCredentialsBringTheLoginPageBackWithoutAnError)
{
    storeCredentials(kPassword);
    server->answer(403, "Wrong password");
    openWindow();
    frame->notify(nullptr, Merra::kTriggerStartup);
    Merra::CMessageContainer* panel = window->getMessagePanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getText(), "Try to log in, please wait!");
    EXPECT_FALSE(panel->isCloseButtonShown());
    // The panel disappears only once the answer has been handled, so it marks the moment from
    // which the remaining checks are valid.
    ASSERT_TRUE(pumpUntil([&] { return !panel->isVisible(); }));
    EXPECT_TRUE(showing(CMGRBase::kLoginPageTag));
    EXPECT_FALSE(window->getLogonPage()->getErrorLine()->isVisible());
    EXPECT_FALSE(notified("Notify:AccountDataUpdated"));
    // One request means that a refusal is not retried.
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(CMGRBaseTest, AcceptedStoredCredentialsShowTheAccountPageAfterTheUpdate)
{
    storeCredentials(kPassword);
    acceptLogins();
    openWindow();
    window->startup();
    // The notification is awaited rather than the page, so the checks that follow also prove that
    // the page has been switched by the time listeners hear of the update.
    ASSERT_TRUE(pumpUntil([&] { return notified("Notify:AccountDataUpdated"); }));
    EXPECT_TRUE(showing(CMGRBase::kAccountPageTag));
    EXPECT_FALSE(window->getMessagePanel()->isVisible());
    for (size_t k = 0; k < editor.notified.size(); ++k) {
        if (editor.notified[k] == "Notify:AccountDataUpdated") {
            EXPECT_EQ(editor.notifySenders[k], window);
        }
    }
    EXPECT_EQ(window->getAccount()->getExpansions().size(), 1u);
    EXPECT_EQ(window->getInstallerUrl(), server->baseUrl() + "/files/setup.exe");
    EXPECT_EQ(window->getInstallerVersion(), "1.5.0");
}

TEST_F(CMGRBaseTest, ASecondStartUpDuringTheLoginDoesNothing)
{
    storeCredentials(kPassword);
    acceptLogins();
    // The answer is held back to keep the first login running for as long as the test needs.
    // Otherwise it could finish before the second trigger and the test would prove nothing.
    server->holdAnswers();
    openWindow();
    window->startup();
    ASSERT_TRUE(server->waitForRequests(1));
    frame->notify(nullptr, Merra::kTriggerStartup);
    EXPECT_TRUE(window->isStartupLoginRunning());
    server->release();
    ASSERT_TRUE(pumpUntil([&] { return showing(CMGRBase::kAccountPageTag); }));
    // Counted after the first login has completed, so a second request started by the repeated
    // trigger would show up here.
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(CMGRBaseTest, LogoutShowsTheLoginPageEmptiesTheListAndKeepsOnlyTheAddress)
{
    storeCredentials(kPassword);
    acceptLogins();
    openWindow();
    window->startup();
    ASSERT_TRUE(pumpUntil([&] { return showing(CMGRBase::kAccountPageTag); }));
    // The user name is remembered before the logout because it has to survive it, unlike the
    // password and the expansion list.
    const std::string userName = window->getAccount()->getUserName();

    frame->notify(nullptr, Merra::kNotifyLogOut);
    EXPECT_TRUE(showing(CMGRBase::kLoginPageTag));
    EXPECT_TRUE(window->getAccount()->getExpansions().empty());
    EXPECT_EQ(window->getAccount()->getPassword(), "");
    EXPECT_EQ(window->getAccount()->getEmail(), kEmail);
    EXPECT_EQ(window->getAccount()->getUserName(), userName);
    EXPECT_STREQ(window->getLogonPage()->getPasswordField()->getText(), "");
    // The password has to vanish from three places: the account in memory, the input field and the
    // credential store.
    EXPECT_EQ(store.lookup_password(kEmail), "");
    // Loading into a fresh account reads what was really saved. The window's own account could
    // look right while the old password was still stored and came back at the next start.
    BManager::account_data_t reloaded;
    BManager::LoadStoredCredentials(reloaded);
    EXPECT_EQ(reloaded.getEmail(), kEmail);
    EXPECT_EQ(reloaded.getPassword(), "");
    EXPECT_TRUE(notified("Notify:LogOut"));  // the window's handler leaves it to the others
}

TEST_F(CMGRBaseTest, TheContentLocationIsTheSettingsFilesValue)
{
    struct Row {
        const char* name;
        const char* file;  // null: no file
        const char* location;
    } const rows[] = {
        {"the value", "<Quorvel><Other value=\"x\"/><ContentLocation value=\"/data/quorvel/\"/></Quorvel>",
         "/data/quorvel/"},
        {"no attribute", "<Quorvel><ContentLocation/></Quorvel>", ""},
        {"no element", "<Quorvel><Other value=\"x\"/></Quorvel>", ""},
        {"another root", "<Other><ContentLocation value=\"/x\"/></Other>", ""},
        {"not XML", "<<<", ""},
        {"no file", nullptr, ""},
    };
    const std::filesystem::path file = config.configFile();
    // The function is static and needs no window. Each row changes or removes the file and expects
    // a new result, so it must read the file on every call and not keep an earlier value.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removing the file first keeps one row's text from leaking into the next, and it is all
        // that the last row, with no text, needs.
        std::filesystem::remove(file);
        if (row.file) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << row.file;
        }
        EXPECT_EQ(CMGRBase::getContentLocation(), row.location);
    }
    // The base text already holds the complete element with its value but lacks the closing root
    // tag. An unfinished file must give an empty location, even where the value could be read from
    // it.
    for (const testsupport::CutXmlText& cut : testsupport::cutXmlTexts("<Quorvel><ContentLocation value=\"/data/quorvel/\"/>")) {
        SCOPED_TRACE(cut.name);
        // The folder exists by now because the rows above created it. Each stream replaces the
        // previous text and is closed at the end of the statement, before the file is read.
        std::ofstream(file, std::ios::binary) << cut.text;
        EXPECT_EQ(CMGRBase::getContentLocation(), "");
    }
}

TEST_F(CMGRBaseTest, TheCloseButtonHidesTheParentAndAsksTheFrameToClose)
{
    openWindow();
    // The point lies on the close button in the upper right corner of the window.
    press(CPoint(580, 15));
    EXPECT_FALSE(parent->isVisible());
    bool closed = false;
    // The flag is needed besides the sender check, since a loop that finds no such message would
    // pass without testing anything.
    for (size_t k = 0; k < editor.notified.size(); ++k)
        if (editor.notified[k] == "close bman") {
            closed = true;
            EXPECT_EQ(editor.notifySenders[k], nullptr);
        }
    EXPECT_TRUE(closed);
}

TEST_F(CMGRBaseTest, BothPagesDrawTheirGeneratedBackgrounds)
{
    storeCredentials(kPassword);
    acceptLogins();
    openWindow();
    auto login = paint();
    // The e-mail field's box and the log-in button under the page's own views.
    EXPECT_TRUE(cmgrtest::near(login->at(110, 270), CColor(103, 103, 103, 255))) << cmgrtest::text(login->at(110, 270));
    EXPECT_TRUE(cmgrtest::near(login->at(120, 750), CColor(46, 132, 196, 255))) << cmgrtest::text(login->at(120, 750));
    EXPECT_TRUE(cmgrtest::near(login->at(300, 600), CColor(82, 82, 82, 255)));
    // The close button's picture: its cross at the centre.
    EXPECT_GT(login->at(582, 18).red, 180) << cmgrtest::text(login->at(582, 18));

    window->startup();
    ASSERT_TRUE(pumpUntil([&] { return showing(CMGRBase::kAccountPageTag); }));
    auto main = paint();
    // The expansion list's frame.
    EXPECT_TRUE(cmgrtest::near(main->at(300, 600), CColor(62, 62, 64, 255))) << cmgrtest::text(main->at(300, 600));
}

TEST_F(CMGRBaseTest, DestroyedInAStalledLoginItReturnsAtOnceAndItsWorkNeverRuns)
{
    storeCredentials(kPassword);
    acceptLogins();
    server->holdAnswers();
    openWindow();
    window->startup();
    ASSERT_TRUE(server->waitForRequests(1));
    // The clock starts only after the request has reached the server, so the login is certainly
    // waiting for an answer when the window is destroyed.
    const auto start = std::chrono::steady_clock::now();
    closeWindow();
    // The server is still holding its answer here. Closing must therefore cancel the login, since
    // waiting for it would never end before the release below.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    server->release();
    // The answer is now let go and the queue is pumped several times, to give late work of the
    // destroyed window every chance to run. It must not.
    for (int k = 0; k < 20; ++k)
        windowSystem->pump();
    EXPECT_FALSE(notified("Notify:AccountDataUpdated"));
}

// Unlike the test above, this one does not wait for the request, so the cancel can meet the login
// at any early stage.
TEST_F(CMGRBaseTest, DestroyedRightAfterTheStartItStillReturnsAtOnce)
{
    // The cancel may come before the request has gone out.
    storeCredentials(kPassword);
    acceptLogins();
    server->holdAnswers();
    openWindow();
    window->startup();
    const auto start = std::chrono::steady_clock::now();
    closeWindow();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    server->release();
    windowSystem->pump();
    EXPECT_FALSE(notified("Notify:AccountDataUpdated"));
}

}  // namespace
