// The core's editor and undo handler come from the makers the editor layer installs; without
// them (a headless render) a core has neither, renders the same and tells nobody.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/CoreEditorInstall.h"
#include "source/engine/CoreEditorRegistry.h"
#include "source/engine/CoreNotifications.h"
#include "support/editor/RecordingEditorLayer.h"

using namespace enginetest;

namespace {

// The editor layer's makers taken out for the life of the object; the test programs' recording
// layer comes back after.
struct WithoutEditorLayer {
    WithoutEditorLayer() { CoreEditorRegistry::install(nullptr, nullptr); }
    ~WithoutEditorLayer() { testsupport::installRecordingEditorLayer(); }
};

// The product's own makers for the life of the object.
struct WithProductEditorLayer {
    WithProductEditorLayer() { installCoreEditor(); }
    ~WithProductEditorLayer() { testsupport::installRecordingEditorLayer(); }
};

// The main pair of key 60 held over 20 blocks of 256, with the wheels moved and a preset
// refresh on the way: every one of them also tells the editor, when there is one.
std::vector<float> renderWithEditorTraffic(CQuorvel& core)
{
    HostBlocks blocks(256);
    std::vector<float> out;
    Ostra::MidiList on{midi(0, 0x90, 60, 100), midi(0, 0xB0, 1, 64), midi(0, 0xE0, 0, 80)};
    core.processMidi(on);
    for (int32_t b = 0; b < 20; ++b) {
        if (b == 5)
            core.refreshAfterPresetChange(1);
        if (b == 8)
            core.notify(Notify::ExpansionsChanged);
        blocks.process(core, 256);
        for (int32_t c = 0; c < 2; ++c)
            out.insert(out.end(), blocks.channel(c).begin(), blocks.channel(c).begin() + 256);
    }
    return out;
}

TEST(CoreEditorRegistry, TheEditorLayerMakesEachCoresEditorAndUndoHandler)
{
    WithProductEditorLayer product;
    CQuorvel core(nullptr);
    CQuorvelEditor* editor = core.getQuorvelEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(core.getEditor(), static_cast<Ostra::IPluginEditor*>(editor));
    ASSERT_NE(core.getEditorServices(), nullptr);
    EXPECT_EQ(core.getEditorServices()->getPluginEditor(), core.getEditor());
    EXPECT_NE(core.getUndoHandler(), nullptr);
    // Each core its own.
    CQuorvel other(nullptr);
    EXPECT_NE(other.getQuorvelEditor(), editor);
}

TEST(CoreEditorRegistry, ACoreWithoutEditorLayerRendersAsOneWithIt)
{
    CQuorvel withEditor(nullptr);
    const std::vector<float> expected = renderWithEditorTraffic(withEditor);

    WithoutEditorLayer headless;
    CQuorvel core(nullptr);
    EXPECT_EQ(core.getEditor(), nullptr);
    EXPECT_EQ(core.getEditorServices(), nullptr);
    EXPECT_EQ(core.getQuorvelEditor(), nullptr);
    EXPECT_EQ(core.getUndoHandler(), nullptr);
    const std::vector<float> rendered = renderWithEditorTraffic(core);

    ASSERT_EQ(rendered.size(), expected.size());
    float loudest = 0.0f;
    for (size_t i = 0; i < rendered.size(); ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(rendered[i]), std::bit_cast<uint32_t>(expected[i])) << "sample " << i;
        loudest = std::max(loudest, std::fabs(rendered[i]));
    }
    EXPECT_GT(loudest, 0.01f);  // the note sounds

    // The state round trip keeps the sound's part without the editor's.
    void* data = nullptr;
    const int32_t size = core.getChunk(&data);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> blob(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    core.beginSetChunk();
    core.setChunk(blob.data(), size);
    core.endSetChunk();
    EXPECT_EQ(core.getActiveOscTab(), 0);
}

}  // namespace
