/*
 * Checks how folders, command lines, addresses and message boxes are handed to the platform layer.
 * The fixture installs a process starter that records the argument vector, so tests inspect what
 * would be launched while nothing runs. Message boxes are answered by a responder that a test
 * installs itself; without one the headless answers apply. Both hooks are global and have to be
 * removed after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CORE/Shell.h"
#include "platform/os/OsClipboard.h"
#include "platform/os/OsMessageBox.h"
#include "platform/os/OsProcess.h"

namespace {

using Arguments = std::vector<std::string>;

// Records every argument vector in place of starting a program.
class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambda holds the fixture's address, so it must be uninstalled before the fixture is
        // destroyed. It reads startSucceeds at call time, which lets a test change the outcome
        // after SetUp.
        os::installProcessStarter([this](const Arguments& arguments) {
            started.push_back(arguments);
            return startSucceeds;
        });
    }
    void TearDown() override
    {
        os::installProcessStarter(nullptr);
        // Responders capture locals of a test body by reference and must not outlive it.
        os::installMessageBoxResponder(nullptr);
    }

    std::vector<Arguments> started;
    bool startSucceeds = true;
};

// Backslashes become slashes and a missing final slash is added. A leading '-' gets "./" in front,
// so that the opener does not take the folder for an option. Spaces and semicolons stay inside the
// single argument.
TEST_F(ShellTest, FoldersOpenWithTheDesktopOpener)
{
    struct Row {
        const char* folder;
        const char* opened;
    };
    const Row rows[] = {
        {"/home/user/Documents", "/home/user/Documents/"},
        {"/home/user/Documents/", "/home/user/Documents/"},
        {"\\home\\user\\Presets\\", "/home/user/Presets/"},
        {"/data/a b;c", "/data/a b;c/"},
        {"-rf", "./-rf/"},
        {"", "/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        started.clear();
        Core::run_process(row.folder);
        // ASSERT rather than EXPECT, because started[0] below needs an element.
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], (Arguments{"xdg-open", row.opened}));
    }
    started.clear();
    Core::run_process(nullptr);
    EXPECT_TRUE(started.empty());
}

// Spaces and tabs separate arguments. Quotes group text, are removed, and join what touches them:
// a"b c"d becomes "ab cd". An empty pair gives an empty argument, and an unclosed quote runs to
// the end. Characters special to a shell pass through as plain text. The program name "explorer"
// is replaced by the desktop opener and its path gets forward slashes, but no final slash is
// added.
TEST_F(ShellTest, CommandLinesBecomeArgumentVectorsWithoutAShell)
{
    struct Row {
        const char* command;
        Arguments expected;  // empty: nothing is started
    };
    const std::vector<Row> rows = {
        {"explorer \\home\\user\\Presets\\", {"xdg-open", "/home/user/Presets/"}},
        {"explorer \"\\home\\my kits\\", {"xdg-open", "/home/my kits/"}},
        {"explorer \"/home/a\"", {"xdg-open", "/home/a"}},
        {"notepad file.txt", {"notepad", "file.txt"}},
        {"  prog \t x   ", {"prog", "x"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog \"\"", {"prog", ""}},
        {"a\"b c\"d", {"ab cd"}},
        {"rm x; reboot", {"rm", "x;", "reboot"}},
        {"echo $(id) `id` | cat", {"echo", "$(id)", "`id`", "|", "cat"}},
        {"prog \"unclosed arg", {"prog", "unclosed arg"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        started.clear();
        const bool result = Core::run_command_line(row.command);
        // An empty expectation stands for a blank command line, which must be refused before the
        // starter is called.
        if (row.expected.empty()) {
            EXPECT_FALSE(result);
            EXPECT_TRUE(started.empty());
            continue;
        }
        EXPECT_TRUE(result);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], row.expected);
    }
    EXPECT_FALSE(Core::run_command_line(nullptr));
}

TEST_F(ShellTest, CommandLineReportsAFailedStart)
{
    startSucceeds = false;
    EXPECT_FALSE(Core::run_command_line("prog"));
    EXPECT_FALSE(Core::run_command_line("explorer /tmp/"));
    // One attempt per call: a failed start is reported, not retried.
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(ShellTest, ShellOpenKeepsAddressesAndUsesSlashesForPaths)
{
    struct Row {
        const char* target;
        const char* opened;
    };
    // Targets with a scheme such as "https:" or "mailto:" keep their backslashes. "C:\x" is
    // treated as a path, so the single letter before the colon does not make it an address. Unlike
    // run_process, no final slash is added.
    const Row rows[] = {
        {"https://example.org/a\\b?x=1", "https://example.org/a\\b?x=1"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"/tmp/read me.pdf", "/tmp/read me.pdf"},
        {"\\tmp\\doc.txt", "/tmp/doc.txt"},
        {"C:\\x", "C:/x"},
        {"--help", "./--help"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        started.clear();
        Core::shell_open(row.target);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], (Arguments{"xdg-open", row.opened}));
    }
    started.clear();
    Core::shell_open("");
    Core::shell_open(nullptr);
    EXPECT_TRUE(started.empty());
}

TEST_F(ShellTest, ClipboardTakesTheBytesAsTheyAre)
{
    Core::copy_text_to_clipboard("");
    // Empty text is still content: the clipboard then holds "", not nothing. The assertion also
    // guards the dereference below.
    ASSERT_TRUE(os::clipboardText().has_value());
    EXPECT_EQ(*os::clipboardText(), "");
    Core::copy_text_to_clipboard("Pad \xC3\xA9t\xC3\xA9\n2");
    EXPECT_EQ(os::clipboardText().value_or("?"), "Pad \xC3\xA9t\xC3\xA9\n2");
}

// Kind 0 only informs and returns true whatever the answer. Kind 1 is true for OK, kind 2 for Yes;
// OK given to a kind 2 box counts as false.
TEST_F(ShellTest, MessageBoxAnswersFollowTheKind)
{
    struct Row {
        int32_t kind;
        int32_t answer;
        uint32_t style;
        bool result;
    };
    const Row rows[] = {
        {0, os::kAnswerOk, 0x10, true},     {0, os::kAnswerCancel, 0x10, true},
        {1, os::kAnswerOk, 0x31, true},     {1, os::kAnswerCancel, 0x31, false},
        {2, os::kAnswerYes, 0x24, true},    {2, os::kAnswerNo, 0x24, false},
        {2, os::kAnswerOk, 0x24, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " answer " << row.answer);
        std::vector<os::MessageBoxRequest> shown;
        // Installed anew in each round, because it captures that round's row and request list by
        // reference.
        os::installMessageBoxResponder([&](const os::MessageBoxRequest& request) {
            shown.push_back(request);
            return row.answer;
        });
        // Any address will do as owner, since the test only checks that the pointer arrives
        // unchanged.
        int owner = 0;
        EXPECT_EQ(Core::message_box(&owner, row.kind, "Warning!", "Delete %s (%d files)?", "Kits", 3), row.result);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].style, row.style);
        EXPECT_EQ(shown[0].owner, &owner);
        EXPECT_EQ(shown[0].caption, u"Warning!");
        EXPECT_EQ(shown[0].text, u"Delete Kits (3 files)?");
    }
}

// With nobody to answer, a notice counts as seen and a question as declined, so an unattended run
// does not confirm an overwrite or a deletion. Relies on TearDown having removed earlier
// responders.
TEST_F(ShellTest, MessageBoxWithoutResponderAnswersHeadless)
{
    EXPECT_TRUE(Core::message_box(nullptr, 0, "Error!", "failed"));
    EXPECT_FALSE(Core::message_box(nullptr, 1, "Warning!", "overwrite?"));
    EXPECT_FALSE(Core::message_box(nullptr, 2, "Warning!", "delete?"));
}

TEST_F(ShellTest, MessageBoxRefusesUnknownKindsAndCutsLongTexts)
{
    int calls = 0;
    std::u16string text, caption;
    os::installMessageBoxResponder([&](const os::MessageBoxRequest& request) {
        ++calls;
        text = request.text;
        caption = request.caption;
        return os::kAnswerOk;
    });
    // Unknown kinds return false without showing a box, which the call counter confirms.
    EXPECT_FALSE(Core::message_box(nullptr, 3, "x", "y"));
    EXPECT_FALSE(Core::message_box(nullptr, -1, "x", "y"));
    EXPECT_EQ(calls, 0);

    // Both texts exceed their limits: the message is cut to 264 characters and the caption to 254.
    const std::string longText(400, 't');
    const std::string longCaption(300, 'c');
    EXPECT_TRUE(Core::message_box(nullptr, 1, longCaption.c_str(), "%s", longText.c_str()));
    EXPECT_EQ(text, std::u16string(264, u't'));
    EXPECT_EQ(caption, std::u16string(254, u'c'));

    // The UTF-8 input arrives as UTF-16: the three bytes E2 82 AC become the single unit U+20AC.
    EXPECT_TRUE(Core::message_box(nullptr, 0, "Gr\xC3\xB6\xC3\x9F" "e", "%s", "\xE2\x82\xAC"));
    EXPECT_EQ(caption, u"Gr\u00F6\u00DFe");
    EXPECT_EQ(text, u"\u20AC");
}

}  // namespace
