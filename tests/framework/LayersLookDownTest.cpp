// The sound layer (engine, effects, presets, files) includes nothing of the interface layer
// (editor, content, online services, skin, game, GUI library). The layers are the table of
// docs/architecture.md.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;

using Layers = std::vector<std::vector<std::string>>;

const fs::path& sourceRoot()
{
    static const fs::path root(buildpaths::kSourceDir);
    return root;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    // The + 1 turns the last index into a length: for "  lib " the first is 2 and the last 4,
    // which gives 3 characters.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The rows of the table after the "<!-- layers -->" mark, lowest first: each row's folders.
Layers readLayers(std::istream& document)
{
    Layers layers;
    bool inTable = false;
    for (std::string line; std::getline(document, line);) {
        if (trimmed(line) == "<!-- layers -->") {
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        // Before the first data row, lines without a leading bar are passed over, so blank lines
        // between the mark and the table do no harm. After one such row they end the table, and a
        // later table is not read.
        if (line.rfind('|', 0) != 0) {
            if (!layers.empty())
                break;
            continue;
        }
        std::vector<std::string> cells;
        // Dropping the leading bar makes the layer's name cell 0: "| sound | libFX, CORE |" gives
        // "sound" and "libFX, CORE", and the second cell is then split at its comma. The closing
        // bar adds no empty cell.
        std::stringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');)
            cells.push_back(trimmed(cell));
        // Passes over the heading row, the dashes below it and rows without a folder cell.
        if (cells.size() < 2 || cells[0] == "layer" || cells[0].find("---") != std::string::npos)
            continue;
        std::vector<std::string> folders;
        std::stringstream list(cells[1]);
        for (std::string folder; std::getline(list, folder, ',');)
            folders.push_back(trimmed(folder));
        // The row's position becomes its layer number, so the order of the document decides what
        // counts as higher.
        layers.push_back(folders);
    }
    return layers;
}

bool isUnder(const std::string& path, const std::string& folder)
{
    // The '/' after the folder keeps "libFX/CLfo.h" out of "lib", although the path starts with
    // those letters. The size test comes first so that the index stays inside the path.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The layer a path lies in, the most specific folder winning (platform/gui over platform); -1
// for none.
int layerOf(const Layers& layers, const std::string& path)
{
    int layer = -1;
    // Has to be beaten strictly, so an empty folder name never matches, and of two equal names the
    // lower layer keeps the path.
    size_t matched = 0;
    for (size_t i = 0; i < layers.size(); ++i)
        for (const std::string& folder : layers[i])
            if (isUnder(path, folder) && folder.size() > matched) {
                layer = int(i);
                matched = folder.size();
            }
    return layer;
}

// The file a line includes by its path from the root; empty for none.
std::string includedBy(const std::string& line)
{
    // Only blanks may stand before the '#', so an include behind comment slashes does not count.
    // Text after the closing quote is ignored, and names in angle brackets do not match.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    // A plain search first spares lines without the word the slower regex.
    if (line.find("include") == std::string::npos)
        return "";
    std::smatch match;
    return std::regex_search(line, match, include) ? match[1].str() : "";
}

// "file: included" for an include that reaches a higher layer; empty otherwise.
std::string upwardInclude(const Layers& layers, const std::string& file, const std::string& line)
{
    const std::string included = includedBy(line);
    if (included.empty())
        return "";
    const int from = layerOf(layers, file);
    const int to = layerOf(layers, included);
    // A file outside the layers is not judged, and an include outside them gives -1, which is
    // never above from. For libFX/CLfo.cpp including lib/Merra_CView.h, from is 0 and to is 1, so
    // it is reported.
    if (from < 0 || to <= from)
        return "";
    return file + ": " + included;
}

Layers documentedLayers()
{
    std::ifstream document(sourceRoot() / "docs" / "architecture.md");
    return readLayers(document);
}

bool isSourceFile(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".c";
}

}  // namespace

TEST(LayersLookDown, TheDocumentsTableGivesTheSoundBelowTheInterface)
{
    const Layers layers = documentedLayers();
    ASSERT_EQ(layers.size(), 2u) << "docs/architecture.md's layer table";
    EXPECT_EQ(layerOf(layers, "source/engine/CQuorvel.h"), 0);
    EXPECT_EQ(layerOf(layers, "libFX/CLfo.h"), 0);
    EXPECT_EQ(layerOf(layers, "lib/Merra_CFrame.h"), 1);
    EXPECT_EQ(layerOf(layers, "platform/gui/WindowSystem.h"), 1);
    EXPECT_EQ(layerOf(layers, "platform/os/Files.h"), -1) << "the rest of platform/ lies below both";
    // A folder renamed in the tree but not in the table would match no path, and its files would
    // pass unjudged.
    for (const auto& layer : layers)
        for (const std::string& folder : layer)
            EXPECT_TRUE(fs::is_directory(sourceRoot() / folder)) << folder << " named in docs/architecture.md";
}

// A planted include of each kind, read as the tree's files are read.
TEST(LayersLookDown, AnIncludeIsUpwardOnlyFromTheSoundIntoTheInterface)
{
    const Layers layers = documentedLayers();
    // The paths are compared as text only, so the sources named here need not exist. The rows vary
    // the blanks around '#', a trailing comment, angle brackets, a commented-out include and a
    // target in no layer.
    const struct {
        const char* file;
        const char* line;
        bool upward;
    } rows[] = {
        {"source/fx/effects/CFXChorus.cpp", "#include \"source/editor/fx/CFXGenericEditor.h\"", true},
        {"source/engine/CQuorvel.h", "  #  include \"lib/CMerrabelEditor.h\"", true},
        {"source/files/CWavFile.cpp", "#include \"platform/gui/WindowSystem.h\"", true},
        {"CORE/Threads.cpp", "#include \"Controls/Merra_Knob.h\"", true},
        {"libFX/CLfo.cpp", "#include \"libFX/CLfo.h\"", false},
        {"libFX/CLfo.cpp", "#include \"lib/Merra_CView.h\" // planted", true},
        {"source/engine/CQuorvel.cpp", "#include \"libFX/CLfo.h\"", false},
        {"source/editor/CQuorvelEditor.cpp", "#include \"source/engine/CQuorvel.h\"", false},
        {"source/engine/CQuorvel.cpp", "#include <lib/Merra_CView.h>", false},
        {"source/engine/CQuorvel.cpp", "// #include \"lib/Merra_CView.h\" was here", false},
        {"source/engine/CQuorvel.cpp", "#include \"platform/os/Files.h\"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(!upwardInclude(layers, row.file, row.line).empty(), row.upward) << row.file << ": " << row.line;
}

TEST(LayersLookDown, NoSoundFileIncludesTheInterface)
{
    const Layers layers = documentedLayers();
    // An unreadable document gives no layers rather than an error, and the loop below needs
    // layers[0].
    ASSERT_FALSE(layers.empty());
    // Walking the lowest layer is enough: with two layers, nothing lies above the interface.
    for (const std::string& folder : layers[0]) {
        ASSERT_TRUE(fs::is_directory(sourceRoot() / folder)) << folder;
        for (const auto& entry : fs::recursive_directory_iterator(sourceRoot() / folder)) {
            if (!entry.is_regular_file() || !isSourceFile(entry.path()))
                continue;
            // Relative to the root and with forward slashes, the form the table uses; otherwise
            // isUnder would match no folder and the file would go unjudged.
            const std::string file = entry.path().lexically_relative(sourceRoot()).generic_string();
            std::ifstream source(entry.path());
            int number = 0;
            for (std::string line; std::getline(source, line);) {
                ++number;
                // The failure does not end the test, so one run lists every upward include with
                // its file and line.
                if (!upwardInclude(layers, file, line).empty())
                    ADD_FAILURE() << file << ":" << number << ": includes the interface layer: "
                                  << includedBy(line);
            }
        }
    }
}
