// The editor's idle pass feeds the status line the core's counts.
#include <gtest/gtest.h>

#include <string>

#include "EditorResponseFixtures.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CStatsDisplay.h"
#include "source/engine/CQuorvel.h"

namespace {

class StatusLineIdle : public editorresponsetest::EditorResponseTest {};

TEST_F(StatusLineIdle, EachIdlePassShowsVoicesLoadAndOscillators)
{
    CQuorvel& core = world->core();
    // The page building made it.
    CStatsDisplay* status = editor()->pages.statusLine;
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(frame()->isChild(status));
    status->getCpuLabel()->setText("stale");
    status->getOscLabel()->setText("stale");
    for (const int32_t key : {60, 64, 67})
        core.playKeyboardNote(key, 1.0f);
    ASSERT_GT(core.getActiveVoiceCount(), 0);
    editor()->idle();
    EXPECT_EQ(status->getVoiceField()->getShownActive(), core.getActiveVoiceCount());
    EXPECT_EQ(std::string(status->getOscLabel()->getText()), "OSC: " + std::to_string(core.getActiveOscillatorCount()));
    EXPECT_EQ(std::string(status->getCpuLabel()->getText()).rfind("CPU: ", 0), 0u);

    editor()->close();
    EXPECT_EQ(editor()->pages.statusLine, nullptr) << "the status line went with the window";
    editor()->idle();
}

}  // namespace
