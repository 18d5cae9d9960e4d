// An effect editor's own undo step: recorded through the open editor's undo handler as bus,
// slot, size and data, handed back to the editor of that slot on undo and redo.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../EditorResponseFixtures.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/presets/CUndoManager.h"
#include "support/FXTestEffects.h"

namespace {

// Keeps what the effect host hands back.
class FXUndoRecordingEditor : public CFXGenericEditor {
public:
    using CFXGenericEditor::CFXGenericEditor;
    void applyUndo(const void* data, int32_t size, bool undo) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied out, since the pointer is only known to be good during the call;
        // the test compares them after both calls have returned.
        received.emplace_back(std::vector<uint8_t>(bytes, bytes + size), undo);
    }
    // One entry per call in call order: the bytes, then true for an undo or false for a redo.
    std::vector<std::pair<std::vector<uint8_t>, bool>> received;
};

class FXUndoRecordingEffect : public CInsertFX {
public:
    void createEditor() override
    {
        // A repeated call keeps the first editor, so a pointer taken earlier stays valid and what
        // it has received is not lost.
        if (!editor)
            editor = new FXUndoRecordingEditor(this);
    }
    CFXGenericEditor* getEditor() override { return editor; }
    const char* getName() override { return "Undo Probe"; }
    float* getParameter(int32_t /*index*/) override { return nullptr; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    FXUndoRecordingEditor* editor = nullptr;

protected:
    ~FXUndoRecordingEffect() override
    {
        // The effect gives up its own reference here; the editor may never have been created.
        if (editor)
            editor->forget();
    }
};

using FXEditorUndoStep = editorresponsetest::EditorResponseTest;

TEST_F(FXEditorUndoStep, AStepCarriesBusSlotSizeAndDataAndComesBackWithTheFlag)
{
    CQuorvel& core = world->core();
    CFXManager* fx = core.getFXManager();
    ASSERT_NE(fx, nullptr);
    auto* effect = new FXUndoRecordingEffect;  // the slot owns it
    fxtest::placeEffect(*fx, 2, 3, effect, 1);
    effect->createEditor();
    FXUndoRecordingEditor* editor = effect->editor;
    CUndoManager& undo = *core.getUndoManager();
    undo.clear();

    // There is no terminating zero, so the size of 5 alone tells where the record ends.
    const uint8_t record[5] = {'s', 'y', 'n', 'c', 9};
    editor->recordUndoData(record, 5, "Edit Sync");  // not shown: no frame, no step
    EXPECT_EQ(undo.getStepCount(), 0);

    auto* area = new Merra::CViewContainer(Merra::CRect(0, 0, 200, 100));
    frame()->addView(area);
    effect->attachEditorContext(area);
    // With no frame the next call would record nothing, as the one above did.
    ASSERT_EQ(editor->getFrame(), frame());
    editor->recordUndoData(record, 5, "Edit Sync");
    ASSERT_EQ(undo.getStepCount(), 1);
    const char* name = nullptr;
    undo.getStepName(0, &name);
    EXPECT_STREQ(name, "Edit Sync");

    // Undoing step 0 must fill received[0] with the flag true, and applying it again received[1]
    // with false.
    undo.undoToStep(0);
    undo.applyStep(0);
    const std::vector<uint8_t> expected(record, record + 5);
    // Stops the test here on a wrong count, because the lines below index both entries.
    ASSERT_EQ(editor->received.size(), 2u);
    EXPECT_EQ(editor->received[0].first, expected);
    EXPECT_TRUE(editor->received[0].second);
    EXPECT_EQ(editor->received[1].first, expected);
    EXPECT_FALSE(editor->received[1].second);

    // The editor is detached while the area still exists, as removing the area from the frame may
    // destroy it.
    effect->detachEditor();
    frame()->removeView(area);
    undo.clear();
}

}  // namespace
