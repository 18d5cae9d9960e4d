// The game view's two services that reach outside the game: HTTP GET requests against a
// scripted server on 127.0.0.1 (the request line, the URL rules, bodies in several packets, an
// oversized announced body, replies on the GUI thread under the game lock, a reply after the
// game has gone) and the text entry over the frame (Return, focus lost, Escape, the field's
// place at the editor's zoom).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "online/HttpTestSupport.h"
#include "support/FakeTextField.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/game/host/CZapfieldWrapper.h"
#include "source/game/host/GameHttpRequest.h"
#include "support/AllocationWatch.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/RawTcpServer.h"
#include "support/ScratchConfig.h"
#include "support/TextEditFixtures.h"
#include "support/TimerStepper.h"
#include "support/game/GameTestScopes.h"
#include "support/game/RecordingGame.h"

namespace gamehostservicestest {

using testsupport::RawTcpServer;

// What one callback saw.
struct Answer {
    int calls = 0;
    int status = -1;
    bool nullBody = false;
    std::string body;
    std::thread::id thread;
    bool updateWaited = false;  // a tick on another thread waited for the callback to end
    std::future<void> tick;
    std::function<void()> during;
};

void onReply(void* user, int status, const char* body, int length)
{
    auto* answer = static_cast<Answer*>(user);
    ++answer->calls;
    answer->status = status;
    answer->nullBody = body == nullptr;
    answer->body = body ? std::string(body, size_t(length)) : std::string();
    answer->thread = std::this_thread::get_id();
    if (answer->during)
        answer->during();
}

class GameHostServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        view = std::make_unique<Merra::CZapfieldWrapper>(Merra::CRect(0, 0, 779, 394), nullptr);
        game = gametest::RecordingGame::installIn(*view);
        game->init(view.get());
    }
    void TearDown() override
    {
        view.reset();
        gui::installWindowSystem(nullptr);
    }
    // Pumps the GUI thread (this one) until the answer came or five seconds passed.
    bool waitForAnswer(const Answer& answer)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (answer.calls == 0 && std::chrono::steady_clock::now() < limit) {
            fake->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return answer.calls > 0;
    }

    testsupport::ScratchConfig config;
    gametest::PaletteScope palette;
    testsupport::TimerStepper timer;
    httptest::MappedHosts hosts;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<Merra::CZapfieldWrapper> view;
    gametest::RecordingGame* game = nullptr;
};

TEST(GameRequestUrl, SchemeSlashAndPathRules)
{
    struct Row {
        const char* host;
        const char* path;
        const char* url;
    };
    const Row rows[] = {
        {"h", "getScore.php", "http://h/getScore.php"},
        {"h", "/getScore.php", "http://h/getScore.php"},
        {"h", nullptr, "http://h/"},
        {"https://h", "a", "https://h/a"},
        {"http://h", "a", "http://h/a"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Merra::gameRequestUrl(row.host, row.path), row.url) << row.host;
    const std::string longPath(5000, 'p');
    EXPECT_EQ(Merra::gameRequestUrl("h", longPath.c_str()).size(), Merra::kGameUrlCapacity - 1);
}

TEST_F(GameHostServicesTest, ARequestSendsItsLineAndTheReplyComesOnTheGuiThreadInTheGameLock)
{
    struct Row {
        const char* path;
        const char* request;
    };
    for (const Row& row : {Row{"getScore.php", "GET /getScore.php HTTP/1.1\nHost: h\n\r\n"},
                           Row{nullptr, "GET / HTTP/1.1\nHost: h\n\r\n"}}) {
        SCOPED_TRACE(row.request);
        RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")});
        hosts.map("h", server.port());
        Answer answer;
        // While the callback runs, a tick on the timer thread waits for the game lock.
        answer.during = [&] {
            const size_t before = game->callsOf("update").size();
            answer.tick = std::async(std::launch::async, [&] { view->onTimer(5); });
            answer.updateWaited =
                answer.tick.wait_for(std::chrono::milliseconds(30)) == std::future_status::timeout &&
                game->callsOf("update").size() == before;
        };
        ASSERT_TRUE(view->httpRequest("h", 80, row.path, &onReply, &answer));
        ASSERT_TRUE(waitForAnswer(answer));
        answer.tick.wait();
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_EQ(server.received(0), row.request);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "hello");
        EXPECT_EQ(answer.thread, std::this_thread::get_id()) << "the pumping thread";
        EXPECT_TRUE(answer.updateWaited) << "the callback holds the game lock";
    }
    EXPECT_FALSE(view->httpRequest(nullptr, 80, "x", &onReply, nullptr));
}

TEST_F(GameHostServicesTest, BodiesAreReadWholeAndAnOversizedOneIsNotRead)
{
    const std::string first(120, 'a'), second(80, 'b');
    struct Row {
        const char* name;
        const char* host;
        std::vector<RawTcpServer::Step> script;
        int status;
        std::string body;  // empty: a null body
    };
    const Row rows[] = {
        {"200 unsized bytes in two segments",
         "h",
         {RawTcpServer::send("HTTP/1.1 200 OK\r\n\r\n" + first), RawTcpServer::pause(50), RawTcpServer::send(second)},
         200,
         first + second},
        {"an announced length in two segments",
         "h",
         {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n" + first), RawTcpServer::pause(50),
          RawTcpServer::send(second)},
         200,
         first + second},
        {"an empty body", "h", {RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")}, 200, ""},
        {"a host with https:// is not fetched", "https://h", {RawTcpServer::send("HTTP/1.1 200 OK\r\n\r\nx")}, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawTcpServer server(row.script);
        hosts.map("h", server.port());
        Answer answer;
        ASSERT_TRUE(view->httpRequest(row.host, 80, "s.php", &onReply, &answer));
        ASSERT_TRUE(waitForAnswer(answer));
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.status, row.status);
        EXPECT_EQ(answer.nullBody, row.body.empty());
        EXPECT_EQ(answer.body, row.body);
    }

    // 2^30 announced: nothing of that size is asked for, and the game sees no body.
    RawTcpServer server({RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\nxyz"),
                         RawTcpServer::silence()});
    hosts.map("h", server.port());
    Answer answer;
    testsupport::AllocationWatch watch;
    const Merra::GameHttpReply reply = Merra::fetchGameReply("http://h/big.php", 80);
    if (testsupport::AllocationWatch::available()) {
        EXPECT_LE(watch.largestBlock(), size_t(Merra::kLargestGameBody));
    }
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.empty());
    ASSERT_TRUE(view->httpRequest("h", 80, "big.php", &onReply, &answer));
    ASSERT_TRUE(waitForAnswer(answer));
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.nullBody);
    EXPECT_TRUE(answer.body.empty());
}

TEST_F(GameHostServicesTest, AReplyAfterTheGameHasGoneCallsNothing)
{
    RawTcpServer server({RawTcpServer::pause(100), RawTcpServer::send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    hosts.map("h", server.port());
    // The user pointer dies with the game: under the address sanitizer a late call would show.
    auto answer = std::make_unique<Answer>();
    ASSERT_TRUE(view->httpRequest("h", 80, "late.php", &onReply, answer.get()));
    ASSERT_TRUE(server.waitForRequests(1));
    view.reset();
    answer.reset();
    ASSERT_TRUE(server.waitForClosed(0));
    // The worker posts its reply after the close; pumping runs nothing of it.
    for (int i = 0; i < 50; ++i) {
        fake->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// ---- Text entry ------------------------------------------------------------------------------

struct TextAnswer {
    int calls = 0;
    int accepted = -1;
    bool nullText = false;
    std::string text;
};

void onText(void* user, int accepted, const char* text)
{
    auto* answer = static_cast<TextAnswer*>(user);
    ++answer->calls;
    answer->accepted = accepted;
    answer->nullText = text == nullptr;
    answer->text = text ? text : "";
}

constexpr uint32_t kVkReturn = 0x0D, kVkEscape = 0x1B;

class GameTextEntryTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<gui::FakeTextFields>();
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        editor.replacement = false;  // a child field at window pixels
        editor.setZoomFactor(1.5);
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 1000, 600), &parent, &editor);
        view = new Merra::CZapfieldWrapper(Merra::CRect(0, 0, 779, 394), nullptr);
        frame->addView(view);
        game = gametest::RecordingGame::installIn(*view);
        game->init(view);
    }
    void TearDown() override
    {
        frame.reset();
        gui::installTextFieldMaker(nullptr);
    }
    // The game asks during its draw; the draw opens the field after the game has drawn.
    void openEntry(TextAnswer& answer)
    {
        const Zapfield::CRect rect{100, 50, 300, 70};
        view->openTextEntry(&answer, &rect, "BOB", 20, &onText);
        EXPECT_EQ(fields->liveCount(), 0u) << "not before the draw";
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 100, 50);
        view->draw(canvas->context());
        ASSERT_EQ(fields->liveCount(), 1u);
    }

    testsupport::ScratchConfig config;
    gametest::PaletteScope palette;
    testsupport::TimerStepper timer;
    int parent = 0;
    editortest::RecordingHostCallback host;
    texteditfixtures::ChoosingEditor editor{&host, 1000, 600};
    gui::FakeTextFields* fields = nullptr;
    std::unique_ptr<Merra::CFrame> frame;
    Merra::CZapfieldWrapper* view = nullptr;
    gametest::RecordingGame* game = nullptr;
};

TEST_F(GameTextEntryTest, TheFieldSitsAtTheZoomedRectWhiteOnBlackWithTheGivenText)
{
    TextAnswer answer;
    openEntry(answer);
    const gui::TextFieldRequest& shown = fields->shown().back();
    EXPECT_EQ(shown.x, 150);
    EXPECT_EQ(shown.y, 75);
    EXPECT_EQ(shown.width, 300);
    EXPECT_EQ(shown.height, 30);
    EXPECT_EQ(shown.text, u"BOB");
    EXPECT_EQ(shown.alignment, gui::kTextCentre);
    EXPECT_EQ(shown.textColour.red, 255);
    EXPECT_EQ(shown.backColour.red, 0);
    fields->last()->press(kVkEscape);
}

TEST_F(GameTextEntryTest, ReturnAndFocusLostGiveTheTextEscapeGivesNone)
{
    struct Row {
        const char* name;
        std::function<void(gui::FakeTextField&)> end;
        int accepted;
        bool nullText;
        const char* text;
    };
    const Row rows[] = {
        {"Return", [](gui::FakeTextField& f) { f.press(kVkReturn); }, 1, false, "EVE"},
        {"focus lost", [](gui::FakeTextField& f) { f.loseFocus(); }, 1, false, "EVE"},
        {"Escape", [](gui::FakeTextField& f) { f.press(kVkEscape); }, 0, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextAnswer answer;
        openEntry(answer);
        fields->last()->select(0, -1);
        fields->last()->type("EVE");
        row.end(*fields->last());
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.accepted, row.accepted);
        EXPECT_EQ(answer.nullText, row.nullText);
        EXPECT_EQ(answer.text, row.text);
        EXPECT_EQ(fields->liveCount(), 0u) << "the field went with the entry";
    }
}

TEST_F(GameTextEntryTest, AnEntryEndingAfterTheGameWentCallsNothing)
{
    TextAnswer answer;
    openEntry(answer);
    frame->removeView(view, true);
    view = nullptr;
    ASSERT_EQ(fields->liveCount(), 1u) << "closing the game leaves the entry";
    fields->last()->press(kVkReturn);
    EXPECT_EQ(answer.calls, 0);
    EXPECT_EQ(fields->liveCount(), 0u);
}

}  // namespace gamehostservicestest
