/*
 * Checks how a sample record writes its settings to a text file beside the sample and reads them
 * back, with the gain multiplied into the samples. Records filled by fillRecord hold samples of
 * 1.0, so a sample read after loadTuneFile is the applied factor itself. The last test takes its
 * text from a zip in memory that is loaded into state shared by the whole process.
 */
#include "source/files/sample_tune_t.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FilesTestSupport.h"
#include "GermanLocale.h"
#include "ZipTestSupport.h"
#include "source/files/FactoryWavetablePackage.h"

namespace {

using filestest::TemporaryFolder;

// A record of four samples of 1.0 at the path.
void fillRecord(sample_tune_t& tune, const std::string& path) {
    tune.path = path;
    tune.numSamples = 4;
    tune.length = 4;
    tune.data = new float[4]{1.0f, 1.0f, 1.0f, 1.0f};
}

TEST(sample_tune_t, WritesTheThreeLinesWithLineFeedCarriageReturn) {
    TemporaryFolder folder;
    sample_tune_t tune;
    tune.path = folder.path("Saw.wt");
    tune.transpose = -12;
    tune.gainDb = 2.0f;
    tune.writeTuneFile();
    const filestest::Bytes written = filestest::readFile(folder.path("Saw.wt.tune"));
    // Each line ends in \n\r, not the usual \r\n. The gain has two decimals, so -6.02 survives a
    // round trip.
    EXPECT_EQ(std::string(written.begin(), written.end()), "Transpose=-12.000000\n\rGain=2.00\n\rSubShift=0\n\r");

    sample_tune_t unresolved;
    unresolved.path = "#ID#nowhere/Saw.wt";
    unresolved.writeTuneFile();  // must not write "#ID#nowhere/Saw.wt.tune" relative to the working folder
    EXPECT_FALSE(std::filesystem::exists("#ID#nowhere"));
}

TEST(sample_tune_t, RoundTripsUnderAGermanLocale) {
    TemporaryFolder folder;
    filestest::GermanLocale german;
    // German writes a decimal comma. A locale-dependent reader would stop at the point and turn
    // -7.5 into -7, which shows only while the locale is active.
    ASSERT_TRUE(german.isActive());
    sample_tune_t written;
    written.path = folder.path("Saw.wt");
    written.transpose = -7.5;
    written.gainDb = -6.02f;
    written.subShift = 3;
    written.writeTuneFile();

    sample_tune_t read;
    fillRecord(read, folder.path("Saw.wt"));
    read.loadTuneFile(false);
    EXPECT_DOUBLE_EQ(read.transpose, -7.5);
    EXPECT_FLOAT_EQ(read.gainDb, -6.02f);
    EXPECT_EQ(read.subShift, 3);
    // -6.02 dB halves the samples, once only.
    EXPECT_NEAR(read.data[0], 0.5f, 1e-3f);
    // A second multiplication would leave about 0.25 here.
    read.loadTuneFile(false);
    EXPECT_NEAR(read.data[3], 0.5f, 1e-3f);
    EXPECT_TRUE(read.gainApplied);
}

TEST(sample_tune_t, KeysAreExactAndMissingFilesGiveUnityGain) {
    TemporaryFolder folder;
    // The lower-case "gain" is not matched, so the gain falls from 9 to 0 dB instead of becoming
    // 3, while SubShift is still read.
    folder.writeText("Lower.wt.tune", "gain=3\n\rSubShift=-2\n\r");
    sample_tune_t lower;
    fillRecord(lower, folder.path("Lower.wt"));
    lower.gainDb = 9.0f;
    lower.loadTuneFile(false);
    EXPECT_EQ(lower.gainDb, 0.0f);
    EXPECT_EQ(lower.subShift, -2);
    EXPECT_EQ(lower.data[0], 1.0f);

    sample_tune_t missing;
    fillRecord(missing, folder.path("Missing.wt"));
    missing.gainDb = 4.0f;
    missing.loadTuneFile(false);
    EXPECT_EQ(missing.gainDb, 0.0f);
    // At 0 dB the factor is 1, so the gain counts as applied although no sample changes.
    EXPECT_TRUE(missing.gainApplied);
    EXPECT_EQ(missing.data[1], 1.0f);

    // An unresolved reference leaves everything alone.
    sample_tune_t unresolved;
    fillRecord(unresolved, "#ID#nowhere/Saw.wt");
    unresolved.gainDb = 4.0f;
    unresolved.loadTuneFile(false);
    EXPECT_EQ(unresolved.gainDb, 4.0f);
    EXPECT_FALSE(unresolved.gainApplied);
    EXPECT_EQ(unresolved.data[2], 1.0f);
}

TEST(sample_tune_t, ReadsTheTuneTextFromTheFactoryPackage) {
    TemporaryFolder folder;
    loadFactoryWavetablePackageFromZip(nullptr, 0);
    const filestest::Bytes zip = filestest::makeZip(folder, {{"Saw.wt.tune", "Transpose=5\n\rGain=-6.02\n\r"}});
    loadFactoryWavetablePackageFromZip(zip.data(), zip.size());
    sample_tune_t tune;
    // This path does not exist on disk and differs in case from the entry Saw.wt.tune, so the
    // values can only come from the package, matched by file name.
    fillRecord(tune, "/nowhere/on/disk/SAW.WT");
    tune.loadTuneFile(true);
    EXPECT_DOUBLE_EQ(tune.transpose, 5.0);
    EXPECT_NEAR(tune.data[0], 0.5f, 1e-3f);
    // Leaves no entries behind for later tests in the same process.
    loadFactoryWavetablePackageFromZip(nullptr, 0);
}

}  // namespace
