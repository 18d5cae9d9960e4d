/*
 * Writes a small expansion folder to disk, exports it with exportExpansionToContainer and reads
 * the result back through CExpansionContainerFile to compare it with the table the folder was made
 * from. The cases cover a plain export, a masked one, the mask function on its own, and exports in
 * which single chunks or the whole target cannot be written. Each case that exports works in its
 * own ContentFolder, so none depends on files left by another. Progress calls are recorded as they
 * come in, and failed entries are found by the error text among them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/ContentMask.h"

namespace {

using contenttest::Bytes;
using contenttest::bytesOf;
using contenttest::ContentFolder;

// The text is copied into a std::string, so a record stays valid after the callback has returned.
// It holds either an entry's name or the exporter's error message.
struct ProgressCall {
    std::string text;
    int index;
    int count;
};

// An expansion folder with its ".info", presets, a settings file and an empty sub-folder.
const std::map<std::string, std::string> kExpansionFiles = {
    {".info", "Name=Export Test\r\nUID=12\r\n"},
    {"presets/Bass/Fat.qrvl", std::string(300, 'p')},
    {"shapes/Saw.wt", "saw shape bytes"},
    {".settingsimport/FX/echo.fxp", "settings bytes"},
};

// A null seedText leaves the "encode" file out altogether. Returns the path of the folder that a
// CExpansion of kind kFolder is then built on.
std::string makeExpansion(const ContentFolder& folder, const char* seedText)
{
    for (const auto& [name, text] : kExpansionFiles)
        folder.writeText("Test.qvxp/" + name, text);
    if (seedText)
        folder.writeText("Test.qvxp/encode", seedText);
    // No file lies in this folder, so it adds one to the progress count but must not show up in
    // the container's file list.
    std::filesystem::create_directories(folder.path("Test.qvxp/empty"));
    return folder.path("Test.qvxp");
}

// readEntry hands over a buffer that the caller has to free, so the bytes are copied and the
// buffer is released here. A missing entry gives an empty result, which differs from each text in
// kExpansionFiles because none of them is empty.
Bytes entryBytes(CExpansionContainerFile& container, const char* name)
{
    uint64_t size = 0;
    void* data = container.readEntry(name, &size);
    if (!data)
        return {};
    Bytes copy(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    std::free(data);
    return copy;
}

// Sorted by byte value, so a test can compare the list with a literal one whatever order the
// container keeps: ".info" comes first and "shapes/Saw.wt" last.
std::vector<std::string> listAll(CExpansionContainerFile& container)
{
    std::vector<std::string> names;
    container.getFileList(names, "");
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExpansionContainerExport, ASeedOfZeroOrNoneWritesAPlainContainerOfTheFilesAsTheyAre)
{
    // The cast gives the null the same type as the literals; a bare nullptr would keep the
    // compiler from deducing one element type for the list.
    for (const char* seed : {"0", "00\n", "x12", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(seed ? seed : "no encode file");
        ContentFolder folder;
        const CExpansion expansion(std::string(makeExpansion(folder, seed)).c_str(), CExpansion::kFolder, nullptr);
        // The target exists already with other content, so the check for "QVCT" in the first four
        // bytes also shows that the export replaces an old file.
        const std::string target = folder.writeText("Test.quorvelcontent", "an older file");
        std::vector<ProgressCall> calls;
        exportExpansionToContainer(expansion, target.c_str(),
                                   [&](const char* text, int index, int count) { calls.push_back({text, index, count}); });

        CExpansionContainerFile container;
        ASSERT_NE(container.open(target.c_str()), nullptr);
        EXPECT_TRUE(container.checkMagic());
        EXPECT_FALSE(container.reversedForm);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(folder.read("Test.quorvelcontent").data()), 4), "QVCT");
        EXPECT_EQ(listAll(container), (std::vector<std::string>{".info", ".settingsimport/FX/echo.fxp",
                                                                 "presets/Bass/Fat.qrvl", "shapes/Saw.wt"}));
        for (const auto& [name, text] : kExpansionFiles)
            EXPECT_EQ(entryBytes(container, name.c_str()), bytesOf(text)) << name;
        EXPECT_FALSE(container.containsPath("encode"));

        // One call per exported file, with its place among all listed names (folders too).
        ASSERT_EQ(calls.size(), kExpansionFiles.size());
        std::vector<std::string> called;
        for (const ProgressCall& call : calls) {
            called.push_back(call.text);
            EXPECT_GE(call.index, 0);
            EXPECT_LT(call.index, call.count);
            EXPECT_EQ(call.count, calls.front().count);
        }
        // The order of the calls is left open, so both sides are compared sorted.
        std::sort(called.begin(), called.end());
        EXPECT_EQ(called, listAll(container));
        // ".info", "encode" (when present), six folders and the three files below them.
        EXPECT_EQ(calls.front().count, 10 + (seed ? 1 : 0));
    }
}

TEST(ExpansionContainerExport, ASeedMasksEveryEntryButTheInfoAndTheSettingsFiles)
{
    ContentFolder folder;
    const CExpansion expansion(std::string(makeExpansion(folder, "4711\r\n")).c_str(), CExpansion::kFolder, nullptr);
    const std::string target = folder.path("Test.qvxp.out");
    // Without a progress callback the export has to do the same work and just report nothing.
    exportExpansionToContainer(expansion, target.c_str(), nullptr);

    CExpansionContainerFile container;
    ASSERT_NE(container.open(target.c_str()), nullptr);
    EXPECT_TRUE(container.reversedForm);
    EXPECT_TRUE(container.checkMagic());
    EXPECT_FALSE(container.containsPath("encode"));
    EXPECT_EQ(listAll(container).size(), kExpansionFiles.size());

    // The reader is told nothing but the container's reversedForm flag; the seed from the "encode"
    // file is not passed on to it.
    CExpansion reader("", CExpansion::kContainer, nullptr);
    reader.setContainerForm(container.reversedForm);
    EXPECT_EQ(reader.reversedContainer, 1);
    EXPECT_NE(reader.contentMaskOn, 0u);
    for (const auto& [name, text] : kExpansionFiles) {
        SCOPED_TRACE(name);
        Bytes stored = entryBytes(container, name.c_str());
        ASSERT_EQ(stored.size(), text.size());
        // Unmasked names must hold the original bytes as stored. They skip the step below, which
        // would turn them into something else.
        if (!isMaskedEntryName(name.c_str())) {
            EXPECT_EQ(stored, bytesOf(text));
            continue;
        }
        EXPECT_NE(stored, bytesOf(text));
        // The position is 0 because the mask starts afresh with each entry, wherever the entry
        // lies in the container. Applying it a second time restores the text.
        applyContentMask(reader, stored.data(), stored.size(), 0);
        EXPECT_EQ(stored, bytesOf(text));
    }
}

TEST(ExpansionContainerExport, TheMaskRunsFromTheStartPositionAndOnlyWhenSwitchedOn)
{
    Bytes plain(300);
    // 300 bytes cover the 128-byte table twice and 44 bytes of a third round, so the repeat can be
    // checked.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i);
    CExpansion expansion("", CExpansion::kContainer, nullptr);
    Bytes untouched = plain;
    applyContentMask(expansion, untouched.data(), untouched.size(), 0);
    EXPECT_EQ(untouched, plain) << "a mask that is off changes nothing";

    expansion.setContainerForm(true);
    Bytes whole = plain;
    applyContentMask(expansion, whole.data(), whole.size(), 0);
    EXPECT_NE(whole, plain);
    // The XOR of masked and plain byte gives the table's byte, so offset 200 must show the same
    // value as offset 72, since 200 % 128 = 72.
    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(whole[i] ^ plain[i], whole[i % 128] ^ plain[i % 128]) << "the table repeats every 128 bytes";
    // A tail masked on its own from its position matches the whole.
    Bytes tail(plain.begin() + 200, plain.end());
    applyContentMask(expansion, tail.data(), tail.size(), 200);
    EXPECT_EQ(tail, Bytes(whole.begin() + 200, whole.end()));
    // A length of zero must leave the buffer alone, or the full pass on the next line would not
    // bring the plain bytes back.
    applyContentMask(expansion, whole.data(), 0, 0);
    applyContentMask(expansion, whole.data(), whole.size(), 0);
    EXPECT_EQ(whole, plain);

    expansion.setContainerForm(false);
    EXPECT_EQ(expansion.reversedContainer, 0);
    EXPECT_EQ(expansion.contentMaskOn, 0u);

    // ".info" counts as unmasked only as the whole name: "Sub/.info" and ".infos" are masked.
    // ".settingsimport" leaves a name unmasked at the start and also below another folder.
    const struct {
        const char* name;
        bool masked;
    } names[] = {{".info", false},        {"Sub/.info", true}, {".settingsimport/a.fxp", false},
                 {"x/.settingsimport", false}, {"presets/a.qrvl", true}, {".infos", true}};
    for (const auto& row : names)
        EXPECT_EQ(isMaskedEntryName(row.name), row.masked) << row.name;
}

TEST(ExpansionContainerExport, AChunkThatCannotBeWrittenIsReportedAndTheOthersKept)
{
    ContentFolder folder;
    const std::string root = makeExpansion(folder, nullptr);
    folder.write("Test.qvxp/samples/Large.wav", Bytes(20000, 9));
    // A name longer than a chunk can hold.
    std::string deep = "Test.qvxp";
    // Each step adds 201 characters to the first 9, so the loop ends after 11 steps at 2220.
    // Splitting the length over folders keeps each single name at 200 characters, within what
    // common file systems take.
    while (deep.size() < 2100)
        deep += "/" + std::string(200, 'd');
    folder.writeText(deep + "/x.wav", "deep");
    const CExpansion expansion(std::string(root).c_str(), CExpansion::kFolder, nullptr);
    const std::string target = folder.path("out.qvxp");
    std::vector<ProgressCall> calls;
    {
        // The limit is held by an object in its own block, so it covers the export but not the
        // reading below. Large.wav with its 20000 bytes cannot fit under 8192.
        contenttest::FileSizeLimit limit(8192);
        exportExpansionToContainer(expansion, target.c_str(),
                                   [&](const char* text, int index, int count) { calls.push_back({text, index, count}); });
    }
    int errors = 0;
    for (size_t k = 0; k < calls.size(); ++k) {
        if (calls[k].text != "some error occoured!")
            continue;
        ++errors;
        // Guards the access to calls[k + 1] below, which would run past the end if an error were
        // the last call.
        ASSERT_LT(k + 1, calls.size());
        EXPECT_EQ(calls[k + 1].index, calls[k].index) << "the error comes before the entry's own call";
        EXPECT_TRUE(calls[k + 1].text == "samples/Large.wav" || calls[k + 1].text.size() > 2047) << calls[k + 1].text;
    }
    // One for the large file and one for the long name. A third would mean that the header could
    // not be finished either.
    EXPECT_EQ(errors, 2);

    CExpansionContainerFile container;
    ASSERT_NE(container.open(target.c_str()), nullptr);
    for (const auto& [name, text] : kExpansionFiles)
        EXPECT_EQ(entryBytes(container, name.c_str()), bytesOf(text)) << name;
    // The failed file must leave no trace in the container, not even its folder.
    EXPECT_FALSE(container.containsPath("samples"));
}

TEST(ExpansionContainerExport, ATargetThatCannotBeCreatedFailsEveryEntry)
{
    ContentFolder folder;
    const CExpansion expansion(std::string(makeExpansion(folder, nullptr)).c_str(), CExpansion::kFolder, nullptr);
    std::vector<ProgressCall> calls;
    exportExpansionToContainer(expansion, folder.path("missing/out.qvxp").c_str(),
                               [&](const char* text, int index, int count) { calls.push_back({text, index, count}); });
    // The folder "missing" is never created, so the target cannot be opened. With four files this
    // gives five errors, the comparison adding 1 for each matching text.
    int errors = 0;
    for (const ProgressCall& call : calls)
        errors += call.text == "some error occoured!";
    // One per file, and one for the header that was never finished.
    EXPECT_EQ(errors, static_cast<int>(kExpansionFiles.size()) + 1);
    // The header's error comes last, with an index equal to the count, one past the highest index
    // an entry can have.
    EXPECT_EQ(calls.back().index, calls.back().count);
}

}  // namespace
