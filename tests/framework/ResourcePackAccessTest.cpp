/*
 * Checks that begin and end calls for the resource pack nest on one thread. The outermost begin
 * opens the main archive if the thread has none, and the matching end closes it; an archive opened
 * by someone else is used and left open. The open archive belongs to the thread, so each test has
 * to leave its thread with none.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/BuiltinArchives.h"
#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"

namespace {

namespace store = Ostra::ResourceStore;

constexpr const char kInitPreset[] = "init/init preset.qrvl";

TEST(ResourcePackAccess, NestedAccessOpensTheMainArchiveOnceAndClosesItAtTheOutermostEnd)
{
    // Starts from a known state, since an earlier test on this thread may have left an archive
    // open.
    store::closeArchive();
    Merra::beginResourcePackAccess();
    EXPECT_TRUE(store::isArchiveOpen());
    EXPECT_TRUE(store::hasResource(kInitPreset));
    Merra::beginResourcePackAccess();
    Merra::endResourcePackAccess();
    EXPECT_TRUE(store::hasResource(kInitPreset)) << "the inner end leaves it open";
    Merra::endResourcePackAccess();
    EXPECT_FALSE(store::isArchiveOpen());
    Merra::endResourcePackAccess();  // unmatched: nothing
    EXPECT_FALSE(store::isArchiveOpen());
}

TEST(ResourcePackAccess, AnArchiveTheThreadHoldsOpenStaysOpen)
{
    // As the editor keeps its archive open while it builds its views.
    const Ostra::BuiltinArchiveData fonts = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kFonts);
    store::openArchive(fonts.data, fonts.size);
    // The number of entries serves to recognise the archive: it must be the same during and after
    // the access.
    const int held = store::getResourceCount();
    Merra::beginResourcePackAccess();
    EXPECT_EQ(store::getResourceCount(), held) << "the thread's own archive is used";
    Merra::endResourcePackAccess();
    EXPECT_TRUE(store::isArchiveOpen());
    EXPECT_EQ(store::getResourceCount(), held);
    store::closeArchive();

    // Another thread's access leaves this thread's state alone.
    std::thread other([] {
        Merra::beginResourcePackAccess();
        EXPECT_TRUE(store::hasResource(kInitPreset));
        Merra::endResourcePackAccess();
    });
    other.join();
    EXPECT_FALSE(store::isArchiveOpen());
}

}  // namespace
