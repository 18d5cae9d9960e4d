/*
 * Checks how the undo manager records, walks and drops steps, and how it moves large step data
 * into files in a private folder below $TMPDIR. A fixture test prepares the folder, calls start()
 * for a fresh manager, feeds it through record() and walks the history with undoToStep() and
 * applyStep(). The manager calls back into a recording owner, so the tests compare that owner's
 * log and copied bytes with the manager's own state and with the files on disk. The last test
 * builds a whole engine instead and looks at what its host hears after an undo and a redo.
 */
#include "source/presets/CUndoManager.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "CORE/TickCount.h"
#include "source/presets/IUndoHistoryDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/wavetable/CrtRand.h"
#include "CORE/MD5.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// The smallest size that goes to a file: a step of exactly kSpillThreshold bytes still stays in
// memory.
constexpr int32_t kLarge = CUndoManager::kSpillThreshold + 1;

// The i >> 8 term makes neighbouring 256-byte blocks differ, since i * 31 alone repeats every 256
// bytes. With seed 0, byte 0 is 0 and byte 256 is 7936 + 1, which is 1 after the cast. A block
// read back from the wrong offset therefore shows up in a comparison.
std::vector<uint8_t> pattern(int32_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 8));
    return bytes;
}

// A file that cannot be opened gives an empty vector, so a comparison with a non-empty pattern
// fails instead of throwing.
std::vector<uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the text is on disk for the next
// call. An existing file is truncated, and a link is followed to its target.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes down every restore and discard it is asked for, and the bytes a restore was given.
class RecordingOwner : public IUndoAbleObject {
public:
    void restoreStep(undo_step_t* step, bool redo) override
    {
        // The log line is written before onRestore runs, so whatever the hook sets off appears
        // after it in the log.
        log.push_back(std::string(redo ? "redo " : "undo ") + step->name);
        // A copy is needed because a spilled step has its data pointer cleared again once the
        // restore is over.
        seen = step->data ? std::vector<uint8_t>(step->data, step->data + step->size) : std::vector<uint8_t>();
        if (onRestore)
            onRestore(step, redo);
    }
    // Logs the call and leaves the buffer alone.
    void freeStepData(undo_step_t* step) override { log.push_back(std::string("free ") + step->name); }

    Strings log;
    std::vector<uint8_t> seen;
    std::function<void(undo_step_t*, bool)> onRestore;
};

// Counts the redraw marks it gets, standing in for the editor's undo button.
class RecordingButton : public IUndoHistoryDisplay {
public:
    void undoHistoryChanged() override { ++marks; }
    int marks = 0;
};

// A manager whose temporary folder ($TMPDIR) is a fresh folder of the test.
class CUndoManagerTest : public ::testing::Test {
protected:
    // Sets up the folder but no manager; a test has to call start() before it records.
    CUndoManagerTest() : root_(testsupport::makeTemporaryFolder("undo")) { useTemporaryFolder(root_ / "tmp"); }
    ~CUndoManagerTest() override
    {
        // The manager goes first, while the owner and the folder that its remaining steps refer to
        // still exist.
        manager.reset();
        std::error_code ignored;
        // A test may have left the private folder without write permission, which would stop
        // remove_all from emptying it. The error is ignored because the folder may not exist at
        // all.
        fs::permissions(privateFolder(), fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }

    // Call this before start(), so that the manager built there finds the new $TMPDIR. It also
    // moves base, and with it the result of privateFolder().
    void useTemporaryFolder(const fs::path& folder)
    {
        base = folder;
        fs::create_directories(base);
        env_.set("TMPDIR", base.c_str());
    }

    CUndoManager& start()
    {
        // The old manager is destroyed before the new one is built; a plain assignment would build
        // the new one first and let the two overlap in the same folder.
        manager.reset();
        // The history holds at most 20 steps; a 21st pushes out the oldest.
        manager = std::make_unique<CUndoManager>(nullptr, 20);
        owner.undoManager = manager.get();
        // Cleared last, so that frees caused by the previous manager do not count in the next
        // case.
        owner.log.clear();
        return *manager;
    }

    // The buffer is handed over to createStep and not freed here. The returned pointer belongs to
    // the history and goes stale once the step is dropped; it is null when the manager refuses the
    // step, as it does during a restore.
    undo_step_t* record(const std::string& name, int32_t size = 4, uint8_t seed = 0)
    {
        auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(&owner, size));
        const std::vector<uint8_t> bytes = pattern(size, seed);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
        return CUndoManager::createStep(&owner, 7, data, size, name.c_str());
    }

    // The name carries the effective user id, so for user 1000 it is Quorvel-1000 below base.
    fs::path privateFolder() const { return base / ("Quorvel-" + std::to_string(geteuid())); }

    // The regular files below the folder, links not followed.
    static Strings filesUnder(const fs::path& folder)
    {
        Strings names;
        std::error_code error;
        // With the error code overload, a missing folder or a plain file in its place ends the
        // loop and gives an empty list rather than an exception.
        for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error))
            if (it->is_regular_file() && !it->is_symlink())
                names.push_back(it->path().lexically_relative(folder).string());
        return names;
    }

    Strings spillFiles() const { return filesUnder(privateFolder()); }

    // What every refused folder must give: no spill folder, large steps kept and restored in
    // memory, and no file written anywhere below the test's folder.
    void expectStepsStayInMemory()
    {
        // Listed before the manager exists, so a file left behind by its construction would count
        // as well.
        const Strings before = filesUnder(root_);
        CUndoManager& undo = start();
        EXPECT_TRUE(undo.getTempFolder().empty());
        undo_step_t* step = record("large", kLarge, 3);
        ASSERT_NE(step, nullptr);
        EXPECT_FALSE(step->spilled);
        EXPECT_NE(step->data, nullptr);
        EXPECT_TRUE(step->spillPath.empty());
        // Undoing the only step has to hand over the full bytes from memory, as there is no file
        // to read.
        undo.undoToStep(0);
        EXPECT_EQ(owner.seen, pattern(kLarge, 3));
        EXPECT_EQ(filesUnder(root_), before);
    }

    // Declared before the manager, which frees steps through it.
    RecordingOwner owner;
    std::unique_ptr<CUndoManager> manager;
    fs::path base;

private:
    testsupport::EnvironmentOverride env_;
    fs::path root_;
};

// Puts the system's tick back at the end of a test.
struct FixedTick {
    // The source is global state, so the destructor has to run even when an assertion leaves the
    // test early.
    explicit FixedTick(Merra::TickCountSource source) { Merra::installTickCountSource(source); }
    ~FixedTick() { Merra::installTickCountSource(nullptr); }
};

std::string spillName(uint32_t tick, int32_t number, const std::string& name)
{
    // 32 hex digits and the terminating zero.
    char digest[33];
    // The parts are joined without separators: tick 5, number 12 and name "big" give the digest of
    // "TEMP512big".
    MD5HexDigest(("TEMP" + std::to_string(tick) + std::to_string(number) + name).c_str(), digest);
    return digest;
}

TEST_F(CUndoManagerTest, UndoAndRedoWalkTheHistory)
{
    CUndoManager& undo = start();
    EXPECT_FALSE(undo.canUndo());
    record("a");
    record("b");
    record("c");
    // The argument is the lowest step to undo, not the one to stop on: from index 2 it undoes 2
    // and 1 and leaves 0 as the current step.
    undo.undoToStep(1);  // undoes c, then b
    EXPECT_EQ(owner.log, (Strings{"undo c", "undo b"}));
    EXPECT_EQ(undo.getCurrentIndex(), 0);
    EXPECT_TRUE(undo.canRedo());
    undo.applyStep(1);
    EXPECT_EQ(owner.log.back(), "redo b");
    EXPECT_EQ(undo.getCurrentIndex(), 1);
    undo.undoToStep(2);  // beyond the current step: nothing
    EXPECT_EQ(undo.getCurrentIndex(), 1);
    // Valid indexes are 0 to 2, so these two lie just outside on either side and must neither move
    // the index nor call the owner.
    for (int32_t index : {-1, 3}) {
        undo.applyStep(index);
        EXPECT_EQ(undo.getCurrentIndex(), 1);
    }
    EXPECT_EQ(owner.log.back(), "redo b");
}

TEST_F(CUndoManagerTest, DroppedStepsGoWithTheirFreeCallAndFile)
{
    struct Row {
        const char* name;
        int recorded;
        int undone;
        int recordedAfter;
        // An empty list stands for all the steps recorded before the undo.
        Strings freed;
        int32_t count;
    };
    // In the second row s0 to s2 are recorded and undoToStep(1) leaves s0 current. The next
    // recording, s3, drops s1 and s2, so two steps remain.
    const Row rows[] = {
        {"a 21st step drops the oldest", 21, 0, 0, {"free s0"}, 20},
        {"recording after two undos drops the undone", 3, 2, 1, {"free s1", "free s2"}, 2},
        {"recording after undoing everything", 20, 20, 1, {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CUndoManager& undo = start();
        std::map<std::string, std::string> paths;
        auto recordNext = [&] {
            // Entries are never taken out of the map, so its size gives an unused name even after
            // steps were dropped.
            const std::string name = "s" + std::to_string(paths.size());
            undo_step_t* step = record(name, kLarge);
            ASSERT_NE(step, nullptr);
            ASSERT_TRUE(step->spilled);
            paths[name] = step->spillPath;
        };
        for (int i = 0; i < row.recorded; ++i)
            recordNext();
        // Turns a number of steps into the lowest index to undo: with index 2 and two undos it is
        // 1. With none to undo it is one past the current step, which the manager ignores.
        undo.undoToStep(undo.getCurrentIndex() - row.undone + 1);
        for (int i = 0; i < row.recordedAfter; ++i)
            recordNext();
        Strings frees;
        // The undos of this row are in the same log, so the free lines are picked out by their
        // prefix.
        for (const std::string& line : owner.log)
            if (line.rfind("free ", 0) == 0)
                frees.push_back(line);

        Strings freed = row.freed;
        if (freed.empty())
            for (int i = 0; i < row.recorded; ++i)
                freed.push_back("free s" + std::to_string(i));
        EXPECT_EQ(frees, freed);
        EXPECT_EQ(undo.getStepCount(), row.count);
        EXPECT_EQ(undo.getCurrentIndex(), row.count - 1);
        // All steps here are above the threshold, so files and steps must match in number.
        EXPECT_EQ(spillFiles().size(), static_cast<size_t>(row.count));
        for (const auto& [name, path] : paths) {
            const bool dropped = std::find(freed.begin(), freed.end(), "free " + name) != freed.end();
            EXPECT_EQ(fs::exists(path), !dropped) << name;
        }
        undo.clear();
        EXPECT_TRUE(spillFiles().empty()) << "clear leaves no spill file";
    }
}

TEST_F(CUndoManagerTest, StepsAboveTheThresholdAreSpilledToThePrivateFolder)
{
    CUndoManager& undo = start();
    EXPECT_EQ(undo.getTempFolder(), privateFolder().string() + "/");
    // Mode 0700: nobody but the owner may list or enter the folder.
    EXPECT_EQ(fs::status(privateFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    struct Row {
        const char* name;
        int32_t size;
        bool spilled;
    };
    const Row rows[] = {
        {"empty", 0, false},
        {"at the threshold", CUndoManager::kSpillThreshold, false},
        {"one byte above", kLarge, true},
        {"arpeggiator patterns", 217128, true},
    };
    const std::regex hexName("[0-9a-f]{32}");
    size_t spilled = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        undo_step_t* step = record(row.name, row.size, 9);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->spilled, row.spilled);
        // A null data pointer marks a spilled step and nothing else, so even the step of zero
        // bytes must keep a non-null one.
        EXPECT_EQ(step->data == nullptr, row.spilled);
        if (!row.spilled) {
            EXPECT_TRUE(step->spillPath.empty());
            continue;
        }
        ++spilled;
        const fs::path path(step->spillPath);
        EXPECT_EQ(path.parent_path(), privateFolder());
        EXPECT_TRUE(std::regex_match(path.filename().string(), hexName)) << path;
        EXPECT_EQ(fileBytes(path), pattern(row.size, 9));
        // Mode 0600, whatever the umask of the test process would have allowed.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(spillFiles().size(), spilled);
    undo.clear();
    EXPECT_TRUE(spillFiles().empty());
}

TEST_F(CUndoManagerTest, SpillNameIsTheDigestOfTickNumberAndName)
{
    constexpr uint32_t kTick = 4000000123u;
    FixedTick tick([] { return kTick; });
    start();
    // Replays the numbers the manager will draw after the same seed. The first goes into the name
    // it tries first, the second into the name it tries after a clash.
    crtSeedRand(1);
    const int32_t first = crtRand() % 10000;
    const int32_t second = crtRand() % 10000;

    // A name that something else holds already is never written through or over.
    struct Row {
        const char* name;
        bool link;
    };
    const Row rows[] = {{"a file holds the name", false}, {"a link holds the name", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path taken = privateFolder() / spillName(kTick, first, "big");
        const fs::path target = base / "target";
        // The link row points at this file, so writing through the link would change its text.
        writeText(target, "theirs");
        if (row.link)
            fs::create_symlink(target, taken);
        else
            writeText(taken, "theirs");

        // Seeds again so that the manager draws the first number and runs into the taken name.
        crtSeedRand(1);
        undo_step_t* step = record("big", kLarge, 5);
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(step->spilled);
        EXPECT_EQ(fs::path(step->spillPath), privateFolder() / spillName(kTick, second, "big"));
        EXPECT_EQ(fileBytes(step->spillPath), pattern(kLarge, 5));
        EXPECT_EQ(readText(target), "theirs");
        // Still the same kind of entry, so it was not replaced by a new file either.
        EXPECT_EQ(fs::is_symlink(taken), row.link);
        EXPECT_EQ(readText(taken), "theirs");
        manager->clear();
        // Removes the link itself and not its target, which frees the name for the next row and
        // for the last part of the test.
        fs::remove(taken);
    }

    // Without a clash the first number serves.
    crtSeedRand(1);
    undo_step_t* step = record("big", kLarge);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(fs::path(step->spillPath), privateFolder() / spillName(kTick, first, "big"));
}

TEST_F(CUndoManagerTest, RestoringASpilledStepReadsItsBytesBack)
{
    CUndoManager& undo = start();
    undo_step_t* small = record("small", 16, 1);
    undo_step_t* large = record("large", 150000, 2);
    ASSERT_TRUE(large && small);
    ASSERT_TRUE(large->spilled);
    const std::string path = large->spillPath;

    undo.undoToStep(1);
    EXPECT_EQ(owner.log, (Strings{"undo large"}));
    EXPECT_EQ(owner.seen, pattern(150000, 2));
    // The bytes read back for a restore are let go afterwards, so undoing does not bring large
    // steps back into memory for good.
    EXPECT_EQ(large->data, nullptr);
    EXPECT_TRUE(large->spilled);
    EXPECT_TRUE(fs::exists(path)) << "the file stays until the step goes";

    undo.undoToStep(0);
    EXPECT_EQ(owner.seen, pattern(16, 1));
    EXPECT_NE(small->data, nullptr) << "a step in memory keeps its data";

    // The redo reads the same file a second time, which is why an undo must not delete it.
    undo.applyStep(0);
    undo.applyStep(1);
    EXPECT_EQ(owner.log, (Strings{"undo large", "undo small", "redo small", "redo large"}));
    EXPECT_EQ(owner.seen, pattern(150000, 2));
    EXPECT_EQ(large->data, nullptr);
    EXPECT_EQ(fileBytes(path), pattern(150000, 2));
}

TEST_F(CUndoManagerTest, QueriesOutsideTheHistoryAndAfterClear)
{
    CUndoManager& undo = start();
    // Names are cut to 255 characters, and the owner sees the cut name in its free call too.
    record(std::string(400, 'x'));
    record("second");
    const char* name = nullptr;
    undo.getStepName(0, &name);
    EXPECT_EQ(std::strlen(name), 255u);
    // Two steps exist, so 2 is the first index past the end. The manager answers with a fixed text
    // and never with a null name.
    for (int32_t index : {-1, 2, 1000}) {
        undo.getStepName(index, &name);
        EXPECT_STREQ(name, "Nothing") << index;
    }
    // Leaves step 0 current with step 1 undone, the one position of the two-step history where
    // both directions are open.
    undo.undoToStep(1);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_TRUE(undo.canRedo());

    undo.clear();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.getCurrentIndex(), -1);
    EXPECT_EQ(undo.getStepCount(), 0);
    // clear also frees the step that was already undone, in index order, and it restores nothing.
    EXPECT_EQ(owner.log, (Strings{"undo second", "free " + std::string(255, 'x'), "free second"}));
    undo.getStepName(0, &name);
    EXPECT_STREQ(name, "Nothing");
}

TEST_F(CUndoManagerTest, UndoButtonIsMarkedWhenTheHistoryChanges)
{
    struct Row {
        const char* name;
        int recorded;
        std::function<void(CUndoManager&)> action;
        int marks;
    };
    // An undo on an empty history still marks the button, while undoToStep(5) with two steps does
    // not. What the marking undos share is that they end with no current step.
    const Row rows[] = {
        {"recording", 0, [&](CUndoManager&) { record("new"); }, 1},
        {"undo on an empty history", 0, [](CUndoManager& u) { u.undoToStep(0); }, 1},
        {"undo of the last step", 2, [](CUndoManager& u) { u.undoToStep(0); }, 1},
        {"undo that leaves a step", 2, [](CUndoManager& u) { u.undoToStep(1); }, 0},
        {"undo above the current step", 2, [](CUndoManager& u) { u.undoToStep(5); }, 0},
        {"redo", 2, [](CUndoManager& u) { u.applyStep(1); }, 0},
        {"clear", 2, [](CUndoManager& u) { u.clear(); }, 0},
        {"recording with the button detached",
         0,
         [&](CUndoManager& u) {
             u.setUndoButton(nullptr);
             record("new");
         },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CUndoManager& undo = start();
        RecordingButton button;
        for (int i = 0; i < row.recorded; ++i)
            record("old");
        // Attached after the old steps are recorded, so their marks are not counted.
        undo.setUndoButton(&button);
        row.action(undo);
        EXPECT_EQ(button.marks, row.marks);
        // The button dies at the end of this pass while the manager lives on in the fixture, so it
        // has to be detached first.
        undo.setUndoButton(nullptr);
    }
}

TEST_F(CUndoManagerTest, CallbackStepIsRestoredByItsOwnerThenItsCallback)
{
    for (int32_t size : {16388, 150000}) {
        SCOPED_TRACE(size);
        CUndoManager& undo = start();
        Strings order;
        std::vector<uint8_t> callbackSaw;
        owner.onRestore = [&](undo_step_t*, bool redo) { order.push_back(redo ? "owner redo" : "owner undo"); };
        auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(&owner, size));
        const std::vector<uint8_t> bytes = pattern(size, 4);
        std::memcpy(data, bytes.data(), bytes.size());
        undo_step_t* step = CUndoManager::createCallbackStep(
            &owner,
            [&](undo_step_t* s, bool redo) {
                // The callback reads the data after the owner has had its turn, so the bytes of a
                // spilled step must stay loaded until both calls are done.
                order.push_back(redo ? "callback redo" : "callback undo");
                callbackSaw = s->data ? std::vector<uint8_t>(s->data, s->data + s->size) : std::vector<uint8_t>();
            },
            data, size, "Edit WT Spectral-Filter");
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->kind, 0);
        EXPECT_EQ(step->spilled, size > CUndoManager::kSpillThreshold);
        undo.undoToStep(0);
        undo.applyStep(0);
        EXPECT_EQ(order, (Strings{"owner undo", "callback undo", "owner redo", "callback redo"}));
        EXPECT_EQ(callbackSaw, bytes);
        // The hook refers to the local order list, which ends with this pass.
        owner.onRestore = nullptr;
    }
}

TEST_F(CUndoManagerTest, RefusedFolderKeepsStepsInMemory)
{
    struct Row {
        const char* name;
        std::function<void()> prepare;
    };
    // The private folder is put in place in a bad state before the manager starts, so the manager
    // meets it instead of creating its own.
    const Row rows[] = {
        {"read-only folder", [&] { fs::create_directory(privateFolder()); fs::permissions(privateFolder(), fs::perms::owner_read | fs::perms::owner_exec); }},
        {"folder open to others", [&] { fs::create_directory(privateFolder()); fs::permissions(privateFolder(), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all); }},
        {"link to a folder of the user",
         [&] {
             fs::create_directory(base / "elsewhere");
             // The target has the right owner and mode, which leaves the link itself as the only
             // ground for refusal.
             fs::permissions(base / "elsewhere", fs::perms::owner_all);
             fs::create_directory_symlink(base / "elsewhere", privateFolder());
         }},
        {"a file in its place", [&] { writeText(privateFolder(), "not a folder"); }},
    };
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each base lies directly below the root, so its parent is the root again and every row
        // gets a fresh sibling: case0, case1 and so on.
        useTemporaryFolder(base.parent_path() / ("case" + std::to_string(number++)));
        row.prepare();
        expectStepsStayInMemory();
    }
}

TEST_F(CUndoManagerTest, MissingTemporaryFolderKeepsStepsInMemory)
{
    testsupport::EnvironmentOverride missing;
    missing.set("TMPDIR", (base / "missing").c_str());
    expectStepsStayInMemory();
    // The manager may create its private folder, but not the temporary folder above it.
    EXPECT_FALSE(fs::exists(base / "missing"));
}

TEST_F(CUndoManagerTest, ForeignFolderKeepsStepsInMemory)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    fs::create_directory(privateFolder());
    // Mode 0700 is what the manager accepts, so after the chown only the owner is wrong.
    fs::permissions(privateFolder(), fs::perms::owner_all);
    ASSERT_EQ(chown(privateFolder().c_str(), 65534, 65534), 0);
    expectStepsStayInMemory();
}

TEST_F(CUndoManagerTest, StepWhoseFileCannotBeWrittenStaysInMemory)
{
    CUndoManager& undo = start();
    ASSERT_FALSE(undo.getTempFolder().empty());
    undo_step_t* step = nullptr;
    {
        // A file-size limit below the step makes the write fail half-way, also for root.
        struct Limit {
            rlimit saved{};
            void (*handler)(int) = nullptr;
            Limit()
            {
                getrlimit(RLIMIT_FSIZE, &saved);
                // SIGXFSZ ends the process by default; ignored, it lets the write return an error
                // instead. It must be ignored before the limit is lowered.
                handler = std::signal(SIGXFSZ, SIG_IGN);
                rlimit small = saved;
                // Only the soft limit is lowered, because an unprivileged process could not raise
                // the hard one again.
                small.rlim_cur = 4096;
                setrlimit(RLIMIT_FSIZE, &small);
            }
            ~Limit()
            {
                // Undone in reverse order: the limit is lifted before the signal gets its old
                // handler back.
                setrlimit(RLIMIT_FSIZE, &saved);
                std::signal(SIGXFSZ, handler);
            }
        } limit;
        // Recorded inside the block, so the limit is gone again before the checks below run.
        step = record("large", kLarge, 6);
    }
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(step->spilled);
    EXPECT_TRUE(step->spillPath.empty());
    ASSERT_NE(step->data, nullptr);
    EXPECT_TRUE(spillFiles().empty()) << "the cut-short file is removed";
    undo.undoToStep(0);
    EXPECT_EQ(owner.seen, pattern(kLarge, 6));
}

TEST_F(CUndoManagerTest, FolderSwappedForALinkTakesNoNewFile)
{
    CUndoManager& undo = start();
    ASSERT_FALSE(undo.getTempFolder().empty());
    // The folder the manager accepted at its start still exists under another name, while its old
    // path now leads to a folder that differs only in identity. A new step must end up in neither
    // of them.
    fs::rename(privateFolder(), base / "moved");
    fs::create_directory(base / "elsewhere");
    fs::permissions(base / "elsewhere", fs::perms::owner_all);
    fs::create_directory_symlink(base / "elsewhere", privateFolder());

    undo_step_t* step = record("large", kLarge, 8);
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(step->spilled);
    EXPECT_NE(step->data, nullptr);
    EXPECT_TRUE(filesUnder(base / "elsewhere").empty());
    EXPECT_TRUE(filesUnder(base / "moved").empty());
}

TEST_F(CUndoManagerTest, SpillFileThatCannotBeReadIsSkipped)
{
    struct Row {
        const char* name;
        std::function<void(const fs::path& file)> damage;
    };
    const Row rows[] = {
        {"deleted", [](const fs::path& file) { fs::remove(file); }},
        {"cut short", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 1); }},
        {"grown", [](const fs::path& file) { std::ofstream(file, std::ios::binary | std::ios::app) << 'x'; }},
        {"replaced by a link to its bytes",
         [&](const fs::path& file) {
             // The bytes behind the link are the right ones, so a check of size or content alone
             // would accept it.
             fs::copy_file(file, base / "copy");
             fs::remove(file);
             fs::create_symlink(base / "copy", file);
         }},
        {"folder swapped for a link to a copy",
         [&](const fs::path&) {
             fs::rename(privateFolder(), base / "moved");
             // Copies the files directly inside the folder, so the old path still leads to a file
             // with the right name and bytes.
             fs::copy(base / "moved", base / "elsewhere");
             fs::permissions(base / "elsewhere", fs::perms::owner_all);
             fs::create_directory_symlink(base / "elsewhere", privateFolder());
         }},
    };
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        useTemporaryFolder(base.parent_path() / ("case" + std::to_string(number++)));
        CUndoManager& undo = start();
        record("a");
        undo_step_t* large = record("B", kLarge);
        record("c");
        ASSERT_TRUE(large && large->spilled);
        row.damage(large->spillPath);

        undo.undoToStep(0);
        // The owner is not called at all for the step without data, but the index still passes it
        // in both directions.
        EXPECT_EQ(owner.log, (Strings{"undo c", "undo a"})) << "the walk goes on past the step";
        EXPECT_EQ(undo.getCurrentIndex(), -1);
        EXPECT_EQ(large->data, nullptr);
        undo.applyStep(0);
        undo.applyStep(1);
        EXPECT_EQ(owner.log.back(), "redo a");
        EXPECT_EQ(undo.getCurrentIndex(), 1);
        undo.clear();
    }
}

TEST_F(CUndoManagerTest, RestoreCannotChangeTheHistoryItWalks)
{
    struct Row {
        const char* name;
        std::function<void(CUndoManager&)> inside;
        Strings log;
    };
    // Each action runs while b is being restored, in the middle of a walk from c to a. The refused
    // recording returns null and gives its buffer back through the owner, hence "free inner"
    // between two undos; the other three leave no trace in the log.
    const Row rows[] = {
        {"recording a step",
         [&](CUndoManager&) { EXPECT_EQ(record("inner", kLarge), nullptr); },
         {"undo c", "undo b", "free inner", "undo a"}},
        {"clearing", [](CUndoManager& u) { u.clear(); }, {"undo c", "undo b", "undo a"}},
        {"undoing", [](CUndoManager& u) { u.undoToStep(0); }, {"undo c", "undo b", "undo a"}},
        {"redoing", [](CUndoManager& u) { u.applyStep(2); }, {"undo c", "undo b", "undo a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CUndoManager& undo = start();
        record("a");
        record("b", kLarge);
        record("c");
        owner.onRestore = [&](undo_step_t* step, bool) {
            if (std::strcmp(step->name, "b") == 0)
                row.inside(undo);
        };
        undo.undoToStep(0);
        owner.onRestore = nullptr;
        EXPECT_EQ(owner.log, row.log);
        EXPECT_EQ(undo.getStepCount(), 3);
        EXPECT_EQ(undo.getCurrentIndex(), -1);
        // Only the file of b remains: the refused large step must not leave one behind.
        EXPECT_EQ(spillFiles().size(), 1u);
        const char* name = nullptr;
        undo.getStepName(1, &name);
        EXPECT_STREQ(name, "b");
        undo.clear();
    }
}

TEST_F(CUndoManagerTest, OwnerWithoutManagerRecordsNothing)
{
    // Its undoManager is never set, so there is no history to record into.
    RecordingOwner alone;
    void* data = CUndoManager::allocBuffer(&alone, 8);
    EXPECT_EQ(CUndoManager::createStep(&alone, 1, data, 8, "lost"), nullptr);
    EXPECT_EQ(CUndoManager::createCallbackStep(&alone, [](undo_step_t*, bool) {}, allocUndoData(8), 8, "lost"), nullptr);
    EXPECT_EQ(CUndoManager::allocBuffer(&alone, -1), nullptr);
    EXPECT_EQ(allocUndoData(-1), nullptr);
    auto* zeroed = static_cast<uint8_t*>(allocUndoData(5));
    ASSERT_NE(zeroed, nullptr);
    // Reads two bytes past the requested five on purpose; the allocation covers them and they are
    // zero.
    EXPECT_EQ(std::vector<uint8_t>(zeroed, zeroed + 7), std::vector<uint8_t>(7, 0)) << "two spare bytes";
    // No step took this buffer over, so the caller frees it, and with std::free.
    std::free(zeroed);
}

// The host's view after an undo or a redo: every host parameter's value, and the request to
// read them all again.
TEST(CUndoManagerPublishing, AnUndoAndARedoPublishEveryHostParameter)
{
    struct Host : Ostra::OstraCallback {
        std::map<int32_t, float> heard;
        int32_t rereads = 0;
        // Keeps the last value per index, so repeated calls for one parameter do not inflate the
        // count checked below.
        void automate(int32_t index, float value) override { heard[index] = value; }
        void parametersChanged() override { ++rereads; }
    } host;
    CQuorvel core(&host);
    Ostra::IPluginParameter* volume = core.getParameter(728);
    ASSERT_NE(volume, nullptr);
    // A step that puts the value straight into the engine's cell, as module snapshots do.
    struct Owner : IUndoAbleObject {
        Ostra::IPluginParameter* parameter = nullptr;
        float* cell = nullptr;
        // Writing to the cell bypasses the parameter object, so the host can learn of the new
        // value only if the manager publishes it after the walk.
        void restoreStep(undo_step_t* /*step*/, bool redo) override { *cell = redo ? 0.75f : 0.25f; }
        void freeStepData(undo_step_t* /*step*/) override {}
    } owner;
    owner.undoManager = core.getUndoManager();
    owner.cell = core.getParameterValueCell(kParamKindAmplifier, 0, 0);
    ASSERT_EQ(double(*owner.cell), volume->getNormalized()) << "the cell behind AMP1 Volume";
    ASSERT_NE(CUndoManager::createStep(&owner, 7, CUndoManager::allocBuffer(&owner, 4), 4, "volume"), nullptr);

    struct Row {
        const char* name;
        bool redo;
        float value;
    };
    // The order matters: the redo needs the step undone by the first row. Both values are exact in
    // binary, so they can be compared for equality.
    const Row rows[] = {{"undo", false, 0.25f}, {"redo", true, 0.75f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.heard.clear();
        host.rereads = 0;
        if (row.redo)
            core.getUndoManager()->applyStep(0);
        else
            core.getUndoManager()->undoToStep(0);
        // Checked before heard[728] is read, since that operator would add a missing entry and
        // change the size.
        EXPECT_EQ(int32_t(host.heard.size()), core.getNumParameters());
        EXPECT_EQ(host.heard[728], row.value);
        EXPECT_GE(host.rereads, 1);
    }
}

}  // namespace
