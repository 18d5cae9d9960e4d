#include "source/editor/fx/CFXImpulseEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CTextLabel.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/ImpulseDisplays.h"
#include "source/fx/effects/CFXImpulse.h"
#include "support/ImpulseTestSupport.h"
#include "support/TestSupport.h"

namespace {

// A state set on a worker thread (the host's restore) reports the impulse to the editor there:
// the editor copies it and shows scope and name at the GUI thread's next idle pass only, while
// the effect is free to load the next impulse and free the reported buffer.
TEST(CFXImpulseEditorThreads, AStateSetOnAWorkerShowsScopeAndNameAtTheNextIdlePassOnly)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-impulse-editor-threads");
    {
        auto* effect = new CFXImpulse;
        effect->setBlockSize(64);
        effect->setSampleRate(44100.0f);
        effect->createEditor();
        auto* editor = dynamic_cast<Merra::CFXImpulseEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
        Merra::CFrame frame(Merra::CRect(0, 0, 600, 340));
        auto* area = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        frame.addView(area);
        editor->attachToContainer(area);

        auto write = [&folder](const std::string& name, int32_t frames) {
            std::vector<float> left(size_t(frames), 0.0f);
            left[0] = 0.75f;
            const fxtest::Bytes bytes = fxtest::floatWav(44100, left, left);
            const std::string path = (folder / name).string();
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            return path;
        };
        effect->loadImpulse(write("Cathedral.wav", 4000).c_str());
        void* data = nullptr;
        int32_t size = 0;
        effect->getChunk(&data, &size);
        const std::vector<uint8_t> state(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        effect->loadImpulse(write("Closet.wav", 1000).c_str());
        Merra::CFXImpulseScope* scope = editor->getScope();
        ASSERT_NE(scope, nullptr);
        const int32_t shown = scope->getImpulseCount();
        ASSERT_EQ(scope->getFrameCount(), 1000);
        ASSERT_STREQ(editor->getNameLabel()->getText(), "Closet");

        std::thread restore([&] { effect->setChunk(state.data(), int32_t(state.size())); });
        restore.join();
        EXPECT_TRUE(editor->hasPendingRefresh());
        EXPECT_EQ(scope->getImpulseCount(), shown) << "nothing shown on the worker's thread";
        EXPECT_STREQ(editor->getNameLabel()->getText(), "Closet");
        editor->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_FALSE(editor->hasPendingRefresh());
        EXPECT_EQ(scope->getImpulseCount(), shown + 1);
        EXPECT_EQ(scope->getFrameCount(), 4000);
        EXPECT_FLOAT_EQ(scope->getColumn(0).max, 0.75f) << "the first column holds the first sample";
        EXPECT_STREQ(editor->getNameLabel()->getText(), "Cathedral");

        // A load on this thread after a worker's report: the newer one stays shown, and the
        // effect freed the buffer the older report was handed.
        std::thread again([&] { effect->setChunk(state.data(), int32_t(state.size())); });
        again.join();
        effect->loadImpulse(write("Closet2.wav", 2000).c_str());
        editor->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_EQ(scope->getFrameCount(), 2000);
        EXPECT_STREQ(editor->getNameLabel()->getText(), "Closet2");

        // Restores on a worker beside idle passes and paints on this thread.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 0; i < 6; ++i)
                effect->setChunk(state.data(), int32_t(state.size()));
            done = true;
        });
        while (!done.load())
            editor->notify(nullptr, Notify::kOnEditorIdle);
        worker.join();
        editor->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_FALSE(editor->hasPendingRefresh());
        EXPECT_EQ(scope->getFrameCount(), 4000);

        editor->detachFromContainer();
        effect->forget();
    }
    std::filesystem::remove_all(folder);
    gui::installWindowSystem(nullptr);
}

}  // namespace
