// The impulse editor in the open plug-in editor: loading an impulse through the load button is
// one undo step of its own (path, state size, state), undo restores the state and redo loads
// the path again, long paths survive whole, damaged records change nothing, the load-error box
// shows only in a frame, and the envelope's and the dials' edits end with the right index.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../EditorResponseFixtures.h"
#include "lib/Merra_CTextLabel.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/os/OsMessageBox.h"
#include "source/editor/fx/CFXImpulseEditor.h"
#include "source/editor/fx/ImpulseDisplays.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CImpulseLoader.h"
#include "source/fx/effects/CFXImpulse.h"
#include "source/presets/CUndoManager.h"
#include "support/FXTestEffects.h"
#include "support/ImpulseTestSupport.h"
#include "support/TestSupport.h"

namespace {

// The impulse effect that writes down which index each edit ended with.
class EditEndRecordingImpulse : public CFXImpulse {
public:
    // The index is noted first and then handed to the base class, so the effect still handles the
    // end of the edit as usual.
    void onParameterEditEnd(int32_t id) override
    {
        ends.push_back(id);
        CFXImpulse::onParameterEditEnd(id);
    }
    // Indices in the order the edits ended; a test clears the list between two gestures.
    std::vector<int32_t> ends;
};

// One message box as the responder received it, with its texts narrowed for comparison.
struct ImpulseBox {
    std::string caption;
    std::string text;
    uint32_t style;
};

// Each 16-bit unit is cut to one char, which keeps ASCII texts such as the box's "Error" intact
// but not other characters.
std::string impulseNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Puts a recording impulse effect into a slot of the running plug-in and attaches its editor to a
// view in the frame, so that loads, undo steps and message boxes take the real path. The impulse
// files live in a temporary folder.
class CFXImpulseEditorTest : public editorresponsetest::EditorResponseTest {
protected:
    static constexpr int32_t kBus = 2;
    static constexpr int32_t kSlot = 3;

    void SetUp() override
    {
        EditorResponseTest::SetUp();
        fake->pump();  // this thread is the GUI thread: the effect's reports show at once
        folder = testsupport::makeTemporaryFolder("qv-impulse-editor");
        // Boxes are written down and answered at once, so no test waits for a user. The lambda
        // holds this, which is why TearDown has to remove it.
        os::installMessageBoxResponder([this](const os::MessageBoxRequest& request) {
            boxes.push_back({impulseNarrow(request.caption), impulseNarrow(request.text), request.style});
            return os::headlessMessageBoxAnswer(request);
        });
        fx = world->core().getFXManager();
        effect = new EditEndRecordingImpulse;  // the slot owns it
        effect->setBlockSize(64);
        // The same rate as in the files impulseFile writes; the tests expect the engine's length
        // to equal the file's frame count.
        effect->setSampleRate(44100.0f);
        fxtest::placeEffect(*fx, kBus, kSlot, effect, 9);
        effect->createEditor();
        editor = dynamic_cast<Merra::CFXImpulseEditor*>(effect->getEditor());
        // The cast gives null for another kind of editor; stopping here keeps the tests from going
        // through a null pointer.
        ASSERT_NE(editor, nullptr);
        area = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        frame()->addView(area);
        effect->attachEditorContext(area);
        ASSERT_EQ(editor->getFrame(), frame());
        // Setting up must not count: the tests expect their first load to be step 0.
        undo().clear();
    }
    void TearDown() override
    {
        // The editor leaves its container before the container leaves the frame. The undo steps
        // and the responder go while the world still exists, the folder last.
        effect->detachEditor();
        frame()->removeView(area);
        undo().clear();
        os::installMessageBoxResponder(nullptr);
        EditorResponseTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    CUndoManager& undo() { return *world->core().getUndoManager(); }
    // Writes a stereo WAV with a single 1.0 in the first frame of both channels and silence after
    // it. At least one frame is needed for that, and the folder must already exist, as the stream
    // creates none.
    std::string impulseFile(const std::filesystem::path& where, int32_t frames)
    {
        std::vector<float> left(size_t(frames), 0.0f);
        left[0] = 1.0f;
        const fxtest::Bytes bytes = fxtest::floatWav(44100, left, left);
        std::ofstream(where, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return where.string();
    }
    // The bytes are copied out at once, so a state taken before a load can be compared after the
    // effect has changed.
    std::vector<uint8_t> state()
    {
        void* data = nullptr;
        int32_t size = 0;
        effect->getChunk(&data, &size);
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    // The pointer starts as null and then reads as an empty name, so an index without a step fails
    // a comparison instead of crashing.
    std::string stepName(int32_t index)
    {
        const char* name = nullptr;
        undo().getStepName(index, &name);
        return name ? name : "";
    }
    int32_t engineLength() { return effect->getEngine().getLength(); }
    std::string shownName() { return editor->getNameLabel() ? editor->getNameLabel()->getText() : "<none>"; }

    std::filesystem::path folder;
    std::vector<ImpulseBox> boxes;
    CFXManager* fx = nullptr;
    EditEndRecordingImpulse* effect = nullptr;
    Merra::CFXImpulseEditor* editor = nullptr;
    Merra::CViewContainer* area = nullptr;
};

// undoToStep(0) takes step 0 back and applyStep(0) carries it out again. The lengths 3000 and 6000
// tell which impulse is in the engine at each point.
TEST_F(CFXImpulseEditorTest, ALoadIsOneStepAndUndoRestoresTheStateRedoLoadsThePathAgain)
{
    const std::string room = impulseFile(folder / "Room.wav", 3000);
    const std::string hall = impulseFile(folder / "Hall.wav", 6000);
    // Loading on the effect itself records no step; the count of 1 further down comes from the
    // picker's load alone.
    effect->loadImpulse(room.c_str());
    ASSERT_EQ(engineLength(), 3000);
    const std::vector<uint8_t> before = state();

    ASSERT_NE(editor->getPicker(), nullptr);
    // Choosing in the picker enters where the load button does, so the file name, the scope and
    // the undo step are tested along with the engine.
    editor->getPicker()->choose(hall.c_str());
    ASSERT_EQ(undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "load impulse Hall");
    EXPECT_EQ(engineLength(), 6000);
    EXPECT_EQ(shownName(), "Hall");
    EXPECT_EQ(editor->getScope()->getFrameCount(), 6000);

    undo().undoToStep(0);
    EXPECT_EQ(engineLength(), 3000) << "the state from before the load is back";
    EXPECT_EQ(state(), before);
    EXPECT_EQ(shownName(), "Room");
    undo().applyStep(0);
    EXPECT_EQ(engineLength(), 6000) << "redo loads the path again";
    EXPECT_EQ(shownName(), "Hall");
    EXPECT_TRUE(boxes.empty());
}

// The step does not depend on the outcome of the load: the failed attempt counts as one and
// carries the file's name, here "load impulse Hall".
TEST_F(CFXImpulseEditorTest, AFailedLoadStillRecordsItsStepAndShowsTheErrorBoxInAFrameOnly)
{
    const std::string room = impulseFile(folder / "Room.wav", 3000);
    effect->loadImpulse(room.c_str());
    const std::vector<uint8_t> before = state();
    // Hall.wav is not written in this test, so the path names a file that does not exist.
    const std::string missing = (folder / "Hall.wav").string();

    editor->loadImpulseFile(missing.c_str());
    ASSERT_EQ(undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "load impulse Hall");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Error while loading impulse-data");

    // The record: the path, the size, then the state as it was.
    undo().undoToStep(0);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(engineLength(), 3000);
    // Redo runs the load from the stored path, so it fails as the first attempt did and adds a
    // second box.
    undo().applyStep(0);
    EXPECT_EQ(boxes.size(), 2u) << "redo tries the same path again";

    // Out of the frame: neither a step nor a box.
    effect->detachEditor();
    ASSERT_EQ(editor->getFrame(), nullptr);
    editor->loadImpulseFile(missing.c_str());
    EXPECT_EQ(boxes.size(), 2u);
    // The count is still the one step from the load made inside the frame.
    EXPECT_EQ(undo().getStepCount(), 1);
    // The editor goes back into its container, so TearDown finds it attached as after the other
    // tests.
    effect->attachEditorContext(area);
}

// The record's path field has 1024 bytes, so a path of over 1400 cannot fit there and has to be
// kept elsewhere in the record. A path cut short would name no file, and the redo would fail.
TEST_F(CFXImpulseEditorTest, APathLongerThanTheFieldSurvivesUndoAndRedoWhole)
{
    const std::string room = impulseFile(folder / "Room.wav", 3000);
    effect->loadImpulse(room.c_str());
    const std::vector<uint8_t> before = state();
    std::filesystem::path deep = folder;
    // The length comes from nested folders, as file systems limit a single name, often to 255
    // bytes. Each round adds 201 characters: a folder of 40 reaches 1447 after seven rounds.
    while (deep.string().size() < 1400)
        deep /= std::string(200, 'd');
    std::filesystem::create_directories(deep);
    const std::string longPath = impulseFile(deep / "LongHall.wav", 5000);
    // Checks the premise: with a short path the test would pass without touching the long form.
    ASSERT_GT(longPath.size(), 1400u);

    editor->loadImpulseFile(longPath.c_str());
    ASSERT_EQ(undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "load impulse LongHall");
    EXPECT_EQ(engineLength(), 5000);
    undo().undoToStep(0);
    EXPECT_EQ(state(), before);
    undo().applyStep(0);
    EXPECT_EQ(engineLength(), 5000) << "the whole path was kept";
    EXPECT_EQ(shownName(), "LongHall");
    EXPECT_TRUE(boxes.empty()) << "no cut path failed to load";
}

// A record holds the path in bytes 0 to 1023, the state's size in 1024 to 1027, the state from
// 1028 and, for long paths, the path behind it. Each case breaks one of these parts, and neither
// undo nor redo may act on it.
TEST_F(CFXImpulseEditorTest, DamagedRecordsChangeNothing)
{
    const std::string room = impulseFile(folder / "Room.wav", 3000);
    const std::string hall = impulseFile(folder / "Hall.wav", 6000);
    effect->loadImpulse(room.c_str());
    const std::vector<uint8_t> good = state();
    const int32_t n = int32_t(good.size());
    // A sound record for reference: the path, n, the state.
    auto record = [&](const std::string& path, int32_t size, int32_t trailing) {
        // The buffer starts as zeros, so a path shorter than 1024 bytes is terminated without
        // further work, and the trailing bytes are zero until a case fills them.
        std::vector<uint8_t> bytes(size_t(Merra::CFXImpulseEditor::kRecordHeader) + good.size() + size_t(trailing), 0);
        std::memcpy(bytes.data(), path.data(), std::min(path.size(), size_t(1024)));
        // The size is written as given and may disagree with the state copied behind it; that is
        // how the cases with n + 1 and -5 arise.
        std::memcpy(bytes.data() + 1024, &size, 4);
        std::memcpy(bytes.data() + 1028, good.data(), good.size());
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // 1027 bytes is one short of the 1028 that path field and size take up.
    cases.push_back({"shorter than the header", std::vector<uint8_t>(1027, 'a')});
    // The field claims n + 1 bytes of state where n follow, so trusting it would read one byte
    // past the end.
    cases.push_back({"state beyond the end", record(hall, n + 1, 0)});
    cases.push_back({"negative size", record(hall, -5, 0)});
    std::vector<uint8_t> unterminated = record(hall, n, 0);
    // All 1024 bytes are filled, so no zero ends the path and a plain string read would run on
    // into the size.
    std::memset(unterminated.data(), 'x', 1024);
    cases.push_back({"path field without its end", unterminated});
    // An empty field sends the reader to the path behind the state, and here the record ends right
    // after the state.
    cases.push_back({"empty field, no path after the state", record("", n, 0)});
    std::vector<uint8_t> open = record("", n, 8);
    // The eight bytes behind the state are all 'y', so this path has no end within the record
    // either.
    std::memset(open.data() + 1028 + n, 'y', 8);
    cases.push_back({"trailing path without its end", open});

    editor->loadImpulseFile(hall.c_str());  // the impulse now differs from the records' state
    // The records carry the state of the 3000-frame impulse, so an undo that accepted one would
    // show as a changed length.
    ASSERT_EQ(engineLength(), 6000);
    const std::vector<uint8_t> now = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly sized copies, so that a read past the end is caught.
        std::vector<uint8_t> exact(c.bytes);
        // Both directions are tried, since undo takes the state from the record and redo the path.
        for (bool undoing : {true, false}) {
            // An empty vector's data() need not be null, so null is passed explicitly together
            // with the size 0.
            editor->applyUndo(exact.empty() ? nullptr : exact.data(), int32_t(exact.size()), undoing);
            EXPECT_EQ(engineLength(), 6000);
            EXPECT_EQ(state(), now);
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CFXImpulseEditorTest, EnvelopeEditsEndAsTheAttackLevelAndTheDialsAsTheirOwnIndex)
{
    // A press and a release on the envelope's attack point over the waveform.
    Merra::CFXImpulseEnvelope* envelope = editor->getEnvelope();
    ASSERT_NE(envelope, nullptr);
    Merra::CPoint at = envelope->getTarget(Merra::CFXImpulseEnvelope::kAttackPoint).point;
    // The target's point is relative to the envelope's parent, so the parent converts it to the
    // frame coordinates that the press needs.
    envelope->getParentView()->localToFrame(at);
    world->press(int(at.x), int(at.y));
    world->release(int(at.x), int(at.y));
    // Delivers what is still pending before the recorded indices are read.
    fake->pump();
    // A press and release without movement must still end the edit, and exactly once.
    ASSERT_EQ(effect->ends.size(), 1u);
    EXPECT_EQ(effect->ends[0], Merra::CFXImpulseEditor::kEnvelopeEditId);
    // The number is fixed here next to the constant's name, so a changed constant fails the test.
    EXPECT_EQ(effect->ends[0], 11);

    // A drag of the pitch dial ends with the pitch's index.
    effect->ends.clear();
    world->drag(416, 68, -10);
    // back() on an empty vector is undefined, so the list is checked first. The last index is
    // compared and not the count, which leaves open how many edits a drag ends.
    ASSERT_FALSE(effect->ends.empty());
    EXPECT_EQ(effect->ends.back(), int32_t(CFXImpulse::kImpulsePitch));
}

}  // namespace
