// The sound browser's naming of content: djb2 identities and case-blind group keys, the group
// an entry falls into for the factory libraries, other expansions and the freeform folder, and
// the shortened group names.
#include "source/content/soundbrowser/SoundBrowserContent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "source/content/CExpansion.h"
#include "source/content/ContentList.h"

namespace {

// Exercises the free functions behind the browser's naming, grouping, search and classification on
// entries built by hand, so no browser object or library scan takes part. An entry carries an
// expansion pointer, a content folder and a full path, and group naming is checked from these
// three. The expected hashes are worked out from the djb2 rule or from a joined string, so they
// hold for any change that keeps the rule. The tests share no state and can run in any order;
// table rows are named through SCOPED_TRACE so a failure tells which row it was.
ContentListEntry soundBrowserEntry(CExpansion* expansion, const char* folder, const char* path)
{
    ContentListEntry entry;
    entry.expansion = expansion;
    entry.folder = folder;
    copyIntoField(entry.path, ContentListEntry::kPathCapacity, path);
    return entry;
}

}  // namespace

TEST(SoundBrowserContent, HashesAreDjb2AndGroupKeysIgnoreLetterCase)
{
    EXPECT_EQ(Merra::soundBrowserHash(""), 5381u);
    // 5381 * 33 + 'a' and once more with 'b', by hand.
    EXPECT_EQ(Merra::soundBrowserHash("a"), 177670u);
    // Each character multiplies what is there by 33 and adds its byte, from left to right: 177670
    // * 33 + 98 = 5863208.
    EXPECT_EQ(Merra::soundBrowserHash("ab"), 177670u * 33u + 98u);
    // Bytes count unsigned, and 32 bits wrap.
    EXPECT_EQ(Merra::soundBrowserHash("\xff"), 5381u * 33u + 255u);
    // Unsigned on purpose: the fourth 'z' already takes the value past 32 bits, and only an
    // unsigned type is guaranteed to wrap there.
    uint32_t longHash = 5381;
    for (char c : std::string(40, 'z'))
        longHash = longHash * 33u + uint32_t(c);
    EXPECT_EQ(Merra::soundBrowserHash(std::string(40, 'z')), longHash);

    EXPECT_EQ(Merra::soundBrowserGroupKey("Basic Shapes"), Merra::soundBrowserGroupKey("BASIC shapes"));
    // The key is the djb2 hash of the lower-cased text stored as a signed number, so a valid key
    // can be negative.
    EXPECT_EQ(Merra::soundBrowserGroupKey("Basic Shapes"), int32_t(Merra::soundBrowserHash("basic shapes")));
    EXPECT_NE(Merra::soundBrowserGroupKey("Pads"), Merra::soundBrowserGroupKey("Keys"));
    // 0xC4 is a letter in some single-byte encodings, but it has to pass unchanged. The x ends the
    // escape because it is no hex digit.
    EXPECT_EQ(Merra::soundBrowserGroupKey("\xc4x"), int32_t(Merra::soundBrowserHash("\xc4x"))) << "ASCII only";
}

TEST(SoundBrowserContent, GroupsAreSubFoldersOfTheFactoryLibrariesAndExpansionNamesElsewhere)
{
    // The cases below keep plain pointers to these three, so they have to live until the loop is
    // done.
    CExpansion factory("/nowhere/factory", CExpansion::kFolder, nullptr);
    factory.expansionId = Merra::kSoundBrowserFactoryId;
    CExpansion granularFactory("/nowhere/granular", CExpansion::kFolder, nullptr);
    granularFactory.expansionId = Merra::kSoundBrowserGranularFactoryId;
    CExpansion user("/nowhere/user", CExpansion::kFolder, nullptr);
    // An id that belongs to neither factory library: its entries are grouped by infoName, whatever
    // their sub-folder is.
    user.expansionId = 42;
    copyIntoField(user.infoName, sizeof(user.infoName), "Night Drive");

    struct Case {
        const char* name;
        CExpansion* expansion;
        const char* folder;
        const char* path;
        const char* group;
    };
    // For the factory libraries the folder is cut off the path and the group is what stands before
    // the next slash: "/Samples/Drums/Kicks/kick 1.wav" leaves "Drums/Kicks/kick 1.wav" and gives
    // "Drums". With no slash left, the file name without its extension is the group. A null
    // expansion must be handled before any of its fields is read.
    const Case cases[] = {
        {"first sub-folder", &factory, "/Samples", "/Samples/Drums/Kicks/kick 1.wav", "Drums"},
        {"folder with a trailing slash", &factory, "/Samples/", "/Samples/Drums/kick.wav", "Drums"},
        {"a file directly in the folder", &factory, "/Samples", "/Samples/Lonely Pad.wav", "Lonely Pad"},
        {"'!' stands for '/'", &factory, "/Samples", "/Samples/a!b/x.wav", "a/b"},
        {"granular factory", &granularFactory, "/Granular", "/Granular/Granular Instrument Loops/l.grnlr",
         "Granular Instrument Loops"},
        {"other expansions", &user, "/Samples", "/Samples/Drums/kick.wav", "Night Drive"},
        {"no expansion", nullptr, "/home/x/Freeform", "/home/x/Freeform/wave.qvf", "Factory Freeform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Merra::soundBrowserGroupName(soundBrowserEntry(c.expansion, c.folder, c.path)), c.group);
    }
}

TEST(SoundBrowserContent, LongGroupNamesAreShortenedOnlyWhenTheyMatchExactly)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    // The third row differs from the first in letter case alone and stays long, although both
    // texts have the same group key.
    for (const Case& c : {Case{"Granular Instrument Loops", "Granular Instr. Loops"},
                          Case{"Granular XP1 Instrument Loops", "Granular XP1 Instr. Loops"},
                          Case{"granular instrument loops", "granular instrument loops"},
                          Case{"Basic Shapes", "Basic Shapes"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Merra::soundBrowserGroupDisplayName(c.name), c.shown);
    }
}

TEST(SoundBrowserContent, AnItemsIdentityIsItsFileNameFollowedByItsPath)
{
    const ContentListEntry a = soundBrowserEntry(nullptr, "/S", "/S/Drums/Kick.wav");
    // Name and path are joined with no separator, and the name keeps its extension.
    EXPECT_EQ(Merra::soundBrowserItemHash(a), Merra::soundBrowserHash("Kick.wav/S/Drums/Kick.wav"));
    const ContentListEntry b = soundBrowserEntry(nullptr, "/S", "/S/Drums/kick.wav");
    EXPECT_NE(Merra::soundBrowserItemHash(a), Merra::soundBrowserItemHash(b)) << "case kept";
}

TEST(SoundBrowserContent, SearchesIgnoreLetterCaseAndThePlaceholderIsNoSearch)
{
    EXPECT_EQ(Merra::committedSearchText("-ENTER SEARCH TEXT-"), "");
    EXPECT_EQ(Merra::committedSearchText("-enter search text-"), "-enter search text-") << "only the exact text";
    EXPECT_EQ(Merra::committedSearchText("pad"), "pad");
    struct Case {
        const char* name;
        const char* search;
        bool matches;
    };
    // The search text may stand anywhere in the name, as "eep" does at the end of "Sweep". Spaces
    // count, so "P A D" does not contain "pad", and a name shorter than the search text cannot
    // match.
    for (const Case& c : {Case{"PAD 1", "pad", true}, Case{"soft pad", "PAD", true}, Case{"Sweep", "eep", true},
                          Case{"Bass 2", "pad", false}, Case{"P A D", "pad", false}, Case{"Pa", "pad", false}}) {
        SCOPED_TRACE(testing::Message() << c.name << " / " << c.search);
        EXPECT_EQ(Merra::soundBrowserNameMatches(c.name, c.search), c.matches);
    }
}

TEST(SoundBrowserContent, TheCategoryOfTheOscillatorsSoundFollowsItsModeAndSource)
{
    struct Case {
        int32_t mode;
        int32_t source;
        const char* sampleName;
        int32_t category;
    };
    // Mode 0 is decided by the source, with an unknown source such as 7 falling back to shapes.
    // Mode 1 ignores the source and looks for the lower-case folder name in the sample's
    // reference, so "SpecialSamples" counts as an ordinary sample and null must be accepted. Mode
    // 2 ignores the source too. An unknown mode gives shapes even with source 1, which in mode 0
    // would mean freeform.
    const Case cases[] = {
        {0, 0, "", Merra::kCategoryShapes},
        {0, 1, "", Merra::kCategoryFreeform},
        {0, 2, "", Merra::kCategoryResample},
        {0, 3, "", Merra::kCategoryWavetables},
        {0, 7, "", Merra::kCategoryShapes},
        {1, 0, "#ID#763165/Samples/Drums/kick.wav", Merra::kCategorySamples},
        {1, 3, "#ID#763165/specialsamples/Noise/hiss.wav", Merra::kCategorySpecialSamples},
        {1, 0, "#ID#763165/SpecialSamples/Noise/hiss.wav", Merra::kCategorySamples},
        {1, 0, nullptr, Merra::kCategorySamples},
        {2, 1, "", Merra::kCategoryGranular},
        {5, 1, "", Merra::kCategoryShapes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.source << " " << (c.sampleName ? c.sampleName : "null"));
        EXPECT_EQ(Merra::soundBrowserCategoryOf(c.mode, c.source, c.sampleName), c.category);
    }
}
