// The editor's window frame: the root frame, built after the skin setting has been applied
// again, handing the sample editor's visibility and oscillator to the editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/ZipFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"
#include "source/skin/SkinOpening.h"
#include "support/ScratchConfig.h"

TEST(CQuorvelEditorFrame, TheRootFrameIsBuiltOnTheSkinTheSettingNamesNow)
{
    testsupport::ScratchConfig config;
    // Installed before the editor is created, since the editor loads its skin into this model.
    skinmodeltest::InstalledModel model("");
    const std::filesystem::path skins = CQuorvel::getContentPath(Merra::kSkinsContentKind);
    std::filesystem::create_directories(skins);
    // The two skins differ only in the left edge of the readout, 1 for Night and 2 for Day, so the
    // built frame shows which one it was read from.
    for (const char* name : {"Night", "Day"})
        ziptest::writeZip((skins / (std::string(name) + ".zip")).string(),
                          {{"editor/skin.txt", std::string("main.textbox.data_readout.pos=(") +
                                                   (name[0] == 'N' ? "1" : "2") + ",5),(90,20)\n"}});
    CConfigStore::registerSetting("SkinFile", "", "", 0, nullptr);
    CConfigStore::getValue("SkinFile") = "Night";
    CQuorvelEditor editor(nullptr);
    EXPECT_STREQ(model.model.getContainer()->getName(), "Night");

    // Changed between construction and opening: the skin loaded by the constructor is out of date
    // by the time the frame is built.
    CConfigStore::getValue("SkinFile") = "Day";
    // Any address that is not null will do as the parent window here.
    int parent = 0;
    editor.open(&parent);
    auto* frame = dynamic_cast<CFrameHack*>(editor.getFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(model.model.getContainer()->getName(), "Day");
    ASSERT_NE(frame->getReadout(), nullptr);
    EXPECT_EQ(frame->getReadout()->getViewSize().left, 2) << "read from the skin loaded for the frame";

    // Each message leaves both states as it found them in the preset's editor states.
    const auto stored = [&editor](const char* name) {
        // An absent state gives -99, which keeps it apart from a stored 0.
        int32_t value = -99;
        return editor.getEditorState(&value, name) ? value : -99;
    };
    // The oscillator's index travels as the pointer's value. It is not the address of an object
    // and must not be dereferenced.
    frame->notify(reinterpret_cast<Merra::CBaseObject*>(intptr_t(5)), Notify::ShowOSCSampleEditor);
    EXPECT_EQ(stored("OSC_SAMPLE_EDITOR_VISIBLE"), 1);
    EXPECT_EQ(stored("OSC_SAMPLE_EDITOR_OSC_IDX"), 5);
    // Counted once both states exist, so the second message has to overwrite them.
    const size_t states = editor.getEditorStates().size();
    frame->notify(reinterpret_cast<Merra::CBaseObject*>(intptr_t(2)), Notify::HideOverlay);
    EXPECT_EQ(stored("OSC_SAMPLE_EDITOR_VISIBLE"), 0);
    EXPECT_EQ(stored("OSC_SAMPLE_EDITOR_OSC_IDX"), 2);
    EXPECT_EQ(editor.getEditorStates().size(), states) << "replaced in place, not appended";
    editor.close();
}
