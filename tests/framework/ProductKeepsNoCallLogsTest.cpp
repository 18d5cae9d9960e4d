// The product's sources keep no record of calls or requests for tests to read back: a test that
// wants to hear what the product did installs a listener of its own (tests/support). The tree
// is searched for the forms such records take: a vector of strings named after calls, a member
// or process-wide vector of request records, and the functions that hand them out or clear them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct SeamForm {
    const char* what;
    std::regex pattern;
};

const std::vector<SeamForm>& seamForms()
{
    static const std::vector<SeamForm> forms = {
        {"a vector of strings named after calls",
         std::regex(R"(std::vector<std::string>\s*&?\s*\w*[Cc]alls?\w*\s*[;{=(])")},
        {"a member or process-wide vector of request records",
         std::regex(R"((static\s+std::vector<[\w:]*Request>\s+\w+)|(std::vector<[\w:]*Request>\s+\w+_\s*;))")},
        {"a function that hands out or clears a vector of calls or requests",
         std::regex(R"((std::vector<[^>]*>\s*&?\s*get\w*(Calls|Requests)\s*\()|(void\s+clear\w*(Calls|Requests)\s*\())")},
    };
    return forms;
}

// What the line holds of the forms; empty for none. Every form lies on one line.
std::string seamIn(const std::string& line)
{
    if (line.find("std::vector") == std::string::npos && line.find("clear") == std::string::npos)
        return "";
    for (const SeamForm& form : seamForms())
        if (std::regex_search(line, form.pattern))
            return form.what;
    return "";
}

bool isSourceFile(const std::filesystem::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

}  // namespace

// The forms as the records the tree used to keep wrote them are found; listeners and plain
// values are not.
TEST(ProductKeepsNoCallLogs, TheSearchFindsEachFormOfRecordAndNothingElse)
{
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
        {"    static void setOperationListener(OperationListener* listener);", false},
        {"    std::vector<std::string> names_;", false},
        {"    std::vector<ExplosionRequest> requests;", false},
        {"    int32_t getUnlinkModulatorCalls() const { return unlinkModulatorCalls_; }", false},
        {"void openContentImportDialog(const char* path, CFrame* frame, int32_t flags);", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(!seamIn(row.code).empty(), row.seam) << row.code;
}

TEST(ProductKeepsNoCallLogs, NoSourceFileOfTheProductKeepsOne)
{
    const std::filesystem::path root(QV_SOURCE_DIR);
    int32_t searched = 0;
    for (const char* folder : {"source", "lib", "Controls", "CORE", "framework", "libFX"}) {
        ASSERT_TRUE(std::filesystem::is_directory(root / folder)) << folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !isSourceFile(entry.path()))
                continue;
            std::ifstream file(entry.path());
            ++searched;
            int32_t number = 0;
            for (std::string line; std::getline(file, line);) {
                ++number;
                const std::string seam = seamIn(line);
                EXPECT_TRUE(seam.empty()) << entry.path().lexically_relative(root).string() << ":" << number << ": "
                                          << seam;
            }
        }
    }
    EXPECT_GT(searched, 500) << "the tree was found";
}
