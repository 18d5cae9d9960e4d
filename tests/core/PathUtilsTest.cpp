/*
 * Checks the path helpers with tables of inputs and expected results. Many helpers come in a form
 * that fills a caller's buffer and a form that works on std::string, and the tests run both on the
 * same rows so that they cannot drift apart. Both kinds of slash are accepted as separators
 * throughout. The remaining tests pin down buffer limits, null arguments and results that point
 * into the input.
 */
#include "CORE/PathUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// In each row folder, title and extension joined together give the path again. The last component
// is looked up separately and can differ from title plus extension.
struct SplitCase {
    const char* path;
    const char* folder;  // drive + folder
    const char* title;
    const char* extension;
    const char* last;
};

// A colon in second place ends a drive. A later colon starts the extension unless a dot came
// first: "name:stream" gives ":stream", but "file.txt:x" gives ".txt:x". By that rule "http" is
// the title of the address in the last row, although its last component is "kit.zip".
const SplitCase kSplitCases[] = {
    {"C:/a/b/file.tar.gz", "C:/a/b/", "file.tar", ".gz", "file.tar.gz"},
    {"dir/.hidden", "dir/", "", ".hidden", ".hidden"},
    {"C:/a.b/file", "C:/a.b/", "file", "", "file"},
    {"file.txt:x", "", "file", ".txt:x", "file.txt:x"},
    {"C:file.txt", "C:", "file", ".txt", "file.txt"},
    {"/file", "/", "file", "", "file"},
    {"a\\b/c\\d.e", "a\\b/c\\", "d", ".e", "d.e"},
    {"plain", "", "plain", "", "plain"},
    {"name:stream", "", "name", ":stream", "name:stream"},
    {"", "", "", "", ""},
    {"http://host/x/kit.zip", "", "http", "://host/x/kit.zip", "kit.zip"},
};

}  // namespace

TEST(PathUtils, SplitRule)
{
    for (const SplitCase& row : kSplitCases) {
        SCOPED_TRACE(row.path);
        // Shared by the three buffer forms below; each result is compared before the next call
        // overwrites it.
        char buffer[260];
        EXPECT_STREQ(Core::get_file_directory(row.path, buffer), row.folder);
        EXPECT_EQ(Core::get_file_directory_str(row.path), row.folder);
        EXPECT_STREQ(Core::get_file_title(row.path, buffer), row.title);
        EXPECT_EQ(Core::get_file_title_str(row.path), row.title);
        EXPECT_STREQ(Core::get_file_extension(row.path, buffer), row.extension);
        EXPECT_EQ(Core::get_file_extension_str(row.path), row.extension);
        EXPECT_EQ(Core::get_last_path_component(row.path), row.last);
    }
}

TEST(PathUtils, SplitPathFillsTheGivenParts)
{
    char drive[260], folder[260], name[260], extension[260];
    Core::split_path("C:/Samples/Kick 01.wav", drive, folder, name, extension);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(folder, "/Samples/");
    EXPECT_STREQ(name, "Kick 01");
    EXPECT_STREQ(extension, ".wav");
    // Parts passed as null are skipped, so a caller can ask for the folder alone.
    Core::split_path("/usr/x.y", nullptr, folder, nullptr, nullptr);
    EXPECT_STREQ(folder, "/usr/");
}

TEST(PathUtils, BufferPartsNeverPassThePathBuffer)
{
    // A folder part longer than the 260-byte buffer is cut, never written past the buffer.
    const std::string path = "/" + std::string(400, 'f') + "/name.ext";
    // Larger than the 260 bytes the function may use, so a write past that limit hits a marker
    // byte and shows up in the check of buffer[260].
    char buffer[300];
    std::memset(buffer, 'Z', sizeof buffer);
    Core::get_file_directory(path.c_str(), buffer);
    EXPECT_EQ(std::strlen(buffer), Core::kPathPartBytes);
    EXPECT_EQ(buffer[260], 'Z');
    // The string form is not cut: 1 + 400 + 1 = 402 characters.
    EXPECT_EQ(Core::get_file_directory_str(path.c_str()).size(), 402u);
}

// List entries are separated by '|', may start with a dot and must match the whole extension, so
// "aif" is not found in "aiff". An empty entry, as in "wav|" or an empty list, matches a path
// without extension.
TEST(PathUtils, HasExtension)
{
    struct Row {
        const char* path;
        const char* list;
        bool expected;
    } rows[] = {
        {"Kick.wav", "wav", true},
        {"Kick.wav", ".WAV", true},
        {"x.AIFF", "wav|aif|aiff", true},
        {"x.aif", "wav|aiff", false},
        {"noext", "wav|", true},
        {"noext", "wav", false},
        {"a.wav", "", false},
        {"noext", "", true},
        {"dir.d/file", "d", false},
        {"\xC3\x89.\xC3\x89", "\xC3\xA9", false},  // only A-Z fold
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " in " + row.list);
        EXPECT_EQ(Core::has_extension(row.path, row.list), row.expected);
    }
}

TEST(PathUtils, FileNameCharacters)
{
    for (char c : std::string("^:*.\",/\\[];|=<>"))
        EXPECT_FALSE(Core::is_valid_file_name_char(c)) << c;
    EXPECT_TRUE(Core::is_valid_file_name_char('a'));
    EXPECT_TRUE(Core::is_valid_file_name_char(' '));
    // Bytes above 127 are accepted, which keeps UTF-8 names whole.
    EXPECT_TRUE(Core::is_valid_file_name_char('\xC3'));
    // Refused characters are dropped, not replaced, and the dot is one of them: a name passed with
    // its extension loses the separator.
    EXPECT_EQ(Core::make_valid_file_name("a.b/c:d"), "abcd");
    EXPECT_EQ(Core::make_valid_file_name("Pad \xC3\xA9t\xC3\xA9 <2>"), "Pad \xC3\xA9t\xC3\xA9 2");
}

TEST(PathUtils, TrailingSlash)
{
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {{"C:\\dir\\", "C:\\dir\\"}, {"", "/"}, {"a", "a/"}, {"a/", "a/"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        std::string owned = row.in;
        Core::add_trailing_slash(owned);
        EXPECT_EQ(owned, row.out);
        // The C form appends in place, so the buffer must have room for one more character.
        char buffer[16];
        std::strcpy(buffer, row.in);
        Core::add_trailing_slash_cstr(buffer);
        EXPECT_STREQ(buffer, row.out);
    }
}

// Letter case counts here, but the two slashes are equal. With base "C:/Data" 7 bytes are skipped
// and the result keeps its leading slash; with "C:/Data/" it is 8 and the slash goes too.
// "C:/DataX" does not match, because the base has to end at a separator or at the end of the path.
TEST(PathUtils, RelativePathOnlyAtAFolderBoundary)
{
    struct Row {
        const char* base;
        const char* path;
        size_t skipped;  // bytes of the path that the result skips; 0: the path itself
    } rows[] = {
        {"C:\\Data", "C:/Data/x.wav", 7},
        {"D:/Other", "C:/Data/x.wav", 0},
        {"C:/Data", "C:/DataX/a", 0},
        {"C:/Data/", "C:/DataX/a", 0},
        {"C:/Data/", "C:/Data/a", 8},
        {"C:/Data\\", "C:/Data/a", 8},
        {"C:/Data", "C:/Data", 7},
        {"C:/Data", "C:\\Data\\x", 7},
        {"c:/data", "C:/Data/x", 0},
        {"", "C:/x", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.base) + " | " + row.path);
        // Compares addresses, not texts: the result must point into the path that was passed in.
        EXPECT_EQ(Core::get_relative_path(row.base, row.path), row.path + row.skipped);
    }
}

TEST(PathUtils, ConvertSlashes)
{
    char out[32];
    // Style 2 gives forward slashes, 0 and 1 give backslashes.
    EXPECT_STREQ(Core::convert_slashes(2, "a\\b/c", out), "a/b/c");
    EXPECT_STREQ(Core::convert_slashes(0, "a\\b/c", out), "a\\b\\c");
    EXPECT_STREQ(Core::convert_slashes(1, "a\\b/c", out), "a\\b\\c");
    EXPECT_EQ(Core::convert_slashes(2, nullptr, out), nullptr);

    char inPlace[] = "x/y/z";
    // Input and output may be the same buffer, since the length does not change.
    EXPECT_EQ(Core::convert_slashes(0, inPlace, inPlace), inPlace);
    EXPECT_STREQ(inPlace, "x\\y\\z");

    // With no output buffer the result comes from storage the caller does not free, and there it
    // is cut to 2047 characters.
    const char* shared = Core::convert_slashes(2, "p\\q", nullptr);
    EXPECT_STREQ(shared, "p/q");
    const std::string longPath(3000, '\\');
    EXPECT_EQ(std::strlen(Core::convert_slashes(2, longPath.c_str(), nullptr)), 2047u);

    std::string text = "C:/a/b";
    // Changes the string itself and returns its text.
    EXPECT_STREQ(Core::convert_slashes_str(0, &text), "C:\\a\\b");
    EXPECT_EQ(text, "C:\\a\\b");
    EXPECT_EQ(Core::convert_slashes_str(2, nullptr), nullptr);
}
