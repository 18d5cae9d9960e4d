/*
 * Checks one expansion at a time, installed as a folder or packed as a container, against what its
 * ".info" text and its files should yield. The usual path is to write the files through a content
 * location, scan, take the single listed expansion and compare its fields, content bits, file
 * lists or bitmaps. Several tests run the same input in both forms, and their tables record where
 * the two differ, mainly in filtering and in how names are matched. The last test leaves the disk
 * aside and compares drawn category tags pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_IOSBitmap.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/ExpansionFile.h"
#include "support/ContentLocation.h"
#include "support/FilmStripPng.h"

namespace {

using Entries = testsupport::ContentLocation::Entries;

enum ExpansionForm { kAsFolder, kAsContainer };

const char* formName(ExpansionForm form) { return form == kAsFolder ? "folder" : "container"; }

// The one expansion of a location that holds only it, in either form.
CExpansion* installExpansion(testsupport::ContentLocation& location, ExpansionForm form, const std::string& info,
                             const Entries& files)
{
    if (form == kAsFolder)
        location.folderExpansion("Test.qvxp", info, files);
    else
        location.containerExpansion("Test.qvxp", info, files);
    location.scan();
    const std::vector<CExpansion*> list = location.listed();
    // Anything but exactly one listed expansion gives null, so a caller's ASSERT_NE stops the test
    // before the pointer is used.
    return list.size() == 1 ? list[0] : nullptr;
}

std::string rootOf(const CExpansion& expansion) { return expansion.rootPath; }

// The ".info" rules: where a key is found, how its value ends, how the id reads, and which
// content folders register (the content bits).
TEST(CExpansion, InfoFieldsAndContentFoldersReadTheSameInBothForms)
{
    // The flags column is the sum of one bit for each kind of content that registered. Shapes is
    // 0x1 and DrumKits 0x8, and the row with all six of its folder keys gives 0x3F. The three
    // folders that have default names add 0x40, 0x80 and 0x100, even with no key for them in the
    // text.
    struct Row {
        const char* name;
        std::string info;
        Entries files;
        const char* infoName;
        int64_t id;
        uint32_t flags;
    } const rows[] = {
        {"a comment's key counts first", "// Name=From comment\r\nName=Real\r\nUID=5\r\n", {}, "From comment", 5, 0},
        {"a blank before '=' hides the key", "Name =Hidden\r\nUID=6\r\n", {}, "", 6, 0},
        {"LF ends and no end on the last line", "UID=7\nName=Last line", {}, "Last line", 7, 0},
        {"blanks and '=' after '=' are skipped", "Name= == Spaced  \r\n", {}, "Spaced  ", 0, 0},
        {"leading zeros", "UID=000123\r\n", {}, "", 123, 0},
        {"digits then letters", "UID=42abc\r\n", {}, "", 42, 0},
        {"a sign gives 0", "UID=-5\r\n", {}, "", 0, 0},
        {"unsigned digits wrap", "UID=18446744073709551615\r\n", {}, "", -1, 0},
        {"too many digits wrap too", "UID=99999999999999999999\r\n", {}, "", int64_t(7766279631452241919ull), 0},
        {"a long name is cut to fit", "Name=" + std::string(80, 'n') + "\r\n", {}, "", 0, 0},
        {"Samples takes the SpecialSamples value when it comes first",
         "SpecialSamples=/special\r\nSamples=/samples\r\n",
         {{"special/a.qvms", "s"}, {"samples/b.qvms", "s"}}, "", 0, 0x2 | 0x4},
        {"empty Resampler, Granular and ChordDetect take their defaults", "Shapes=\r\n",
         {{"resampler/r.rsmpl", "r"}, {"granular/g.grnlr", "g"}, {"chords/c.wav", "c"}}, "", 0, 0x40 | 0x80 | 0x100},
        {"every kind", "Shapes=/shapes\r\nSamples=/samples\r\nSpecialSamples=/sp\r\nDrumKits=/kits\r\n"
                       "Sequences=/seq\r\nWaveTables=/tables\r\n",
         {{"shapes/a.wt", "w"}, {"samples/a.qvms", "s"}, {"sp/a.qvms", "s"}, {"kits/a.qvdk", "k"},
          {"seq/a.qvsq", "q"}, {"tables/a.table", "t"}},
         "", 0, 0x3F},
        {"a folder that climbs out registers nothing", "Shapes=/../outside\r\nSamples=\\samples\r\n",
         {{"samples/a.qvms", "s"}}, "", 0, 0},
    };
    for (const ExpansionForm form : {kAsFolder, kAsContainer}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(formName(form)) + ": " + row.name);
            testsupport::ContentLocation location;
            CExpansion* expansion = installExpansion(location, form, row.info, row.files);
            ASSERT_NE(expansion, nullptr);
            EXPECT_EQ(expansion->kind, form == kAsFolder ? CExpansion::kFolder : CExpansion::kContainer);
            if (std::strcmp(row.name, "a long name is cut to fit") == 0)
                EXPECT_EQ(std::string(expansion->infoName), std::string(64, 'n'));
            else
                EXPECT_STREQ(expansion->infoName, row.infoName);
            // Digits accumulate in 64 unsigned bits and are read as signed: 18446744073709551615
            // is 2^64 - 1 and reads as -1, while 99999999999999999999 less five times 2^64 leaves
            // 7766279631452241919, which is below 2^63 and stays positive.
            EXPECT_EQ(expansion->getId(), row.id);
            // A key alone sets no bit. In the last row "/../outside" is refused, and the Samples
            // value led by a backslash registers nothing although samples/a.qvms exists.
            EXPECT_EQ(expansion->contentFlags, row.flags);
        }
    }
}

TEST(CExpansion, FolderMembersJoinTheRootAndTheValue)
{
    testsupport::ContentLocation location;
    CExpansion* expansion = installExpansion(
        location, kAsFolder,
        "Name=Paths\r\nUID=9\r\nShapes=/shapes\r\nSamples=/samples\r\nDrumKits=/kits\r\nWaveTables=/tables\r\n"
        "Resampler=\r\nExpansionBitmap=images/icon.png\r\nPresets=/presets\r\nArtist=Me\r\nRequiredVersion=1.4.0\r\n",
        {{"Shapes/a.wt", "w"}});
    ASSERT_NE(expansion, nullptr);
    const std::string root = rootOf(*expansion);
    EXPECT_EQ(expansion->shapesPath, root + "/Shapes") << "the folder's own spelling on disk";
    EXPECT_EQ(expansion->contentFlags & 0x1, 0x1u);
    // No samples folder was written, yet its path is filled with root plus value: a path here is
    // no proof that the folder exists.
    EXPECT_EQ(expansion->samplesPath, root + "/samples");
    EXPECT_STREQ(expansion->drumKitsFolder, "/kits");
    EXPECT_STREQ(expansion->waveTablesFolder, "/tables");
    EXPECT_EQ(expansion->waveTablesPath, root + "/tables");
    EXPECT_EQ(std::string(expansion->resamplerPath), root + "/resampler");
    EXPECT_EQ(std::string(expansion->granularPath), root + "/granular");
    EXPECT_EQ(std::string(expansion->chordDetectPath), root + "/chords");
    // The reference is "#ID#", the id and the value with nothing put between them, so
    // "/images/icon.png" would have given "#ID#9/images/icon.png".
    EXPECT_STREQ(expansion->iconReference, "#ID#9images/icon.png") << "no leading '/': the path follows the id";
    EXPECT_STREQ(expansion->presetsFolder, "/presets");
    EXPECT_STREQ(expansion->infoArtist, "Me");
    EXPECT_STREQ(expansion->requiredVersion, "1.4.0");
    EXPECT_EQ(expansion->loadIcon(), nullptr);
    EXPECT_STREQ(expansion->getShapesFolder(), (root + "/Shapes").c_str());
}

TEST(CExpansion, ValuesThatLeaveTheExpansionCountAsEmpty)
{
    testsupport::ContentLocation location;
    // Real files lie beside the expansion where "/../outside/x" would lead, so an empty result
    // shows that the value was refused and not merely that nothing was found.
    location.writeFile("outside/x/a.wt", "w");
    location.writeFile("outside/x/Lead/p.qrvl", "p");
    CExpansion* expansion = installExpansion(
        location, kAsFolder, "Name=Escape\r\nUID=4\r\nShapes=/../outside/x\r\nPresets=/..\r\nExpansionBitmap=/../x.png\r\n",
        {{"own/a.txt", "t"}});
    ASSERT_NE(expansion, nullptr);
    EXPECT_EQ(expansion->contentFlags, 0u);
    EXPECT_EQ(expansion->shapesPath, "");
    EXPECT_TRUE(CExpansionManager::getInstance().shapesList.entries.empty());
    EXPECT_STREQ(expansion->presetsFolder, "");
    std::vector<std::string> folders;
    // With Presets refused, the call behaves as it does without the key and lists the folders at
    // the expansion's root. Had "/.." been followed, "outside" would be among them.
    expansion->getPresetFolders(folders);
    EXPECT_EQ(folders, (std::vector<std::string>{"own"})) << "only the expansion's own folders";
    EXPECT_STREQ(expansion->iconReference, "#ID#4");
}

TEST(CExpansion, ReadingAgainKeepsPathsOfRemovedFolderKeysAndEmptiesTheFixedOnes)
{
    testsupport::ContentLocation location;
    const std::string root = location.folderExpansion("Again.qvxp", "Name=A\r\nUID=3\r\nShapes=/shapes\r\nDrumKits=/kits\r\n",
                                                      {{"shapes/a.wt", "w"}, {"kits/k.qvdk", "k"}});
    location.scan();
    CExpansion* expansion = CExpansionManager::getInstance().findExpansionById(3);
    ASSERT_NE(expansion, nullptr);
    EXPECT_EQ(expansion->contentFlags, 0x9u);
    // The text is replaced on disk and read by the same object, so values from the first reading
    // are still in place. With its key gone, shapesPath keeps the old folder while the
    // drumKitsFolder text is cleared; after a second reading a filled path is therefore no sign
    // that the key is present.
    location.writeFile("Again.qvxp/.info", "Name=B\r\nUID=3\r\n");
    ASSERT_TRUE(expansion->readInfo(&CExpansionManager::getInstance()));
    EXPECT_STREQ(expansion->infoName, "B");
    EXPECT_EQ(expansion->shapesPath, root + "/shapes");
    EXPECT_STREQ(expansion->drumKitsFolder, "");
}

TEST(CExpansion, ContentFilesOfAFolderAreFilteredAndThoseOfAContainerAreNot)
{
    // The folder takes Saw.wt, sub/Deep.wt and Lead.TUNE, whose ending counts in capitals too, and
    // drops notes.txt, the hidden folder and shapes2. The container matches "/shapes" as a bare
    // prefix without checking endings, so all six come back, "/shapes2/Other.wt" included.
    const Entries files = {{"shapes/Saw.wt", "w"},       {"shapes/notes.txt", "t"}, {"shapes/sub/Deep.wt", "w"},
                           {"shapes/.hidden/H.wt", "w"}, {"shapes2/Other.wt", "w"}, {"shapes/Lead.TUNE", "t"}};
    const struct {
        ExpansionForm form;
        std::vector<std::string> expected;
    } rows[] = {
        {kAsFolder, {"/shapes/Lead.TUNE", "/shapes/Saw.wt", "/shapes/sub/Deep.wt"}},
        {kAsContainer, {"/shapes/.hidden/H.wt", "/shapes/Lead.TUNE", "/shapes/Saw.wt", "/shapes/notes.txt",
                        "/shapes/sub/Deep.wt", "/shapes2/Other.wt"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(formName(row.form));
        testsupport::ContentLocation location;
        CExpansion* expansion = installExpansion(location, row.form, "UID=2\r\n", files);
        ASSERT_NE(expansion, nullptr);
        std::vector<std::string> found;
        expansion->collectContentFiles(found, "/shapes", true);
        // The order of finding is not part of the test. Sorting is by byte value, so capitals come
        // before small letters and "/shapes/" before "/shapes2", as the expected lists are
        // written.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, row.expected);
        EXPECT_TRUE(expansion->containsFile("/shapes/Saw.wt"));
        EXPECT_TRUE(expansion->containsFile("#ID#2/shapes/Saw.wt"));
        EXPECT_FALSE(expansion->containsFile("/shapes/Missing.wt"));
        EXPECT_FALSE(expansion->containsFile("#ID#77/shapes/Saw.wt")) << "a reference is tested where its id points";
    }
}

TEST(CExpansion, PresetFoldersAndFilesOfBothForms)
{
    // The container row can be counted out: "Lead" matches as a prefix whatever the case and takes
    // Saw, Pluck, Low from "lead" and Wide from "Leads"; "Leads" then gives Wide again and ".git"
    // gives x, six in all. The folder matches exact names and yields 2 + 1 + 1 = 4. Loose.qrvl
    // lies in no category, so neither form collects it.
    const Entries files = {{"presets/Lead/Saw.qrvl", "p"},  {"presets/Lead/Pluck.qrvl", "p"},
                           {"presets/Leads/Wide.qrvl", "p"}, {"presets/lead/Low.qrvl", "p"},
                           {"presets/Loose.qrvl", "p"},      {"presets/.git/x.qrvl", "p"}};
    const struct {
        ExpansionForm form;
        std::vector<std::string> folders;
        std::vector<std::string> leadFiles;
        std::vector<std::string> presets;
    } rows[] = {
        {kAsFolder,
         {".git", "Lead", "Leads", "lead"},
         {"Pluck.qrvl", "Saw.qrvl"},
         {"#ID#8/presets/Lead/Pluck.qrvl", "#ID#8/presets/Lead/Saw.qrvl", "#ID#8/presets/Leads/Wide.qrvl",
          "#ID#8/presets/lead/Low.qrvl"}},
        // One category per name whatever its case; a category also lists its longer siblings.
        {kAsContainer,
         {".git", "Lead", "Leads"},
         {"Low.qrvl", "Pluck.qrvl", "Saw.qrvl", "Wide.qrvl"},
         {"#ID#8/presets/.git/x.qrvl", "#ID#8/presets/Lead/Pluck.qrvl", "#ID#8/presets/Lead/Saw.qrvl",
          "#ID#8/presets/Leads/Wide.qrvl", "#ID#8/presets/lead/Low.qrvl", "#ID#8/presets/Leads/Wide.qrvl"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(formName(row.form));
        testsupport::ContentLocation location;
        CExpansion* expansion = installExpansion(location, row.form, "UID=8\r\nPresets=/presets\r\n", files);
        ASSERT_NE(expansion, nullptr);
        std::vector<std::string> folders;
        expansion->getPresetFolders(folders);
        std::vector<std::string> leadFiles;
        expansion->getPresetFiles("Lead", leadFiles);
        std::vector<std::string> presets;
        expansion->collectPresets(presets);
        for (auto* list : {&folders, &leadFiles, &presets})
            std::sort(list->begin(), list->end());
        // The table is not written in byte order, so a sorted copy is compared. Duplicates stay in
        // it, which lets the second Wide be checked.
        std::vector<std::string> expectedPresets = row.presets;
        std::sort(expectedPresets.begin(), expectedPresets.end());
        std::vector<std::string> expectedFolders = row.folders;
        std::sort(expectedFolders.begin(), expectedFolders.end());
        // A folder does not offer names that begin with a dot, so ".git" is taken out of the
        // expected names; its preset is absent from the folder row as well. The container does
        // offer it.
        if (row.form == kAsFolder)
            std::erase(expectedFolders, ".git");
        EXPECT_EQ(folders, expectedFolders);
        EXPECT_EQ(leadFiles, row.leadFiles);
        EXPECT_EQ(presets, expectedPresets);
    }
}

TEST(CExpansion, AFolderWithoutPresetsKeyOffersEveryVisibleRootFolder)
{
    testsupport::ContentLocation location;
    // Of the three entries just Bass counts: .cache is hidden, and top.qrvl is a file at the root,
    // not a folder.
    CExpansion* expansion =
        installExpansion(location, kAsFolder, "UID=1\r\n", {{"Bass/a.qrvl", "p"}, {".cache/b", "x"}, {"top.qrvl", "p"}});
    ASSERT_NE(expansion, nullptr);
    std::vector<std::string> folders;
    expansion->getPresetFolders(folders);
    EXPECT_EQ(folders, (std::vector<std::string>{"Bass"}));
}

TEST(CExpansion, TheIconIsReadThroughTheExpansionsFilesInBothForms)
{
    const Merra::CColor teal(10, 160, 150, 255);
    const std::string png = testsupport::filmStripPng(4, 3, {teal});
    for (const ExpansionForm form : {kAsFolder, kAsContainer}) {
        SCOPED_TRACE(formName(form));
        testsupport::ContentLocation location;
        // Each form its own id: the bitmap cache keys by the reference.
        const std::string id = form == kAsFolder ? "3101" : "3102";
        CExpansion* expansion = installExpansion(location, form, "UID=" + id + "\r\nExpansionBitmap=/images/main.png\r\n",
                                                 {{"images/main.png", png}});
        ASSERT_NE(expansion, nullptr);
        EXPECT_EQ(std::string(expansion->iconReference), "#ID#" + id + "/images/main.png");
        Merra::CBitmap* icon = expansion->loadIcon();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getWidth(), 4.0);
        EXPECT_EQ(icon->getHeight(), 3.0);
        // Storing premultiplied rounds each channel down by up to one step.
        EXPECT_TRUE(testsupport::colourNear(testsupport::storedPixel(*icon, 2, 1), teal, 1))
            << testsupport::colourText(testsupport::storedPixel(*icon, 2, 1));
        EXPECT_EQ(expansion->loadIcon(), icon) << "served from the cache";
    }
}

// A container packed in its masked form reads back as it was: the ".info" stays plain, the rest
// is unmasked on reading.
TEST(CExpansion, AMaskedContainerReadsItsInfoAndItsFilesAsTheyWereBeforePacking)
{
    testsupport::ContentLocation location;
    const std::string root = location.folderExpansion("Source", "Name=Masked\r\nUID=61\r\nShapes=/shapes\r\n",
                                                      {{"shapes/Saw.wt", "saw bytes"}, {"encode", "4711"}});
    exportExpansionToContainer(CExpansion(root.c_str(), CExpansion::kFolder, nullptr),
                               (location.expansions() / "Masked.qvxp").string().c_str(), nullptr);
    // The source folder carries the same id, so it is removed before the scan; otherwise id 61
    // could be found as the folder and the container would go untested.
    std::filesystem::remove_all(root);
    location.scan();
    CExpansion* expansion = CExpansionManager::getInstance().findExpansionById(61);
    ASSERT_NE(expansion, nullptr);
    EXPECT_EQ(expansion->reversedContainer, 1);
    EXPECT_STREQ(expansion->infoName, "Masked");
    EXPECT_EQ(expansion->contentFlags, 0x1u);
    // The caller owns the returned file, and the buffer from readData must go back through
    // freeData. The text is built from data and size, so it needs no zero byte at the end.
    std::unique_ptr<ExpansionFile> file(CExpansionManager::getInstance().resolveContentReference("#ID#61/shapes/Saw.wt", false));
    ASSERT_NE(file, nullptr);
    uint32_t size = 0;
    void* data = file->readData(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "saw bytes");
    ExpansionFile::freeData(data);
}

// The pixels of a picture, as premultiplied RGBA bytes, row by row.
std::vector<uint8_t> pixelsOf(Merra::CBitmap& bitmap)
{
    const Merra::IOSBitmap* os = bitmap.getOSBitmap();
    const auto* bytes = static_cast<const uint8_t*>(bitmap.getPixelBuffer());
    // Copies the buffer, so a later draw into the bitmap does not change the result. The size
    // comes from the stride; finding pixels by p % 500 further down relies on rows of 500 * 4 =
    // 2000 bytes without padding.
    return std::vector<uint8_t>(bytes, bytes + size_t(os->stride) * os->height);
}

std::vector<uint8_t> tagPicture(const char* name, const Merra::CColor& colour)
{
    Merra::CBitmap bitmap;
    bitmap.setSize(500, 500);
    bitmap.ctx.clear(Merra::CColor(0, 0, 0, 0));
    CExpansionManager::drawCategoryTag(&bitmap.ctx, Merra::CRect(0, 0, 500, 500), name, colour);
    return pixelsOf(bitmap);
}

TEST(CExpansion, ACategoryWithoutAPictureGetsItsTagDrawnOnceInTheFirstColour)
{
    CExpansion expansion("", CExpansion::kFolder, nullptr);
    const Merra::CColor red(220, 30, 40, 255);
    Merra::CBitmap* bitmap = expansion.loadBitmap("Bass", red);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getWidth(), 500.0);
    EXPECT_EQ(bitmap->getHeight(), 500.0);
    EXPECT_TRUE(bitmap->isLoaded());
    const std::vector<uint8_t> pixels = pixelsOf(*bitmap);

    // Of 250000 pixels more than 25000 must be inked. The left half must hold between a quarter
    // and three quarters of the ink, and rows 0 to 49 and 451 to 499 must stay clear.
    size_t inked = 0, solid = 0, inkedLeft = 0, inkedOutsideMiddle = 0;
    for (size_t p = 0; p < pixels.size() / 4; ++p) {
        const uint8_t* px = &pixels[p * 4];
        if (px[3] == 0)
            continue;
        ++inked;
        const size_t x = p % 500, y = p / 500;
        inkedLeft += x < 250;
        inkedOutsideMiddle += y < 50 || y > 450;
        // Where alpha is 255 the premultiplied channels equal the plain colour, so they can be
        // compared exactly; partly transparent pixels hold scaled values and are just counted.
        if (px[3] == 255) {
            ++solid;
            EXPECT_EQ(px[0], red.red);
            EXPECT_EQ(px[1], red.green);
            EXPECT_EQ(px[2], red.blue);
        }
    }
    // Two capitals 400 px high cover a good part of the square, on both halves, centred.
    EXPECT_GT(inked, 500u * 500u / 10);
    EXPECT_GT(solid, inked / 2);
    EXPECT_GT(inkedLeft, inked / 4);
    EXPECT_LT(inkedLeft, inked * 3 / 4);
    EXPECT_EQ(inkedOutsideMiddle, 0u);
    EXPECT_EQ(pixels, tagPicture("Bass", red));
    EXPECT_NE(pixels, tagPicture("drum Loop", red)) << "the picture shows the category's own tag";

    // Asked again in green, the expansion returns the same bitmap, still red: the stored picture
    // is found without regard to the colour, which matters just on the first call for a name.
    Merra::CBitmap* again = expansion.loadBitmap("Bass", Merra::CColor(0, 200, 0, 255));
    EXPECT_EQ(again, bitmap);
    EXPECT_EQ(pixelsOf(*again), pixels);
}

}  // namespace
