// The login page on typed text and clicks: its checks of the two texts and their error lines,
// a login against a TLS server on 127.0.0.1 that succeeds or fails, clicks during a login,
// "Notify:LogOut", a stored account, and the log-in button's shades.
#include "source/online/views/CMGRLogon.h"

#include <gtest/gtest.h>

#include <chrono>

#include "Controls/Merra_TextEdit.h"
#include "online/views/ContentManagerViewSupport.h"
#include "source/online/account_data_t.h"
#include "source/online/views/CMGRBase.h"
#include "source/online/views/CMGRSingleActionButton.h"
#include "source/online/views/CMessageContainer.h"
#include "source/online/views/ContentManagerMessages.h"

namespace {

using Merra::CColor;
using Merra::CMGRBase;
using Merra::CPoint;
using Merra::CRect;

// Opens the window for each test and keeps a pointer to its login page. The page belongs to the
// window, so the pointer must not be used after closeWindow.
class CMGRLogonTest : public cmgrtest::WindowFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since openWindow relies on what the fixture prepares.
        WindowFixture::SetUp();
        openWindow();
        page = window->getLogonPage();
    }
    // Goes through typing and a click, as a user would, so the page's own checks decide whether a
    // request is sent.
    void logIn(const std::string& email, const std::string& password)
    {
        type(page->getEmailField(), email);
        type(page->getPasswordField(), password);
        click(page->getLoginButton());
    }
    std::string errorText() const { return page->getErrorLine()->getText(); }

    Merra::CMGRLogon* page = nullptr;
};

TEST_F(CMGRLogonTest, ChildrenSitAtTheirPlaces)
{
    auto same = [](const CRect& r, const CRect& e) {
        return r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom;
    };
    EXPECT_TRUE(same(page->getEmailField()->getViewSize(), CRect(101, 232, 499, 280)));
    EXPECT_TRUE(same(page->getPasswordField()->getViewSize(), CRect(101, 392, 499, 440)));
    EXPECT_TRUE(same(page->getErrorLine()->getViewSize(), CRect(0, 880, 600, 900)));
    EXPECT_TRUE(same(page->getLoginButton()->getViewSize(), CRect(101, 677, 499, 760)));
    // The hints are ordinary text in the fields. An untouched page therefore submits "email" as
    // its address, which the next test expects to be refused.
    EXPECT_STREQ(page->getEmailField()->getText(), "email");
    EXPECT_STREQ(page->getPasswordField()->getText(), "password");
    EXPECT_TRUE(page->getPasswordField()->isPassword());
    EXPECT_FALSE(page->getEmailField()->isPassword());
    EXPECT_EQ(page->getEmailField()->editFontSize(), 18);
    EXPECT_FALSE(page->getErrorLine()->isVisible());
    EXPECT_EQ(page->getBlendMode(), 2000);
}

TEST_F(CMGRLogonTest, TheTextsAreCheckedBeforeAnyRequest)
{
    struct Row {
        const char* name;
        const char* email;     // null: untouched
        const char* password;  // null: untouched
        // A null leaves the field alone while an empty string clears it. All rows run on one
        // window and texts carry over, so the untouched row has to stay first.
        const char* error;
    } const rows[] = {
        {"untouched fields", nullptr, nullptr, "Please enter a valid email address!"},
        {"no '@'", "player.brennix.test", "pw", "Please enter a valid email address!"},
        {"'@' first", "@brennix.test", "pw", "Please enter a valid email address!"},
        {"last '.' before the '@'", "pla.yer@brennix", "pw", "Please enter a valid email address!"},
        {"no password", "player@brennix.test", "", "Please enter a password!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.email)
            type(page->getEmailField(), row.email);
        if (row.password)
            type(page->getPasswordField(), row.password);
        click(page->getLoginButton());
        EXPECT_EQ(errorText(), row.error);
        EXPECT_TRUE(page->getErrorLine()->isVisible());
        EXPECT_FALSE(window->getMessagePanel()->isVisible());
        EXPECT_FALSE(page->isLoggingIn());
        // The typed address reaches the account even when the check refuses it. For the untouched
        // row that is the hint text.
        EXPECT_EQ(window->getAccount()->getEmail(), row.email ? row.email : "email");
    }
    // Counted after all rows, so none of the refused texts has led to a request.
    EXPECT_TRUE(server->requests().empty());

    auto canvas = paint();
    // Right of the left-aligned text.
    EXPECT_TRUE(cmgrtest::near(canvas->at(590, 890), CColor(80, 0, 0, 255))) << cmgrtest::text(canvas->at(590, 890));
    int red = 0;
    for (int x = 0; x < 600; ++x)
        red = std::max<int>(red, canvas->at(x, 890).red);
    EXPECT_GT(red, 230);
}

TEST_F(CMGRLogonTest, AGoodLoginWaitsThenShowsTheAccountPage)
{
    server->answer(200, accounttest::accountReply("<expansionlist></expansionlist>"));
    // The answer is held so that the waiting panel can be examined while the login is surely still
    // running.
    server->holdAnswers();
    logIn("player@brennix", "s3cret");  // no '.' at all is accepted
    Merra::CMessageContainer* panel = window->getMessagePanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getText(), "Logging in, please wait!");
    EXPECT_FALSE(panel->isCloseButtonShown());
    ASSERT_TRUE(server->waitForRequests(1));
    server->release();
    ASSERT_TRUE(pumpUntil([&] { return showing(CMGRBase::kAccountPageTag); })) << errorText();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(page->getErrorLine()->isVisible());
    // The flag starts as false, so the check fails both when the message is missing and when its
    // last sender is not the login page.
    bool fromPage = false;
    for (size_t k = 0; k < editor.notified.size(); ++k)
        if (editor.notified[k] == "Notify:LoginSucessfull")
            fromPage = editor.notifySenders[k] == page;
    EXPECT_TRUE(fromPage);
    EXPECT_TRUE(notified("Notify:AccountDataUpdated"));
    // The password typed by the user is in the credential store after a successful login, from
    // where a later start can use it.
    EXPECT_EQ(store.lookup_password("player@brennix"), "s3cret");
}

// The body of the error reply is shown to the user word for word, and the waiting panel must be
// gone so that it does not cover the line.
TEST_F(CMGRLogonTest, AFailureShowsTheServersTextAndNoPanel)
{
    server->answer(401, "Unknown account or wrong password");
    logIn("player@brennix.test", "wrong");
    ASSERT_TRUE(pumpUntil([&] { return page->getErrorLine()->isVisible(); }));
    EXPECT_EQ(errorText(), "Unknown account or wrong password");
    EXPECT_FALSE(window->getMessagePanel()->isVisible());
    EXPECT_TRUE(showing(CMGRBase::kLoginPageTag));
    EXPECT_FALSE(notified("Notify:LoginSucessfull"));
}

TEST_F(CMGRLogonTest, ClicksDuringALoginAreIgnored)
{
    server->answer(401, "no");
    server->holdAnswers();
    logIn("player@brennix.test", "first");
    ASSERT_TRUE(server->waitForRequests(1));
    ASSERT_TRUE(page->isLoggingIn());
    // The field is changed during the login so that an accepted second click would be noticed: it
    // would put "second" into the account.
    page->getPasswordField()->setText("second");
    // The handler is called directly, so the click is refused by the page itself and not merely
    // kept away by the panel on top.
    page->onLoginClicked(0);
    EXPECT_EQ(window->getAccount()->getPassword(), "first");
    server->release();
    // Both conditions are awaited so that the first login has fully ended before the requests are
    // counted.
    ASSERT_TRUE(pumpUntil([&] { return !page->isLoggingIn() && page->getErrorLine()->isVisible(); }));
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(CMGRLogonTest, LogOutEmptiesThePasswordFieldOnly)
{
    type(page->getEmailField(), "player@brennix.test");
    type(page->getPasswordField(), "s3cret");
    frame->notify(nullptr, Merra::kNotifyLogOut);
    EXPECT_STREQ(page->getPasswordField()->getText(), "");
    EXPECT_STREQ(page->getEmailField()->getText(), "player@brennix.test");
    // The address left in the field is still valid, so the click gets past the address check and
    // stops at the empty password.
    click(page->getLoginButton());
    EXPECT_EQ(errorText(), "Please enter a password!");
}

TEST_F(CMGRLogonTest, WindowDestroyedInAStalledLoginReturnsAtOnce)
{
    // The held answer is a success on purpose. If the destroyed page still handled it, the success
    // message checked at the end would be sent.
    server->answer(200, accounttest::accountReply("<expansionlist></expansionlist>"));
    server->holdAnswers();
    logIn("player@brennix.test", "s3cret");
    ASSERT_TRUE(server->waitForRequests(1));
    const auto start = std::chrono::steady_clock::now();
    closeWindow();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    server->release();
    for (int k = 0; k < 20; ++k)
        windowSystem->pump();
    EXPECT_FALSE(notified("Notify:LoginSucessfull"));
}

TEST_F(CMGRLogonTest, TheButtonLightensUnderTheMouseAndDarkensDisabled)
{
    // The sample point lies in a corner of the button, away from its label and from the mouse
    // position, so only the shade laid over the face changes it.
    const CColor face = paint()->at(120, 750);
    CPoint over(300, 720);
    frame->onMouseMoved(over, 0);
    ASSERT_TRUE(page->getLoginButton()->isHovered());
    const CColor lit = paint()->at(120, 750);
    // White with alpha 100 covers about 39 percent. A face of 46, 132, 196 becomes roughly 128,
    // 180, 219.
    EXPECT_TRUE(cmgrtest::near(lit, cmgrtest::over(CColor(255, 255, 255, 100), face))) << cmgrtest::text(lit);

    CPoint away(300, 100);
    // The mouse has to leave before the button is disabled, so that the light shade cannot mix
    // into the dark measurement. Black with alpha 100 turns the same face into roughly 28, 80,
    // 119.
    frame->onMouseMoved(away, 0);
    EXPECT_FALSE(page->getLoginButton()->isHovered());
    page->getLoginButton()->setEnabled(false);
    const CColor dark = paint()->at(120, 750);
    EXPECT_TRUE(cmgrtest::near(dark, cmgrtest::over(CColor(0, 0, 0, 100), face))) << cmgrtest::text(dark);
}

// A fixture of its own is needed because CMGRLogonTest opens the window in its set-up. These tests
// must store the account first, since the fields are filled when the window opens.
class CMGRLogonStoredTest : public cmgrtest::WindowFixture {};

TEST_F(CMGRLogonStoredTest, AStoredAccountFillsBothFields)
{
    BManager::SaveStoredCredentials("player@brennix.test", "s3cret", false);
    openWindow();
    Merra::CMGRLogon* page = window->getLogonPage();
    EXPECT_STREQ(page->getEmailField()->getText(), "player@brennix.test");
    EXPECT_STREQ(page->getPasswordField()->getText(), "s3cret");
    EXPECT_TRUE(page->getPasswordField()->isPassword());
}

TEST_F(CMGRLogonStoredTest, WithoutACredentialStoreOnlyTheAddressComesBack)
{
    BManager::SaveStoredCredentials("player@brennix.test", "s3cret", false);
    // The account is saved while a working store exists, and only then is an unavailable one put
    // in place. The address still comes back, so it is kept outside the credential store.
    accounttest::FakeCredentialStore none(false);
    openWindow();
    Merra::CMGRLogon* page = window->getLogonPage();
    EXPECT_STREQ(page->getEmailField()->getText(), "player@brennix.test");
    // The field is empty and does not fall back to the hint "password", which would otherwise be
    // sent as a real password.
    EXPECT_STREQ(page->getPasswordField()->getText(), "");
    // With an address but no password the start-up must not try a login.
    window->startup();
    EXPECT_FALSE(window->isStartupLoginRunning());
}

}  // namespace
