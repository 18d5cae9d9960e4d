// The product's sources keep no record of calls or requests for tests to read back, and no hook
// that only tests call: a test that wants to hear what the product did installs a listener or a
// recording implementation of its own (tests/support), and reaches a state through the product's
// own interfaces. The tree is searched for the forms such records and hooks take: a vector of
// strings named after calls, a member or process-wide vector of request records, the functions
// that hand them out or clear them, counts of calls or refreshes, names made for tests, hooks
// set to hear what a module applies or each voice render, expansions registered beside the
// scanned ones, and what the sources themselves call a test seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/BuildPaths.h"

namespace {

// One kind of record or hook to look for. The text in `what` ends up in the findings, so the
// planted-tree test compares against it word for word.
struct SeamForm {
    // Returned by seamIn as the answer for a matching line, so it must not be empty: an empty
    // answer means that nothing was found.
    const char* what;
    // Text every line of the form holds, looked for before the pattern.
    const char* hint;
    // Searched for anywhere in a line, so indentation and trailing text do not matter. It sees one
    // line at a time and cannot match a declaration broken over two.
    std::regex pattern;
};

// The table seamIn walks from top to bottom. The order counts when a line fits several forms,
// because the first match gives the finding its name. A new form needs a hint that is part of
// whatever its pattern matches, since a line without the hint never reaches the pattern.
const std::vector<SeamForm>& seamForms()
{
    // Static, so the regular expressions are compiled once, on the first call, and not again for
    // each line of the tree.
    static const std::vector<SeamForm> forms = {
        {"a vector of strings named after calls", "std::vector",
         std::regex(R"(std::vector<std::string>\s*&?\s*\w*[Cc]alls?\w*\s*[;{=(])")},
        {"a member or process-wide vector of request records", "std::vector",
         std::regex(R"((static\s+std::vector<[\w:]*Request>\s+\w+)|(std::vector<[\w:]*Request>\s+\w+_\s*;))")},
        {"a function that hands out or clears a vector of calls or requests", "",
         std::regex(R"((std::vector<[^>]*>\s*&?\s*get\w*(Calls|Requests)\s*\()|(void\s+clear\w*(Calls|Requests)\s*\())")},
        {"a function that hands out what was recorded", "recorded",
         std::regex(R"(std::vector<[^>]*>\s*&?\s*recorded\w*\s*\()")},
        {"a name made for tests", "ForTest", std::regex(R"(\w+ForTest(s|ing)?\b)")},
        {"a log of calls", "CallLog", std::regex(R"(\b\w*CallLog\b)")},
        {"a member that records calls", "alls_", std::regex(R"(\b\w*[Cc]alls_\s*\.\s*(record|push_back|emplace_back)\s*\()")},
        {"a function that hands out a count of calls", "Calls", std::regex(R"(\bget\w*Calls\s*\(\s*\)\s*const)")},
        {"a function that hands out a count of refreshes", "Refresh",
         std::regex(R"(\bget\w*Refresh(es|Count)\s*\(\s*\)\s*const)")},
        {"a hook set to hear what a module applies", "Hook", std::regex(R"(\b\w*(Apply|Applied)Hook\b)")},
        {"a hook set to hear each voice render", "Hook", std::regex(R"(\b\w*[Rr]enderHook\w*\b)")},
        {"an expansion registered beside the scanned ones", "Expansion",
         std::regex(R"(\b(register\w*Expansion|remove\w*Registered\w*Expansions?)\s*\()")},
        {"something called a test seam", "eam", std::regex(R"(\btest[ -]?seams?\b)", std::regex::icase)},
    };
    return forms;
}

// What the line holds of the forms; empty for none. Every form lies on one line.
std::string seamIn(const std::string& line)
{
    // For "std::vector<std::string>& editorPageCalls()" the first form already answers: the hint
    // "std::vector" is there, and the pattern takes the '&', the name ending in "Calls" and the
    // opening parenthesis.
    for (const SeamForm& form : seamForms()) {
        // The plain substring test spares most lines the far slower regular expression. An empty
        // hint marks the form whose pattern has two alternatives with no common text; there one of
        // "get" and "clear" has to appear, as each alternative needs one of them.
        const bool hinted = *form.hint ? line.find(form.hint) != std::string::npos
                                       : line.find("get") != std::string::npos || line.find("clear") != std::string::npos;
        if (hinted && std::regex_search(line, form.pattern))
            return form.what;
    }
    return "";
}

// Decides by the extension alone, dot included and case respected, so "Notes.txt" is passed over
// and so would be "Kit.hpp".
bool isSourceFile(const std::filesystem::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

// The product's folders.
const char* const kProductFolders[] = {"source", "lib", "Controls", "CORE", "framework", "libFX", "platform"};

// What one walk over a tree yields. The findings stand in the order the directories were listed,
// which the standard library leaves open, so a caller that compares them has to sort first.
struct TreeSearch {
    // Counts files with and without findings, which lets a test tell a clean tree from one that
    // was not read at all.
    int32_t filesSearched = 0;
    // "path:line: form", the path under the root.
    std::vector<std::string> findings;
};

// Walks each product folder under the root, feeds its sources to seamIn line by line and notes
// where a form was met. It reports by return value and asserts nothing, so the same search serves
// the planted tree and the real one.
TreeSearch searchTree(const std::filesystem::path& root)
{
    TreeSearch search;
    for (const char* folder : kProductFolders) {
        // A missing folder is skipped because the directory iterator would throw on it. The
        // planted tree relies on this, having only some of the folders; the test of the real tree
        // checks beforehand that they all exist.
        if (!std::filesystem::is_directory(root / folder))
            continue;
        // Goes down into subfolders, so "source/engine/arpeggiator/Sequence.cpp" is reached from
        // "source".
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            // The check for a regular file also keeps out a directory whose name happens to end in
            // ".h".
            if (!entry.is_regular_file() || !isSourceFile(entry.path()))
                continue;
            std::ifstream file(entry.path());
            ++search.filesSearched;
            int32_t number = 0;
            for (std::string line; std::getline(file, line);) {
                // Raised before the line is examined, so numbers start at 1 as in an editor.
                ++number;
                // One answer per line: a line that fits two forms adds a single finding.
                const std::string seam = seamIn(line);
                // The path is made relative by comparing text only, which works because the
                // entries were listed from root / folder and so begin with the root.
                if (!seam.empty())
                    search.findings.push_back(entry.path().lexically_relative(root).string() + ":" +
                                              std::to_string(number) + ": " + seam);
            }
        }
    }
    return search;
}

}  // namespace

// The forms as the records and hooks the tree used to keep wrote them are found; listeners,
// installable interfaces and plain values are not.
TEST(ProductKeepsNoCallLogs, TheSearchFindsEachFormOfRecordAndNothingElse)
{
    // Sample lines and whether each must be caught. Many of the false rows lie just outside a
    // pattern: "requests" is neither static nor ends in an underscore, "offThreadCalls" lacks the
    // "get", "recordedGrainPosition" returns no vector, and "A seam of the file" has no "test"
    // before it. A changed pattern should gain rows of both kinds. The literals themselves would
    // be caught, but this file lies under tests, which is not a product folder.
    const struct {
        const char* code;
        bool seam;
    } rows[] = {
        {"    std::vector<std::string> calls_;", true},
        {"std::vector<std::string>& editorPageCalls()", true},
        {"    std::vector<std::string> refreshCalls_;", true},
        {"    static std::vector<ContentImportRequest> list;", true},
        {"    std::vector<Merra::MessageBoxRequest> messageBoxes_;", true},
        {"const std::vector<ContentImportRequest>& getContentImportRequests();", true},
        {"    void clearCalls() { calls_.clear(); }", true},
        {"void clearContentImportRequests();", true},
        {"std::vector<int32_t> recordedSelections();", true},
        {"    static void seedGeneratorsForTest(uint32_t tick);", true},
        {"void resetBrowserFontSizeForTests();", true},
        {"void setCopyOnMoveForTesting(bool always);", true},
        {"void setGlewInitForTesting(GlewInitFunction init);", true},
        {"#include \"source/engine/StandInCallLog.h\"", true},
        {"    StandInCallLog calls_;", true},
        {"    using CallLog = BasicStandInCallLog<64>;", true},
        {"    calls_.record(\"finishVoice\", position);", true},
        {"    playbackCalls_.record(\"process\", frames);", true},
        {"    refreshCalls_.push_back(\"parameterChanged\");", true},
        {"    static void setOperationListener(OperationListener* listener);", false},
        {"    std::vector<std::string> names_;", false},
        {"    std::vector<ExplosionRequest> requests;", false},
        {"    int32_t getUnlinkModulatorCalls() const { return unlinkModulatorCalls_; }", true},
        {"void openContentImportDialog(const char* path, CFrame* frame, int32_t flags);", false},
        {"void setGlewStarter(IGlewStarter* starter);", false},
        {"int32_t selectedImplementation();", false},
        {"bool moveFileByCopying(const char* from, const char* to, bool replace);", false},
        {"    static SharedRandomGenerator& voiceGenerator();", false},
        {"    float recordedGrainPosition() const;", false},
        {"    ++oscillator->unlinkModulatorCalls_;", false},
        {"    int32_t getCurveRefreshes() const { return curveRefreshes_.load(std::memory_order_relaxed); }", true},
        {"    int32_t getRefreshCount() const { return refreshes_; }", true},
        {"    bool getRefreshPending() const;", false},
        {"    // Refreshes the ring when the manager's list changed or the ring is marked dirty; the", false},
        {"    void refreshCurve() override;", false},
        {"    long offThreadCalls() const { return offThreadCalls_.load(); }", false},
        {"    tellListener(\"setAmpParam\", amp, row);", false},
        {"    static void setOperationListener(IDispatcherOperationListener* listener);", false},
        {"        valueRecorder->record(getActiveVoice(0), granularEnvelope->envelope, recordedGrainPosition());", false},
        {"    // Reads once whether preset loads are recorded (\"endable_undo_preset_load\", default 1).", false},
        {"    void setOscillatorApplyHook(OscillatorApplyHook hook, void* context)", true},
        {"    OscillatorApplyHook oscillatorApplyHook_ = nullptr;", true},
        {"    virtual void oscillatorRowApplied(const CModuleDispatcher& dispatcher, int32_t oscillator, int32_t row,", false},
        {"    tellRowApplied(oscillator, row, voices, count);", false},
        {"    void setVoiceRenderHook(VoiceRenderHook hook, void* context);", true},
        {"    if (renderHook_)", true},
        {"    ModVoiceStartHook voiceStartHook = nullptr;", false},
        {"    void render(float** buffers, int32_t frames);", false},
        {"    void registerFolderExpansion(int64_t id, const std::string& name, const std::string& root);", true},
        {"        CExpansionManager::getInstance().registerContainerExpansion(31, \"Beats\", {});", true},
        {"    void removeRegisteredExpansions();", true},
        {"    void addExpansion(const char* name, bool isFile);", false},
        {"    std::shared_ptr<CExpansion> unlistExpansion(CExpansion* expansion);", false},
        {"    // Test seam: null restores the default.", true},
        {"// ---- Test seams ----", true},
        {"    // The pause before the wait (1000 ms); a test seam.", true},
        {"// A seam of the file where two chunks meet.", false},
        {"    // Replaceable so that a host or test can keep time of its own.", false},
    };
    // Only whether a form was found is compared, not which one; the planted-tree test checks the
    // names. The code is printed on failure because the rows have no other label.
    for (const auto& row : rows)
        EXPECT_EQ(!seamIn(row.code).empty(), row.seam) << row.code;
}

// A planted record and hook in a tree of the product's shape are found where they lie, in
// every product folder; other files are not read.
TEST(ProductKeepsNoCallLogs, APlantedRecordOrHookFailsTheSearch)
{
    // A folder of its own, so the search meets nothing but what is planted here; it is removed at
    // the end of the test.
    const std::filesystem::path root = testsupport::makeTemporaryFolder("planted-tree");
    // Creates the parent folders first, since an output stream does not create them. The stream is
    // a temporary that closes at the end of its statement, so the text is on disk before the
    // search starts.
    const auto plant = [&root](const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    plant("platform/zplane/Kit.h", "#pragma once\n\nstd::vector<int32_t> recordedSelections();\n");
    plant("source/engine/Dispatcher.h", "class D {\n    std::vector<std::string> calls_;\n};\n");
    plant("source/engine/arpeggiator/Sequence.cpp", "void S::process(int32_t frames)\n{\n    playbackCalls_.record(\"process\", frames);\n}\n");
    plant("CORE/Clock.cpp", "// A plain clock.\nvoid resetClockForTests() {}\n");
    // Left out by its extension, although the text would match.
    plant("source/engine/Notes.txt", "void resetClockForTests();\n");
    // Left out by its folder: "tests" is not among the product folders.
    plant("tests/engine/Fake.h", "std::vector<std::string> calls_;\n");
    // Adds to the count of files but brings no finding.
    plant("lib/Plain.h", "#pragma once\nint32_t plainValue();\n");
    // Two forms on neighbouring lines give two findings from one file.
    plant("source/content/Catalogue.h", "class C {\n    // Test seam: a folder known by id.\n    void registerFolderExpansion(int64_t id);\n};\n");

    TreeSearch search = searchTree(root);
    // Eight files are planted; Notes.txt and Fake.h are not read, which leaves six.
    EXPECT_EQ(search.filesSearched, 6) << "the product folders' sources only";
    // Puts the findings into a fixed order for the comparison. It goes by character codes, so
    // "CORE" comes before the lower-case folders.
    std::sort(search.findings.begin(), search.findings.end());
    EXPECT_EQ(search.findings, (std::vector<std::string>{"CORE/Clock.cpp:2: a name made for tests",
                                                         "platform/zplane/Kit.h:3: a function that hands out what was recorded",
                                                         "source/content/Catalogue.h:2: something called a test seam",
                                                         "source/content/Catalogue.h:3: an expansion registered beside the scanned ones",
                                                         "source/engine/Dispatcher.h:2: a vector of strings named after calls",
                                                         "source/engine/arpeggiator/Sequence.cpp:3: a member that records calls"}));
    std::filesystem::remove_all(root);
}

TEST(ProductKeepsNoCallLogs, NoSourceFileOfTheProductKeepsOne)
{
    const std::filesystem::path root(buildpaths::kSourceDir);
    // The search skips a missing folder without a word, so a renamed one would drop out of the
    // check unnoticed if this did not stop the test.
    for (const char* folder : kProductFolders)
        ASSERT_TRUE(std::filesystem::is_directory(root / folder)) << folder;
    const TreeSearch search = searchTree(root);
    // Each finding is a failure of its own and does not end the test, so one run lists them all.
    for (const std::string& finding : search.findings)
        ADD_FAILURE() << finding;
    // A floor against passing on an almost empty tree. It is far below an exact count, so adding
    // or removing a few files does not disturb it.
    EXPECT_GT(search.filesSearched, 500) << "the tree was found";
}
