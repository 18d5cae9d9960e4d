#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "CORE/DriveList.h"
#include "platform/os/OsDrives.h"

namespace {

struct FakeDrive {
    os::DriveType type;
    bool labelReadable;
    std::string label;
    bool hasMedium;
    uint64_t freeBytes;
    uint64_t totalBytes;
};

// A machine with the drives of a table, keyed by letter; counts the volume queries.
class FakeDrives : public os::IDriveProvider {
public:
    explicit FakeDrives(std::map<char, FakeDrive> drives_) : drives(std::move(drives_)) {}
    uint32_t presentDrives() override
    {
        uint32_t mask = 0;
        for (const auto& [letter, drive] : drives)
            mask |= 1u << (letter - 'A');
        return mask;
    }
    std::string rootText(uint32_t letter) override { return std::string(1, static_cast<char>('A' + letter)) + ":\\"; }
    os::DriveType driveType(uint32_t letter) override { return at(letter).type; }
    bool volumeLabel(uint32_t letter, std::string& label) override
    {
        ++volumeQueries;
        label = at(letter).labelReadable ? at(letter).label : "garbage";
        return at(letter).labelReadable;
    }
    bool freeSpace(uint32_t letter, uint64_t& freeToCaller, uint64_t& total) override
    {
        ++volumeQueries;
        freeToCaller = at(letter).freeBytes;
        total = at(letter).totalBytes;
        return at(letter).hasMedium;
    }
    int volumeQueries = 0;

private:
    const FakeDrive& at(uint32_t letter) { return drives.at(static_cast<char>('A' + letter)); }
    std::map<char, FakeDrive> drives;
};

class DriveListTest : public testing::Test {
protected:
    void TearDown() override { os::installDriveProvider(nullptr); }
};

TEST(DriveListSizeTextTest, BinaryUnitsWithOneDecimalBelowAHundred)
{
    struct Row {
        uint64_t bytes;
        const char* text;
    };
    const Row rows[] = {
        {0, "0 b"},
        {999, "999 b"},
        {1000, "1.0 kB"},
        {102400, "100 kB"},
        {1048575, "1024 kB"},
        {1048576, "1.0 MB"},
        {5000000000ull, "4.7 GB"},
        {1ull << 40, "1.0 TB"},
        {1ull << 50, "1.0 PB"},
        {1ull << 60, "1.0 EB"},
        {~0ull, "16.0 EB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(Core::drive_size_text(row.bytes), row.text);
    }
}

TEST_F(DriveListTest, DrivesComeInLetterOrderWithTheirTexts)
{
    FakeDrives machine({
        {'C', {os::kDriveFixed, true, "", true, 1000, 1048576}},
        {'D', {os::kDriveFixed, true, "Data", true, 5000000000ull, 1ull << 40}},
        {'E', {os::kDriveRemovable, true, "", false, 0, 0}},
        {'F', {os::kDriveRemote, false, "", false, 0, 0}},
        {'G', {os::kDriveOptical, true, "", false, 0, 0}},
        {'Z', {os::kDriveRamDisk, true, "", true, 2048, 4096}},
    });
    os::installDriveProvider(&machine);
    struct Row {
        int32_t kind;
        const char* label;
        const char* root;
        const char* space;
    };
    const Row rows[] = {
        {4, "Local Drive (C:)", "C:\\", "1.0 kB free of 1.0 MB"},
        {4, "Data (D:)", "D:\\", "4.7 GB free of 1.0 TB"},
        {3, "Removable Disk (E:)", "E:\\", "No media"},
        {5, "Network Drive (F:)", "F:\\", "No media"},
        {6, "CD/DVD Drive (G:)", "G:\\", "No media"},
        {1, " (Z:)", "Z:\\", "2.0 kB free of 4.0 kB"},
    };
    Core::DriveCursor cursor;
    Core::get_logical_drives(cursor);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Core::CStringBufferd<260> label, root, space;
        EXPECT_EQ(Core::next_drive_info(cursor, label, &root, &space), row.kind);
        EXPECT_STREQ(label.get(), row.label);
        EXPECT_STREQ(root.get(), row.root);
        EXPECT_STREQ(space.get(), row.space);
    }
    Core::CStringBufferd<260> label;
    EXPECT_EQ(Core::next_drive_info(cursor, label, nullptr, nullptr), 0);
    EXPECT_EQ(Core::next_drive_info(cursor, label, nullptr, nullptr), 0) << "stays at the end";
}

TEST_F(DriveListTest, TwoDrivesGiveTwoCallsAndThenZero)
{
    FakeDrives machine({{'C', {os::kDriveFixed, true, "", true, 1, 2}}, {'D', {os::kDriveFixed, true, "", true, 1, 2}}});
    os::installDriveProvider(&machine);
    Core::DriveCursor cursor;
    EXPECT_EQ(Core::get_logical_drives(cursor).remaining, 0b1100u);
    EXPECT_EQ(cursor.next, 0u);
    Core::CStringBufferd<260> label, root, space;
    EXPECT_EQ(Core::next_drive_info(cursor, label, &root, &space), 4);
    EXPECT_STREQ(root.get(), "C:\\");
    EXPECT_EQ(Core::next_drive_info(cursor, label, &root, &space), 4);
    EXPECT_STREQ(root.get(), "D:\\");
    EXPECT_EQ(Core::next_drive_info(cursor, label, &root, &space), 0);
}

TEST_F(DriveListTest, ShortFormFillsOnlyTheRootAndAsksNoVolume)
{
    FakeDrives machine({{'E', {os::kDriveRemovable, true, "Stick", false, 0, 0}}});
    os::installDriveProvider(&machine);
    Core::DriveCursor cursor;
    Core::get_logical_drives(cursor);
    Core::CStringBufferd<260> label, root;
    label.set("old");
    EXPECT_EQ(Core::next_drive_info(cursor, label, &root, nullptr), 1);
    EXPECT_STREQ(label.get(), "");
    EXPECT_STREQ(root.get(), "E:\\");
    EXPECT_EQ(machine.volumeQueries, 0);
    EXPECT_EQ(Core::next_drive_info(cursor, label, &root, nullptr), 0);
}

TEST_F(DriveListTest, LabelsAreCutAtTheOutputCapacity)
{
    FakeDrives machine({{'D', {os::kDriveFixed, true, std::string(300, 'L'), true, 1, 2}}});
    os::installDriveProvider(&machine);
    Core::DriveCursor cursor;
    Core::get_logical_drives(cursor);
    Core::CStringBufferd<260> label, space;
    EXPECT_EQ(Core::next_drive_info(cursor, label, nullptr, &space), 4);
    EXPECT_EQ(std::string(label.get()), std::string(259, 'L'));
}

TEST_F(DriveListTest, CursorWithBitsBehindItEndsInsteadOfRunningAway)
{
    FakeDrives machine({{'C', {os::kDriveFixed, true, "", true, 1, 2}}});
    os::installDriveProvider(&machine);
    Core::DriveCursor cursor;
    cursor.remaining = 1u << 2;
    cursor.next = 5;  // already past the only drive
    Core::CStringBufferd<260> label;
    EXPECT_EQ(Core::next_drive_info(cursor, label, nullptr, nullptr), 0);
    EXPECT_EQ(cursor.remaining, 0u);
}

TEST_F(DriveListTest, DefaultDriveIsTheRootFileSystem)
{
    Core::DriveCursor cursor;
    Core::get_logical_drives(cursor);
    Core::CStringBufferd<260> label, root, space;
    EXPECT_EQ(Core::next_drive_info(cursor, label, &root, &space), 4);
    EXPECT_STREQ(root.get(), "/");
    EXPECT_STREQ(label.get(), "Local Drive (C:)");
    const std::string total = Core::drive_size_text(std::filesystem::space("/").capacity);
    const std::string text = space.get();
    // The free part moves while the tests run; the total does not.
    const size_t separator = text.find(" free of ");
    ASSERT_NE(separator, std::string::npos) << text;
    EXPECT_EQ(text.substr(separator + 9), total);
    const std::string freePart = text.substr(0, separator);
    EXPECT_TRUE(freePart.size() >= 3 && freePart[0] >= '0' && freePart[0] <= '9') << freePart;
    EXPECT_EQ(Core::next_drive_info(cursor, label, &root, &space), 0);
}

}  // namespace
