// The sound layer alone: a core built from the sound library renders a chord, with no editor and
// no content library, and the program's link map shows that nothing of the interface layer
// came along.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "support/engine/MidiRecords.h"
#include "support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;

// The interface layer's folders, as docs/architecture.md lists them.
const char* const kInterfaceFolders[] = {"source/skin", "source/editor", "source/content", "source/online",
                                         "source/game", "lib",           "Controls",       "platform/gui"};
const char* const kSoundFolders[] = {"CORE",        "framework",   "libFX",          "source/engine", "source/fx",
                                     "source/presets", "source/files", "source/modmatrix", "platform"};

// The object names ("X.cpp.o") of a folder's sources.
std::set<std::string> objectNamesBelow(const char* folder, const char* skipped = nullptr)
{
    std::set<std::string> names;
    const fs::path root = fs::path(buildpaths::kSourceDir) / folder;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        if (skipped && path.find(skipped) != std::string::npos)
            continue;
        if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".c"))
            names.insert(entry.path().filename().string() + ".o");
    }
    return names;
}

// The object names ("X.cpp.o") of the sources an archive member was compiled from: the member
// itself, or each unit its unity batch ("Unity/unity_N_cxx.cxx.o") includes.
std::set<std::string> sourceObjectNames(const std::string& member)
{
    const fs::path path(member);
    if (path.parent_path().filename() != "Unity")
        return {path.filename().string()};
    std::set<std::string> names;
    std::ifstream batch(fs::path(buildpaths::kSoundLibraryDir) / path.parent_path() / path.stem());
    for (std::string line; std::getline(batch, line);) {
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        if (line.rfind("#include", 0) == 0 && open != std::string::npos && close > open)
            names.insert(fs::path(line.substr(open + 1, close - open - 1)).filename().string() + ".o");
    }
    return names;
}

// Every input file of the link map ("file:(section)" or "archive(member):(section)"), once.
std::set<std::string> linkInputs()
{
    std::set<std::string> inputs;
    std::ifstream map(buildpaths::kLinkMap);
    for (std::string line; std::getline(map, line);) {
        const size_t section = line.find(":(");
        if (section == std::string::npos)
            continue;
        const size_t start = line.find_last_of(' ', section);
        const std::string input = line.substr(start == std::string::npos ? 0 : start + 1, section - start - 1);
        // Symbol lines name functions ("Core::(anonymous namespace)"), not files.
        if (input.find(".o") != std::string::npos || input.find(".a(") != std::string::npos || input[0] == '<')
            inputs.insert(input);
    }
    return inputs;
}

TEST(SoundOnly, TheProgramLinksNothingOfTheInterfaceLayer)
{
    std::set<std::string> interfaceOnly;
    for (const char* folder : kInterfaceFolders) {
        const std::set<std::string> names = objectNamesBelow(folder);
        interfaceOnly.insert(names.begin(), names.end());
    }
    // A file name that the sound layer also uses says nothing.
    for (const char* folder : kSoundFolders)
        for (const std::string& name : objectNamesBelow(folder, "platform/gui/"))
            interfaceOnly.erase(name);
    ASSERT_GT(interfaceOnly.size(), 100u);

    const std::set<std::string> inputs = linkInputs();
    ASSERT_FALSE(inputs.empty()) << "no link map at " << buildpaths::kLinkMap;
    const std::string library = std::string(QV_SOUND_LIBRARY) + "(";
    bool coreLinked = false;
    for (const std::string& input : inputs) {
        const size_t member = input.find(library);
        if (member != std::string::npos) {
            const std::string path = input.substr(member + library.size(), input.size() - member - library.size() - 1);
            const std::set<std::string> names = sourceObjectNames(path);
            EXPECT_FALSE(names.empty()) << input;
            for (const std::string& name : names) {
                EXPECT_EQ(interfaceOnly.count(name), 0u) << input << ": " << name;
                coreLinked = coreLinked || name == "CQuorvel.cpp.o";
            }
            continue;
        }
        // Besides the sound library only the test's own objects and the system's libraries.
        const bool ownObject = input.find("test_soundonly.dir") != std::string::npos;
        const bool systemFile = input.rfind("/usr/", 0) == 0 || input.rfind("/lib", 0) == 0 || input[0] == '<';
        EXPECT_TRUE(ownObject || systemFile) << input;
    }
    EXPECT_TRUE(coreLinked);
}

TEST(SoundOnly, ACoreRendersAChordWithoutEditorOrContentLibrary)
{
    CQuorvel core(nullptr);
    EXPECT_EQ(core.getEditor(), nullptr);
    EXPECT_EQ(core.getEditorServices(), nullptr);

    constexpr int32_t kFrames = 256;
    std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(kFrames));
    std::vector<float*> outputs;
    for (auto& buffer : buffers)
        outputs.push_back(buffer.data());
    Ostra::MidiList chord{enginetest::midi(0, 0x90, 60, 100), enginetest::midi(0, 0x90, 64, 100),
                          enginetest::midi(0, 0x90, 67, 100)};
    core.processMidi(chord);
    double sum = 0.0;
    int32_t counted = 0;
    bool finite = true;
    for (int32_t block = 0; block < 40; ++block) {
        Ostra::CProcessContext context(nullptr, 0, outputs.data(), CQuorvel::kNumChannels, nullptr, kFrames);
        core.process(&context);
        for (int32_t c = 0; c < 2; ++c)
            for (float x : buffers[size_t(c)]) {
                finite = finite && std::isfinite(x);
                // The first ten blocks hold the attack and the master volume's first ramp.
                if (block >= 10) {
                    sum += double(x) * x;
                    ++counted;
                }
            }
    }
    EXPECT_TRUE(finite);
    // The init preset's chord sounds well above the noise floor of an idle core.
    EXPECT_GT(std::sqrt(sum / counted), 0.01);
}

}  // namespace
