/*
 * Checks the account login from the request on the wire to the rows it leaves in the account
 * record. One fixture runs the client against local TLS servers and covers the sent form,
 * certificates, other statuses, the size limit, missing settings, cancelling and cached icons. The
 * other hands replies straight to the parser and records icon URLs instead of fetching them. In
 * both, the server settings are written before the client is made, and results are read from the
 * record and from the recorder that plays the client's owner.
 */
#include "source/online/CAccountClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <unistd.h>
#include <string>
#include <vector>

#include "CORE/HttpClient.h"
#include "lib/Merra_CBitmap.h"
#include "online/AccountTestSupport.h"
#include "content/ContentFixtures.h"
#include "source/online/CachedIcon.h"
#include "source/online/ContentManager.h"
#include "source/online/account_data_t.h"
#include "support/CutXmlTexts.h"
#include "support/PngEncoder.h"

namespace {

namespace fs = std::filesystem;
using accounttest::AccountServer;
using accounttest::accountReply;
using BManager::account_data_t;
using BManager::account_expansion_t;
using BManager::CAccountClient;

// Base64 of both holds '+', '/' and '=' between them, which go out unchanged.
constexpr const char* kWireEmail = "ab>>>?@c.de";
// The five characters make one full Base64 group, cGE/, and a remainder of two, fj4=, which is why
// the encoded form ends in a single pad.
constexpr const char* kWirePassword = "pa?~>";
constexpr const char* kWireBody = "email=YWI+Pj4/QGMuZGU=&pass=cGE/fj4=";

// Each test gets its own certificate authority, settings and record. Only servers that show a
// certificate from this authority, made out to the loopback host, are meant to be accepted.
class AccountClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        certificates = std::make_unique<testsupport::TestCertificateAuthority>(setup.folder());
        // The trust setting lives outside the fixture, so TearDown has to set it again; otherwise
        // later tests would go on using a file from a folder that is removed with this one.
        Core::http::setTrustedCertificates(certificates->ca_file());
        record.setEmail(kWireEmail);
        record.setPassword(kWirePassword);
    }
    void TearDown() override { Core::http::setTrustedCertificates(""); }

    // Runs one login with a client that lives only for the call. What it produced stays in record
    // and owner, so a test that logs in several times sees what the earlier logins left there.
    Core::CResult loginTo(const std::string& baseUrl, const std::string& path = accounttest::testLoginPath())
    {
        setup.setServer(baseUrl, path);
        CAccountClient client(&owner);
        return client.AccountLogin(&record);
    }

    // Declared first so that it is destroyed last: the certificates lie in its folder. Likewise
    // owner comes before record, which is built with its address.
    accounttest::ScratchAccountSetup setup;
    std::unique_ptr<testsupport::TestCertificateAuthority> certificates;
    accounttest::OwnerRecorder owner;
    account_data_t record{&owner};
};

TEST_F(AccountClientTest, PostsTheBase64FormUnchangedToTheLoginPathAndReadsTheReply)
{
    AccountServer server(certificates->loopback());
    server.answer(200, accountReply("<expansionlist><expansion uid=\"5\" name=\"Five\"/></expansionlist>"));
    const Core::CResult result = loginTo(server.baseUrl());
    EXPECT_EQ(result.code, 0) << result.message;
    EXPECT_EQ(result.message, "");
    const std::vector<accounttest::ReceivedRequest> requests = server.requests();
    // Exactly one request: the login neither probes the server first nor sends the form twice.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, accounttest::testLoginPath());
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, kWireBody);
    EXPECT_EQ(record.getUserName(), "Tester");
    ASSERT_EQ(record.getExpansions().size(), 1u);
    EXPECT_EQ(record.getExpansions()[0].name, "Five");
    // The reply holds only the path /files/setup.exe; the client puts the base URL in front,
    // including the port picked for this server.
    EXPECT_EQ(owner.installerUrl, server.baseUrl() + "/files/setup.exe");
}

TEST_F(AccountClientTest, NoServerOrAnUntrustedCertificateIsAConnectionError)
{
    std::string closedBase;
    {
        // The server lives only in this block. Its destructor stops the listener, so the login
        // below meets a port where nobody answers.
        AccountServer gone(certificates->loopback());
        closedBase = gone.baseUrl();
    }
    const Core::CResult closed = loginTo(closedBase);
    EXPECT_EQ(closed.code, 1);
    EXPECT_EQ(closed.message, "error while connecting server");

    // The second field points to a member function, so a row can name a certificate before any
    // authority object is involved.
    struct Row {
        const char* name;
        const testsupport::CertificateFiles& (testsupport::TestCertificateAuthority::*certificate)() const;
    };
    const Row rows[] = {{"another host's certificate", &testsupport::TestCertificateAuthority::other_host},
                        {"self-signed", &testsupport::TestCertificateAuthority::self_signed}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The outer parentheses are required, because a call binds more tightly than the .*
        // operator.
        AccountServer server((*certificates.*row.certificate)());
        server.answer(200, accountReply("<expansionlist/>"));
        const Core::CResult result = loginTo(server.baseUrl());
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.sub_code, 0);
        EXPECT_EQ(result.message, "error while connecting server");
        EXPECT_TRUE(server.requests().empty()) << "the handshake fails before the form is sent";
        EXPECT_EQ(record.getUserName(), "");
    }
}

TEST_F(AccountClientTest, AnotherStatusGivesTheBodyVerbatim)
{
    AccountServer server(certificates->loopback());
    // The body becomes the message as it is. The %s in it shows that the text is not used as a
    // format string on the way.
    server.answer(500, "%s oops");
    const Core::CResult result = loginTo(server.baseUrl());
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.sub_code, 0);
    EXPECT_EQ(result.message, "%s oops");
}

TEST_F(AccountClientTest, ReplyAboveOneMebibyteIsInvalid)
{
    AccountServer server(certificates->loopback());
    std::string reply = accountReply("<expansionlist/>");
    // The filler alone is as long as the limit, so the delimiters and the rest of the reply push
    // the body above it. It sits in an XML comment, which leaves the reply well formed and its
    // size as the only reason to refuse it.
    reply.insert(reply.find("<username>"), "<!--" + std::string(BManager::kMaxAccountReplyBytes, 'x') + "-->");
    server.answer(200, reply);
    record.setUserName("before");
    const Core::CResult result = loginTo(server.baseUrl());
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.message, "invalid server response");
    EXPECT_EQ(owner.installerVersion, "unchanged version");
}

TEST_F(AccountClientTest, WithoutATlsServerSetNothingIsSent)
{
    // Both servers run and would answer with a valid reply, so a request sent in spite of the
    // incomplete settings would succeed and be recorded. The message also differs from the one for
    // a failed connection, which shows that the settings are refused before connecting.
    AccountServer plain;
    plain.answer(200, accountReply("<expansionlist/>"));
    AccountServer secure(certificates->loopback());
    secure.answer(200, accountReply("<expansionlist/>"));
    struct Row {
        const char* name;
        std::string baseUrl;
        std::string loginPath;
    };
    const Row rows[] = {
        {"both empty", "", ""},
        {"no base URL", "", accounttest::testLoginPath()},
        {"no login path", secure.baseUrl(), ""},
        {"plain HTTP", plain.baseUrl(), accounttest::testLoginPath()},
        {"no host", "https://", accounttest::testLoginPath()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Core::CResult result = loginTo(row.baseUrl, row.loginPath);
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.message, "no account server set");
    }
    EXPECT_TRUE(plain.requests().empty());
    EXPECT_TRUE(secure.requests().empty());
}

TEST_F(AccountClientTest, CancelEndsAWaitingLoginAtOnce)
{
    AccountServer server(certificates->loopback());
    server.answer(200, accountReply("<expansionlist/>"));
    // Without the hold the login could finish before cancel is called.
    server.holdAnswers();
    setup.setServer(server.baseUrl(), accounttest::testLoginPath());
    CAccountClient client(&owner);
    std::future<Core::CResult> login = std::async(std::launch::async, [&] { return client.AccountLogin(&record); });
    // The request has to be at the server before cancel is called. A cancel with no login running
    // does nothing, and the login would then wait for the held answer.
    ASSERT_TRUE(server.waitForRequests(1));
    client.cancel();
    // Far below the server's hold, which lasts until release.
    ASSERT_EQ(login.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const Core::CResult result = login.get();
    // Has to come before the next login, which would otherwise be held as well.
    server.release();
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(record.getUserName(), "");

    // The next login is not affected.
    const Core::CResult next = client.AccountLogin(&record);
    EXPECT_EQ(next.code, 0) << next.message;
    // Nothing runs: a cancel is a no-op.
    client.cancel();
}

TEST_F(AccountClientTest, RowIconsComeFromTheIconCacheAndTheirReferencesGoWithTheList)
{
    // The cache folder is made first so that the fetched picture has a place to be stored.
    fs::create_directories(BManager::cached_icon_folder());
    testsupport::PngLayout layout;
    // Four samples for a single pixel, which is why the loaded picture is expected to be 1 wide.
    layout.samples = {0, 255, 0, 255};
    AccountServer icons;
    icons.answer(200, testsupport::encodePng(layout));
    // This host is never contacted, as the reply goes straight to the parser; it only serves as
    // the base for relative links. The icons come from the plain server above by absolute URL.
    setup.setServer("https://accounts.quorvel.invalid", accounttest::testLoginPath());
    CAccountClient client(&owner);
    // AccountLogin is given the record as an argument, ParseAccountReply is not, so the record has
    // to be set beforehand.
    client.setAccount(&record);
    // The process id gives each test process its own icon name, apart from pictures cached by
    // another one.
    const std::string icon = icons.baseUrl() + "/icon/" + std::to_string(::getpid()) + ".png";
    const std::string reply = accountReply("<expansionlist><expansion uid=\"1\" icon=\"" + icon +
                                           "\"/><expansion uid=\"1\" icon=\"" + icon +
                                           "\"/><expansion uid=\"2\"/></expansionlist>");
    ASSERT_EQ(client.ParseAccountReply(reply.data(), reply.size()).code, 0);
    const std::vector<account_expansion_t>& rows = record.getExpansions();
    // Three elements give two rows, since the second one repeats uid 1 and is refused after its
    // icon has been asked for.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_NE(rows[0].iconBitmap, nullptr);
    EXPECT_TRUE(rows[0].iconBitmap->isLoaded());
    EXPECT_EQ(rows[0].iconBitmap->getWidth(), 1.0);
    EXPECT_EQ(rows[1].iconBitmap, nullptr) << "no icon attribute, no picture";
    // A missing icon attribute still goes through the step that makes links absolute, so the row
    // holds the base URL with a slash and not an empty text.
    EXPECT_EQ(rows[1].icon, "https://accounts.quorvel.invalid/");
    // The duplicate row's picture was dropped at once (the leak check sees it otherwise), the
    // kept one with the list.
    record.clearExpansions();
    EXPECT_TRUE(record.getExpansions().empty());
}

TEST(ParseThirdParty, NamesTheTwoKnownValues)
{
    // A null pointer is accepted and counts as unknown, like any text other than the two exact
    // lower-case values.
    EXPECT_EQ(BManager::ParseThirdParty(nullptr), 0);
    EXPECT_EQ(BManager::ParseThirdParty("download"), 1);
    EXPECT_EQ(BManager::ParseThirdParty("no_download"), 2);
    EXPECT_EQ(BManager::ParseThirdParty("Download"), 0);
    EXPECT_EQ(BManager::ParseThirdParty(""), 0);
}

// The parser alone, on base "https://a"; icon URLs are recorded instead of fetched.
class AccountReplyParseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup.setServer("https://a", accounttest::testLoginPath());
        client = std::make_unique<CAccountClient>(&owner);
        client->setAccount(&record);
        // Stands in for the download: it notes the URL and returns no picture, so the parser tests
        // need no server and their rows have no bitmap.
        client->setIconLoader([this](const char* url) {
            requestedIcons.push_back(url);
            return static_cast<Merra::CBitmap*>(nullptr);
        });
    }

    Core::CResult parse(const std::string& reply) { return client->ParseAccountReply(reply.data(), reply.size()); }
    std::vector<uint64_t> uids() const
    {
        std::vector<uint64_t> listed;
        for (const account_expansion_t& row : record.getExpansions())
            listed.push_back(row.uid);
        return listed;
    }

    accounttest::ScratchAccountSetup setup;
    accounttest::OwnerRecorder owner;
    account_data_t record{&owner};
    // A pointer, because the client is to be made in SetUp after the base URL is set and not
    // together with the other members.
    std::unique_ptr<CAccountClient> client;
    std::vector<std::string> requestedIcons;
};

TEST_F(AccountReplyParseTest, EveryRequiredElementAndAnEmptyListIsSuccessWithoutRows)
{
    const Core::CResult result = parse(accountReply("<expansionlist></expansionlist>"));
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.sub_code, 0);
    EXPECT_EQ(result.message, "");
    EXPECT_TRUE(record.getExpansions().empty());
    EXPECT_EQ(record.getUserName(), "Tester");
    EXPECT_EQ(owner.installerUrl, "https://a/files/setup.exe");
    EXPECT_EQ(owner.manualUrl, "http://docs/manual.pdf");
    EXPECT_EQ(owner.installerVersion, "1.5.0");
}

// The reply has to be checked as a whole before anything is applied. It holds a row with uid 3 and
// valid links, so a parser that wrote values while reading would leave traces: installer_version
// comes last, and when it is missing the installer URL must still be unchanged.
TEST_F(AccountReplyParseTest, AMissingRequiredPartOrAnOversizedBodyIsInvalidAndOnlyEmptiesTheUserName)
{
    const std::string whole = accountReply("<expansionlist><expansion uid=\"3\"/></expansionlist>");
    // Cuts an element from its opening tag to the end of its closing tag. Without username,
    // <account><username>Tester</username><expansionlist> becomes <account><expansionlist>. The
    // element has to be present without attributes, or the search finds nothing.
    auto without = [&](const std::string& element) {
        const size_t start = whole.find("<" + element + ">");
        const std::string end = "</" + element + ">";
        return whole.substr(0, start) + whole.substr(whole.find(end) + end.size());
    };
    std::string oversized = whole;
    oversized.insert(oversized.find("<username>"), "<!--" + std::string(2 * 1024 * 1024, 'x') + "-->");
    struct Row {
        const char* name;
        std::string reply;
    };
    std::vector<Row> rows = {
        {"no username", without("username")},
        {"no expansionlist", without("expansionlist")},
        {"no installer_win", without("installer_win")},
        {"no manual_en", without("manual_en")},
        {"no installer_version", without("installer_version")},
        {"2 MiB", oversized},
        {"not XML", "<account><username>x</username"},
        {"another root", "<acount>" + whole.substr(whole.find("<username>"))},
        {"empty", ""},
    };
    // The rows added below keep pointers to the names in this vector, so it has to stay alive and
    // unchanged while they are used.
    const std::vector<testsupport::CutXmlText> cuts = testsupport::cutXmlTexts("<account><username>Tester</username>");
    for (const testsupport::CutXmlText& cut : cuts)
        rows.push_back({cut.name.c_str(), cut.text});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set again for every row, as each refused reply empties the name and the check below
        // would otherwise prove nothing.
        record.setUserName("before");
        const Core::CResult result = parse(row.reply);
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.sub_code, 0);
        EXPECT_EQ(result.message, "invalid server response");
        EXPECT_EQ(record.getUserName(), "");
        EXPECT_EQ(owner.installerUrl, "unchanged installer");
        EXPECT_EQ(owner.manualUrl, "unchanged manual");
        EXPECT_EQ(owner.installerVersion, "unchanged version");
        EXPECT_TRUE(record.getExpansions().empty());
    }
    // A missing body is refused the same way.
    EXPECT_EQ(client->ParseAccountReply(nullptr, 0).message, "invalid server response");
}

TEST_F(AccountReplyParseTest, RowsTakeTheirAttributesInReplyOrder)
{
    const std::string reply = accountReply(
        "<expansionlist>"
        "<expansion uid=\"12ab\" name=\"Twelve\" icon=\"/i.png\" url=\"dl/12.zip\" third_party=\"download\"/>"
        "<other uid=\"77\"/>"
        "<expansion uid=\"ab\" icon=\"i.png\" third_party=\"no_download\"/>"
        "<expansion uid=\"13\" name=\"Again\" icon=\"http://x/i.png\" third_party=\"x\"/>"
        "<expansion uid=\"12\" name=\"Second twelve\"/>"
        "<expansion/>"
        "</expansionlist>");
    ASSERT_EQ(parse(reply).code, 0);
    const std::vector<account_expansion_t>& rows = record.getExpansions();
    // Only leading digits of a uid count, so 12ab is 12, while ab and a missing uid are both 0.
    // The first row with a uid wins: the second 12 and the later element without one are refused,
    // and the element named other is skipped.
    ASSERT_EQ(uids(), (std::vector<uint64_t>{12, 0, 13}));
    struct Expected {
        const char* name;
        const char* icon;
        const char* url;
        int32_t thirdParty;
    };
    // Both /i.png and i.png become the same absolute link, while the url attribute is kept as
    // sent. An unknown third_party value gives 0, as if it were missing.
    const Expected expected[] = {{"Twelve", "https://a/i.png", "dl/12.zip", 1},
                                 {"", "https://a/i.png", "", 2},
                                 {"Again", "http://x/i.png", "", 0}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].icon, expected[i].icon);
        EXPECT_EQ(rows[i].url, expected[i].url);
        EXPECT_EQ(rows[i].thirdParty, expected[i].thirdParty);
        EXPECT_EQ(rows[i].kind, 0);
        EXPECT_EQ(rows[i].state, 0);
        EXPECT_FALSE(rows[i].installed);
        EXPECT_EQ(rows[i].iconBitmap, nullptr);
    }
    // Each row with an icon attribute asks for its picture by the absolute URL, refused rows too.
    EXPECT_EQ(requestedIcons, (std::vector<std::string>{"https://a/i.png", "https://a/i.png", "http://x/i.png"}));
}

TEST_F(AccountReplyParseTest, OrderListAddsTheHeadingThenItsRowsAndASecondLoginOnlyNewUids)
{
    ASSERT_EQ(parse(accountReply("<expansionlist><expansion uid=\"7\" name=\"Own\"/></expansionlist>"
                                 "<orderlist><!-- none yet --><item/></orderlist>"))
                  .code,
              0);
    // The order list holds no expansion, but its item element is enough for the heading, which
    // enters the list as a row of its own with uid 100.
    ASSERT_EQ(uids(), (std::vector<uint64_t>{7, 100}));
    // Read completely before the next parse, which adds rows and may move the existing ones in
    // memory; after it the rows are looked up by index again.
    const account_expansion_t& heading = record.getExpansions()[1];
    EXPECT_EQ(heading.name, "MORE EXPANSIONS AVAILABLE");
    EXPECT_EQ(heading.kind, 1);
    EXPECT_EQ(heading.icon, "");
    EXPECT_EQ(heading.url, "");

    ASSERT_EQ(parse(accountReply("<expansionlist><expansion uid=\"7\" name=\"Renamed\"/>"
                                 "<expansion uid=\"8\" name=\"New\"/></expansionlist>"
                                 "<orderlist><expansion uid=\"7\"/><expansion uid=\"9\" name=\"Buy\"/></orderlist>"))
                  .code,
              0);
    // The second reply is merged into the same record. Uid 7 is known, so neither its new name nor
    // its entry in the order list has an effect, and the heading is not repeated because 100 is
    // already listed. New rows go to the end, so 8 follows the heading although it is an owned row
    // of kind 0, and 9 gets kind 2 from the order list.
    ASSERT_EQ(uids(), (std::vector<uint64_t>{7, 100, 8, 9}));
    EXPECT_EQ(record.getExpansions()[0].name, "Own");
    EXPECT_EQ(record.getExpansions()[0].kind, 0);
    EXPECT_EQ(record.getExpansions()[2].kind, 0);
    EXPECT_EQ(record.getExpansions()[3].kind, 2);
    EXPECT_EQ(record.getExpansions()[3].name, "Buy");
}

TEST_F(AccountReplyParseTest, AnEmptyOrderListAddsNoHeading)
{
    // Differs from the order list with a single item element above, where the heading does appear.
    ASSERT_EQ(parse(accountReply("<expansionlist/><orderlist></orderlist>")).code, 0);
    EXPECT_TRUE(record.getExpansions().empty());
}

TEST_F(AccountReplyParseTest, AnInstalledExpansionMarksItsRow)
{
    contenttest::ContentFolder folder;
    folder.writeText("expansions/Installed.qvxp/.info", "Name=Installed\r\nUID=42\r\n");
    BManager::ContentManager content;
    std::string location = folder.path("");
    location.pop_back();
    content.set_content_path(location.c_str());
    // The scan has to run before the parse, because a row's installed mark is set while the reply
    // is read.
    content.scan_installed_expansions();
    // The parser reaches the installed expansions through the owner. The other tests leave this
    // pointer null, which is allowed and leaves the rows unmarked.
    owner.contentManager = &content;
    ASSERT_EQ(parse(accountReply("<expansionlist><expansion uid=\"41\"/><expansion uid=\"42\"/></expansionlist>")).code,
              0);
    ASSERT_EQ(uids(), (std::vector<uint64_t>{41, 42}));
    EXPECT_FALSE(record.getExpansions()[0].installed);
    EXPECT_TRUE(record.getExpansions()[1].installed);
}

TEST_F(AccountReplyParseTest, LinksAreMadeAbsoluteAgainstTheBaseUrl)
{
    // A link that begins with http is left as it is, which includes httpfoo. Others get the base
    // URL in front with exactly one slash between, whether or not they bring their own.
    const std::pair<const char*, const char*> cases[] = {
        {"/files/a.exe", "https://a/files/a.exe"}, {"files/a.exe", "https://a/files/a.exe"},
        {"https://cdn/a.exe", "https://cdn/a.exe"}, {"httpfoo", "httpfoo"}, {"", "https://a/"}};
    for (const auto& [link, absolute] : cases)
        EXPECT_EQ(client->MakeAbsoluteUrl(link), absolute) << link;
}

}  // namespace
