// The next/previous-preset parameters: the latch at one half and the editor's two entries.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CPrevNextDummyParameter.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "skin/SkinModelTestSupport.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "support/MessageRecorderView.h"
#include "support/ScratchConfig.h"
#include "support/editor/RecordingEditorLayer.h"

namespace {

TEST(CPrevNextDummyParameter, FiresOncePerRisePastOneHalf)
{
    // The backing array of each list lives as long as `cases`, because aggregate initialisation
    // extends it. Give Case a constructor and `values` would dangle.
    struct Case {
        std::initializer_list<double> values;
        int fired;
    };
    // A value above 0.5 fires once and latches, a value below 0.5 releases, and exactly 0.5 does
    // neither. So 1.0, 0.5, 1.0 fires once, while 0.51, 0.49, 0.51 fires twice, its first value
    // needing no lower one before it.
    const Case cases[] = {
        {{0.0, 1.0, 1.0}, 1},
        {{0.0, 1.0, 0.3, 0.9}, 2},
        {{0.0, 1.0, 0.5, 1.0}, 1},
        {{0.5, 0.5}, 0},
        {{0.51, 0.49, 0.51}, 2},
    };
    for (const Case& c : cases) {
        int fired = 0;
        // Built anew for each case, so no latch carries over from the row before.
        CPrevNextDummyParameter parameter("@NextPreset", "NextPreset", [&fired] { ++fired; });
        for (double value : c.values)
            parameter.setNormalized(value, 4);
        // Reads the last element, so a row must hold at least one value.
        EXPECT_EQ(fired, c.fired) << "after " << *(c.values.end() - 1);
        // The parameter reports the value it was given, not the latch: after 0.9 it reads 0.9, not
        // 1.0.
        EXPECT_FLOAT_EQ(static_cast<float>(parameter.getNormalized()), static_cast<float>(*(c.values.end() - 1)));
    }
    CPrevNextDummyParameter silent("@PrevPreset", "Previous Preset", nullptr);
    silent.setNormalized(1.0, 0);
    EXPECT_TRUE(silent.isLatched()) << "no action is no fault";
    EXPECT_EQ(silent.getFlags(), 0);
    EXPECT_EQ(silent.getStepCount(), 0);
    EXPECT_EQ(silent.hostIndex, -1);
    EXPECT_DOUBLE_EQ(silent.getDefaultNormalized(), 0.0);
    EXPECT_DOUBLE_EQ(silent.fromNormalized(0.25), 0.25);
    // Starts non-empty, so the empty result below shows that getDisplayText wrote to the buffer.
    char storage[16] = "x";
    Core::CString text(storage, sizeof storage);
    silent.getDisplayText(1.0, &text);
    EXPECT_STREQ(text.c_str(), "");
}

TEST(CPrevNextDummyParameter, TheEditorOwnsBothAndTheirStepsGoToTheExpansionBrowserPage)
{
    gui::activeWindowSystem();  // the GUI loop the steps are posted to
    auto core = std::make_unique<CQuorvel>(nullptr);
    // Borrowed from the core, and valid only while `core` lives.
    CQuorvelEditor& editor = *core->getQuorvelEditor();
    CPrevNextDummyParameter* next = editor.getDummyParameter(0);
    CPrevNextDummyParameter* previous = editor.getDummyParameter(1);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(editor.getDummyParameter(2), nullptr);
    EXPECT_STREQ(next->getInternalName()->get(), "@NextPreset");
    EXPECT_STREQ(next->getName()->get(), "NextPreset");
    EXPECT_STREQ(previous->getInternalName()->get(), "@PrevPreset");
    EXPECT_STREQ(previous->getName()->get(), "Previous Preset");

    EXPECT_EQ(editor.findDummyParameterById("@PrevPreset"), previous);
    EXPECT_EQ(editor.findDummyParameterById("@NextPreset"), next);
    // Near misses in case, length and prefix: the lookup needs the whole internal name, and the
    // display name does not match.
    for (const char* other : {"@prevpreset", "@PrevPresetX", "@PrevPrese", "", "NextPreset"})
        EXPECT_EQ(editor.findDummyParameterById(other), nullptr) << other;
    EXPECT_EQ(editor.findDummyParameterById(nullptr), nullptr);

    // Closed, the expansion browser page hears the step; open, the frame does.
    auto* heard = new testsupport::MessageRecorderView();
    ASSERT_NE(editor.getExpansionBrowser(), nullptr);
    editor.getExpansionBrowser()->addView(heard);
    // Drops whatever was recorded during construction, so the counts below start at zero.
    testsupport::editorCalls(editor).clear();
    next->setNormalized(1.0, 4);
    EXPECT_TRUE(next->isLatched());
    // Delivers the posted step; until the loop is pumped neither receiver has heard it.
    gui::activeWindowSystem().pump();
    EXPECT_EQ(heard->count(Notify::NextPreset), 1) << "closed: the page";
    EXPECT_EQ(testsupport::editorCalls(editor).count(Notify::NextPreset), 0) << "closed: no frame";
    int parent = 0;
    editor.open(&parent);
    // `next` is still latched from the closed half, so it must fall before 1.0 counts as a rise.
    // `previous` has not been raised yet and needs no release.
    next->setNormalized(0.0, 4);
    next->setNormalized(1.0, 4);
    previous->setNormalized(1.0, 4);
    EXPECT_EQ(testsupport::editorCalls(editor).count(Notify::NextPreset), 0) << "posted, not sent";
    gui::activeWindowSystem().pump();
    EXPECT_EQ(testsupport::editorCalls(editor).count(Notify::NextPreset), 1);
    EXPECT_EQ(testsupport::editorCalls(editor).count(Notify::PreviousPreset), 1);
    // Open, the page lies in the browser's CONTENT tab and hears the frame's step once more.
    EXPECT_EQ(heard->count(Notify::NextPreset), 2) << "open: only through the frame";
    editor.close();
}

TEST(CPrevNextDummyParameter, WithTheWindowClosedTheStepGoesToTheExpansionBrowserPage)
{
    // Declared before the core, so that if an assertion returns early the core is destroyed first,
    // while the settings and skin still exist.
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    gui::activeWindowSystem();  // the GUI loop the steps are posted to
    auto core = std::make_unique<CQuorvel>(nullptr);
    CQuorvelEditor& editor = *core->getQuorvelEditor();
    Merra::CExpansionBrowser* page = editor.createExpansionBrowser();
    ASSERT_NE(page, nullptr);
    auto* recorder = new testsupport::MessageRecorderView();
    page->addView(recorder);
    testsupport::editorCalls(editor).clear();
    editor.getDummyParameter(0)->setNormalized(1.0, 4);
    editor.getDummyParameter(1)->setNormalized(1.0, 4);
    EXPECT_EQ(recorder->count(Notify::NextPreset), 0) << "posted, not sent";
    gui::activeWindowSystem().pump();
    EXPECT_EQ(recorder->count(Notify::NextPreset), 1);
    EXPECT_EQ(recorder->count(Notify::PreviousPreset), 1);
    EXPECT_EQ(testsupport::editorCalls(editor).count(Notify::NextPreset), 0) << "no frame heard it";

    // A step still on its way when the editor goes is dropped.
    editor.getDummyParameter(0)->setNormalized(0.0, 4);
    // The latch was released just above, so this is a new rise, and its step is left waiting in
    // the loop.
    editor.getDummyParameter(0)->setNormalized(1.0, 4);
    // Ends the editor too, so `editor` must not be used after this.
    core.reset();
    // Has no expectation after it: the check is that the pump gets through the pending step
    // without touching the destroyed editor.
    gui::activeWindowSystem().pump();
}

}  // namespace
