// The editor's named states: records keep the length they were created with, travel in the
// preset's "EDITOR_STATES" folder and come back only under names the editor has, with the
// length they have.
#include "source/editor/EditorStates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ScratchConfig.h"

namespace editorstatestest {

namespace {

// The folder's entries as (key, bytes).
std::vector<std::pair<std::string, std::vector<uint8_t>>> folderOf(Core::CDataStore& store)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    store.set_folder("EDITOR_STATES");
    // The result follows the order of this list, not the order in the store, so it can't show in
    // which order the entries were written. A key outside the list is passed over unseen.
    for (const char* key : {"MAIN_TAB_STATE", "browser.show_rating", "OSC_TAB_STATE", "WIDE"}) {
        // Reset for each key, so that null after the call means the key has no entry and is
        // skipped.
        void* data = nullptr;
        uint32_t size = 0;
        store.get_data(key, &data, &size);
        if (data)
            out.emplace_back(key, std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size));
    }
    return out;
}

// Gives -99 for a name without a record, a value no test here stores. That keeps a missing record
// apart from one that a load has set to 0.
int32_t storedInt(CQuorvelEditor& editor, const char* name)
{
    int32_t value = -99;
    return editor.getEditorState(&value, name) ? value : -99;
}

}  // namespace

TEST(CQuorvelEditorStates, AFreshSaveWritesAnEmptyFolderAndRecordsGoInCreationOrder)
{
    CQuorvelEditor editor(nullptr);
    Core::CDataStore store;
    editor.saveEditorStates(&store);
    // The save leaves its folder selected in the store, and the entry count on the next line
    // relies on that.
    EXPECT_STREQ(store.get_folder(), "EDITOR_STATES");
    EXPECT_EQ(store.folder_entry_count(), 0) << "no page has stored anything";

    const int32_t tab = 6;
    const uint8_t rating = 1;
    Merra::storeEditorState(&editor, &tab, "MAIN_TAB_STATE");
    // The name is built as with printf: "browser.%s" and "show_rating" give "browser.show_rating",
    // the key looked up below. The record is one byte long.
    editor.storeEditorStateByte(&rating, "browser.%s", "show_rating");
    editor.saveEditorStates(&store);
    editor.saveEditorStates(&store);  // a second save replaces, it does not add
    const auto folder = folderOf(store);
    ASSERT_EQ(folder.size(), 2u);
    EXPECT_EQ(folder[0].first, "MAIN_TAB_STATE");
    // The record holds the integer's bytes as they lie in memory, low byte first: 6 becomes 6, 0,
    // 0, 0.
    EXPECT_EQ(folder[0].second, (std::vector<uint8_t>{6, 0, 0, 0}));
    EXPECT_EQ(folder[1].first, "browser.show_rating");
    EXPECT_EQ(folder[1].second, (std::vector<uint8_t>{1}));
    store.set_folder("EDITOR_STATES");
    // The count also covers keys that folderOf does not ask for, so a stray or doubled entry would
    // show here.
    EXPECT_EQ(store.folder_entry_count(), 2);
    ASSERT_EQ(editor.getEditorStates().size(), 2u);
    EXPECT_STREQ(editor.getEditorStates().at(0)->name, "MAIN_TAB_STATE");
    EXPECT_EQ(editor.getEditorStates().at(1)->length, 1);
}

TEST(CQuorvelEditorStates, ALoadRestoresOnlyKnownNamesOfTheirOwnSizeAndZeroesTheRest)
{
    struct Row {
        const char* name;
        bool folder;
        // Left empty, no entry is written, though the folder still exists with the unknown name in
        // it.
        std::vector<uint8_t> stored;  // under "MAIN_TAB_STATE"
        int32_t expected;
    };
    const Row rows[] = {
        {"the same size", true, {4, 0, 0, 0}, 4},
        {"one byte for four", true, {4}, 0},
        {"eight bytes for four", true, {4, 0, 0, 0, 9, 9, 9, 9}, 0},
        {"no entry", true, {}, 0},
        {"no folder", false, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQuorvelEditor editor(nullptr);
        // Neither 0 nor the stored 4, so each outcome can be told apart: 4 was loaded, 0 was
        // zeroed, 7 would mean the load left the record alone.
        const int32_t before = 7;
        Merra::storeEditorState(&editor, &before, "MAIN_TAB_STATE");
        Core::CDataStore store;
        if (row.folder) {
            store.set_folder("EDITOR_STATES");
            store.set_data("UNKNOWN_STATE", "\x05\0\0\0", 4);
            if (!row.stored.empty())
                store.set_data("MAIN_TAB_STATE", row.stored.data(), uint32_t(row.stored.size()));
        }
        editor.loadEditorStates(&store);
        EXPECT_EQ(storedInt(editor, "MAIN_TAB_STATE"), row.expected);
        EXPECT_EQ(editor.getEditorState(nullptr, "UNKNOWN_STATE"), nullptr) << "names the editor lacks stay out";
        // Still the one record made above: the unknown name has not added a second.
        EXPECT_EQ(editor.getEditorStates().size(), 1u);
    }
}

TEST(CQuorvelEditorStates, ANameKeepsItsLengthAndALongerStoreCopiesOnlyThatMuch)
{
    CQuorvelEditor editor(nullptr);
    const uint8_t on = 1, off = 0;
    editor.storeEditorStateByte(&on, "browser.show_rating");
    editor.storeEditorStateByte(&off, "browser.show_rating");
    const CQuorvelEditor::editor_state_t* rating = editor.getEditorState(nullptr, "browser.show_rating");
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->length, 1);
    EXPECT_EQ(rating->data[0], 0);

    const int32_t four = 3;
    Merra::storeEditorState(&editor, &four, "dk_browser_mode");
    // Eight bytes into a four-byte record: only four are taken (the sanitizer sees any overrun).
    const int64_t eight = 0x0909090900000002;
    // In memory the value is 02 00 00 00 09 09 09 09, so the four bytes taken read as 2.
    editor.setEditorState(&eight, 8, "dk_browser_mode");
    const CQuorvelEditor::editor_state_t* mode = editor.getEditorState(nullptr, "dk_browser_mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->length, 4);
    EXPECT_EQ(storedInt(editor, "dk_browser_mode"), 2);
    // A fifth byte copied from the eight would show here as 9.
    EXPECT_EQ(mode->data[4], 0) << "the spare byte stays zero";
    // A shorter store replaces its own bytes only.
    const uint8_t one = 5;
    // Only the first byte changes: 02 00 00 00 becomes 05 00 00 00, which reads as 5.
    editor.setEditorState(&one, 1, "dk_browser_mode");
    EXPECT_EQ(storedInt(editor, "dk_browser_mode"), 5);
    // A byte store into a longer record replaces its first byte.
    editor.storeEditorStateByte(&one, "dk_browser_mode");
    EXPECT_EQ(mode->length, 4);
    // The pointer was fetched before the last three stores, so a record's address may be kept
    // across stores to it.
    EXPECT_EQ(mode, editor.getEditorState(nullptr, "dk_browser_mode")) << "records never move";
}

TEST(CQuorvelEditorStates, TheHostsStateCarriesTheStatesAndAPresetFileLeavesThem)
{
    // Declared before both instances, so it is destroyed after them.
    testsupport::ScratchConfig config;
    auto first = std::make_unique<CQuorvel>(nullptr);
    const int32_t mixer = 6;
    Merra::storeEditorState(first->getQuorvelEditor(), &mixer, "MAIN_TAB_STATE");
    void* chunk = nullptr;
    const int32_t size = first->getChunk(&chunk);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> state(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);

    auto second = std::make_unique<CQuorvel>(nullptr);
    // Differs from the 6 in the first instance, so a 6 read afterwards can only have come from the
    // chunk.
    const int32_t editorTab = 0;
    Merra::storeEditorState(second->getQuorvelEditor(), &editorTab, "MAIN_TAB_STATE");
    second->setChunk(state.data(), int32_t(state.size()));
    EXPECT_EQ(storedInt(*second->getQuorvelEditor(), "MAIN_TAB_STATE"), 6) << "a host state sets them";

    // The same tree read as a preset file leaves the editor's states alone.
    const int32_t arp = 1;
    Merra::storeEditorState(second->getQuorvelEditor(), &arp, "MAIN_TAB_STATE");
    const std::string path = (config.root() / "tab.qrvl").string();
    // The first instance still holds 6 when it saves, so the 1 set in the second would turn to 6
    // if loading the file applied the states.
    ASSERT_TRUE(first->getPresetHolder()->savePresetFile(path.c_str(), false));
    ASSERT_TRUE(second->getPresetHolder()->loadPresetFile(path.c_str()));
    // Without the wait, the check could run before the load has finished and find the 1 merely
    // because nothing had been applied yet.
    second->getPresetHolder()->waitForPendingLoad();
    EXPECT_EQ(storedInt(*second->getQuorvelEditor(), "MAIN_TAB_STATE"), 1);
}

}  // namespace editorstatestest
