// The file selector: its filter text, start-folder rules and multi-select parsing, runs through
// a scripted dialog, and the argument vectors the desktop dialogs get (recorded, never run).
#include "Controls/Merra_CFileSelector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/OsProcess.h"
#include "support/TestSupport.h"

using Merra::CFileSelector;
using Strings = std::vector<std::string>;
using namespace std::string_literals;

namespace {

// Answers every run with the next scripted choice and records the requests.
class ScriptedDialog : public testing::Test {
protected:
    // The backend is installed for the whole class, not for one selector, so every CFileSelector a
    // test makes is answered here. The lambda holds this fixture's address, which is why TearDown
    // has to take it out again.
    void SetUp() override
    {
        CFileSelector::installBackend([this](const CFileSelector::Request& request, Strings& paths) {
            requests.push_back(request);
            // The request is already recorded at this point, so a run beyond the script still
            // shows up in requests but counts as cancelled.
            if (answers.empty())
                return false;
            paths = answers.front();
            answers.erase(answers.begin());
            // An empty scripted list stands for the user cancelling, as the third answer in
            // RunKindsTitlesMultipleSelectionAndCancel does.
            return !paths.empty();
        });
    }
    void TearDown() override { CFileSelector::installBackend(nullptr); }

    std::vector<CFileSelector::Request> requests;
    std::vector<Strings> answers;
};

// The 3 is the number of extensions that follow it and has to change with them. Valid indexes are
// then 0 to 2, and getExtension(3) is the first one outside.
CFileSelector::file_type_t impulses() { return CFileSelector::file_type_t("Impulse Samples", 3, "wav", "aif", "aiff"); }

TEST(CFileSelectorFilter, TypesGiveNulSeparatedPairsAndNoTypesTwoNuls)
{
    const std::vector<CFileSelector::file_type_t> types{impulses(),
                                                         CFileSelector::file_type_t::fromExtension("All Files", "*", "*")};
    // The s suffix makes a std::string of the full literal; as a plain C string the comparison
    // would end at the first NUL. The pattern half ends each extension with ';', the bracketed
    // half only puts it between them, and the extension "*" gives "*.*" without any.
    EXPECT_EQ(CFileSelector::buildFilter(types),
              "Impulse Samples (*.wav;*.aif;*.aiff)\0*.wav;*.aif;*.aiff;\0All Files (*.*)\0*.*\0\0"s);
    EXPECT_EQ(CFileSelector::buildFilter({}), "\0\0"s);
}

TEST(CFileSelectorFilter, ExtensionsOutsideTheListAreEmptyAndTheSecondListIsACopy)
{
    const CFileSelector::file_type_t type = impulses();
    EXPECT_STREQ(type.getExtension(-1), "");
    EXPECT_STREQ(type.getExtension(3), "");
    EXPECT_STREQ(type.getExtension(2), "aiff");
    EXPECT_EQ(type.secondExtensions, type.extensions);
    CFileSelector::file_type_t cleared = type;
    cleared.clear();
    // EXPECT_STREQ tells a null pointer from "", so a cleared type must still return real, empty
    // strings.
    EXPECT_STREQ(cleared.getDescription(), "");
    EXPECT_STREQ(cleared.getExtension(0), "");
}

TEST(CFileSelectorParse, AFolderAndNamesGiveOnePathEachAndOneStringIsOnePath)
{
    // sizeof also counts the NUL the compiler adds, so the buffer ends in the two NULs that close
    // the list. The first string is the folder that each later name is joined to.
    const char several[] = "/home/u/Samples\0kick.wav\0snare.wav\0";
    EXPECT_EQ(CFileSelector::parseMultiSelect(several, sizeof(several)),
              (Strings{"/home/u/Samples/kick.wav", "/home/u/Samples/snare.wav"}));
    const char one[] = "/home/u/kick.wav\0";
    EXPECT_EQ(CFileSelector::parseMultiSelect(one, sizeof(one)), (Strings{"/home/u/kick.wav"}));
    // A buffer without its final NULs ends at its size.
    const char cut[] = {'/', 'a', 0, 'b'};
    // The size is 4: "/a", a NUL and 'b'. The name 'b' is ended by the size alone, so parsing must
    // not look for a NUL past it.
    EXPECT_EQ(CFileSelector::parseMultiSelect(cut, sizeof(cut)), (Strings{"/a/b"}));
    EXPECT_TRUE(CFileSelector::parseMultiSelect("", 1).empty());
}

TEST_F(ScriptedDialog, TheStartFolderFollowsThePreviousResultUnlessAlwaysStartIsSet)
{
    CFileSelector selector(nullptr);
    selector.setInitialPath("/Presets", false);
    // The getter returns the folder with a closing slash, while the request below carries it
    // without one.
    EXPECT_STREQ(selector.getInitialPath(), "/Presets/");
    selector.setDefaultFileName("My/Name");
    answers = {{"/Other/x.txt"}, {"/Third/y.txt"}};
    ASSERT_TRUE(selector.run(0));
    ASSERT_TRUE(selector.run(0));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].startFolder, "/Presets");
    EXPECT_EQ(requests[0].fileName, "My/Name") << "'/' stays the separator";
    EXPECT_EQ(requests[0].kind, 0);
    // The first run returned "/Other/x.txt", so its folder replaces "/Presets" for the second run.
    EXPECT_EQ(requests[1].startFolder, "/Other");
    Strings paths;
    selector.getSelectedPaths(paths);
    EXPECT_EQ(paths, (Strings{"/Third/y.txt"}));

    CFileSelector always(nullptr);
    always.setInitialPath("/Presets/", true);
    answers = {{"/Other/x.txt"}, {"/Other/z.txt"}};
    ASSERT_TRUE(always.run(1));
    ASSERT_TRUE(always.run(1));
    // The requests list still holds the first selector's two runs, so index 3 is the second run of
    // this one, the first that has a previous result to ignore.
    EXPECT_EQ(requests[3].startFolder, "/Presets");
}

TEST_F(ScriptedDialog, RunKindsTitlesMultipleSelectionAndCancel)
{
    CFileSelector selector(nullptr);
    selector.setTitle("Load Impulse");
    selector.addFileType(impulses());
    selector.multipleSelection = true;
    answers = {{"/s/a.wav", "/s/b.wav"}, {"/s/Folder"}, {}};
    ASSERT_TRUE(selector.run(7));  // other kinds open
    Strings paths;
    selector.getSelectedPaths(paths);
    EXPECT_EQ(paths, (Strings{"/s/a.wav", "/s/b.wav"}));
    EXPECT_EQ(requests[0].kind, 1);
    EXPECT_TRUE(requests[0].multiple);
    EXPECT_EQ(requests[0].title, "Load Impulse");
    ASSERT_EQ(requests[0].types.size(), 1u);

    ASSERT_TRUE(selector.run(2));
    EXPECT_EQ(requests[1].title, "Load Impulse") << "a folder browser keeps the title it was given";
    // multipleSelection is still true on the selector; the folder kind alone turns it off in the
    // request.
    EXPECT_FALSE(requests[1].multiple);

    // A cancelled run must also drop the "/s/Folder" left by the run before, so the selection
    // reads back empty.
    EXPECT_FALSE(selector.run(1)) << "cancelled";
    selector.getSelectedPaths(paths);
    EXPECT_TRUE(paths.empty());

    CFileSelector untitled(nullptr);
    answers = {{"/s/Folder"}};
    ASSERT_TRUE(untitled.run(2));
    EXPECT_EQ(requests.back().title, "Select a folder") << "one without a title says what it asks for";
}

TEST_F(ScriptedDialog, LongTextsAreCutAtACharacterBoundary)
{
    CFileSelector selector(nullptr);
    std::string name(258, 'n');
    name += "\xC3\xA9\xC3\xA9";  // two-byte characters across the 259-byte limit
    selector.setDefaultFileName(name.c_str());
    selector.setTitle(std::string(5000, 't').c_str());
    answers = {{"/x"}};
    ASSERT_TRUE(selector.run(1));
    // The name has 258 + 2 + 2 = 262 bytes. A cut at 259 would keep only the first byte of the
    // first two-byte character, so that character goes as a whole and 258 remain.
    EXPECT_EQ(requests[0].fileName, std::string(258, 'n'));
    EXPECT_EQ(requests[0].title.size(), 2047u);
}

TEST(CFileSelectorDesktop, TheArgumentVectorsCarryEveryOptionAndPassTheStartLiterally)
{
    CFileSelector::Request request;
    request.types = {impulses(), CFileSelector::file_type_t::fromExtension("All Files", "*", "*")};
    request.title = "Load";
    request.startFolder = "/home/u/My $(rm -rf) 'x';|folder";
    request.fileName = "a b.wav";
    request.kind = 1;
    request.multiple = true;
    // Each option is one element, so spaces, quotes and "$(" in the folder arrive unchanged. The
    // newline separator keeps paths with spaces or '|' whole, and the "*" type is "*" here, not
    // the "*.*" of buildFilter.
    EXPECT_EQ(Merra::buildDialogArguments("zenity", request),
              (Strings{"zenity", "--file-selection", "--multiple", "--separator=\n", "--title=Load",
                       "--filename=/home/u/My $(rm -rf) 'x';|folder/a b.wav",
                       "--file-filter=Impulse Samples | *.wav *.aif *.aiff", "--file-filter=All Files | *"}));
    request.kind = 0;
    request.multiple = false;
    request.types.resize(1);
    EXPECT_EQ(Merra::buildDialogArguments("zenity", request),
              (Strings{"zenity", "--file-selection", "--save", "--title=Load",
                       "--filename=/home/u/My $(rm -rf) 'x';|folder/a b.wav",
                       "--file-filter=Impulse Samples | *.wav *.aif *.aiff"}));
    request.kind = 2;
    request.title = "Select a folder";
    request.fileName.clear();
    // The request still holds one type, but a folder dialog gets no filter. With no file name, the
    // start ends in the slash.
    EXPECT_EQ(Merra::buildDialogArguments("zenity", request),
              (Strings{"zenity", "--file-selection", "--directory", "--title=Select a folder",
                       "--filename=/home/u/My $(rm -rf) 'x';|folder/"}));
    // Here the start is a bare positional argument and the title takes two elements, unlike
    // zenity's joined "--title=" form.
    EXPECT_EQ(Merra::buildDialogArguments("kdialog", request),
              (Strings{"kdialog", "--getexistingdirectory", "/home/u/My $(rm -rf) 'x';|folder/", "--title",
                       "Select a folder"}));
}

// The desktop and the dialog programs are what the environment says: a display, and PATH
// holding a "zenity" or "kdialog" (empty files here: the runner seam stands for the run).
class DesktopDialog : public testing::Test {
protected:
    // The variables are saved before they change. PATH then names only the temporary folder, so
    // dialog programs installed on the machine can't be found and each test decides what exists.
    void SetUp() override
    {
        keep("DISPLAY");
        keep("WAYLAND_DISPLAY");
        keep("PATH");
        setenv("PATH", folder.path().c_str(), 1);
        setenv("DISPLAY", ":99", 1);
        unsetenv("WAYLAND_DISPLAY");
        // out and exit are read when the runner is called, so a test can change them between two
        // runs.
        os::installProcessRunner([this](const Strings& arguments, std::string& output, int& exitCode) {
            recorded.push_back(arguments);
            output = out;
            exitCode = exit;
            return true;
        });
    }
    void TearDown() override
    {
        os::installProcessRunner(nullptr);
        // A variable that was not set before is removed again, not left as an empty string.
        for (const auto& [name, value] : saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    void keep(const char* name)
    {
        const char* value = std::getenv(name);
        // The value is copied because a later setenv may invalidate the pointer getenv returned.
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    void program(const char* name)
    {
        const std::filesystem::path file = folder.path() / name;
        std::ofstream(file).put('\n');
        // owner_all includes the execute permission, so the empty file can pass for a program.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    testsupport::TemporaryFolder folder{"file-dialog"};
    std::vector<Strings> recorded;
    std::string out;
    int exit = 0;
};

TEST_F(DesktopDialog, ZenityComesFirstItsLinesAreThePathsAndAFailedExitCancels)
{
    program("kdialog");
    program("zenity");
    // The newline after the last path must not produce an empty third path.
    out = "/s/a.wav\n/s/b c.wav\n";
    CFileSelector selector(nullptr);
    selector.multipleSelection = true;
    selector.setTitle("Load");
    ASSERT_TRUE(selector.run(1));
    Strings paths;
    selector.getSelectedPaths(paths);
    EXPECT_EQ(paths, (Strings{"/s/a.wav", "/s/b c.wav"}));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (Strings{"zenity", "--file-selection", "--multiple", "--separator=\n", "--title=Load"}));

    // out still lists two paths, so the exit code alone makes this run a cancel.
    exit = 1;
    EXPECT_FALSE(selector.run(1));
    selector.getSelectedPaths(paths);
    EXPECT_TRUE(paths.empty());
}

TEST_F(DesktopDialog, KdialogWhenZenityIsMissingAndWithNeitherOrNoDesktopACancel)
{
    CFileSelector selector(nullptr);
    out = "/s/Folder\n";
    EXPECT_FALSE(selector.run(2));
    EXPECT_TRUE(recorded.empty()) << "no dialog program";

    program("kdialog");
    ASSERT_TRUE(selector.run(2));
    ASSERT_EQ(recorded.size(), 1u);
    // With no start folder set, "." fills the positional place that comes before the title.
    EXPECT_EQ(recorded[0], (Strings{"kdialog", "--getexistingdirectory", ".", "--title", "Select a folder"}));

    // WAYLAND_DISPLAY was already removed in SetUp, so no display is left. The count staying at 1
    // shows kdialog is not started, although it is still on PATH.
    unsetenv("DISPLAY");
    EXPECT_FALSE(selector.run(2));
    EXPECT_EQ(recorded.size(), 1u) << "no desktop";
}

}  // namespace
