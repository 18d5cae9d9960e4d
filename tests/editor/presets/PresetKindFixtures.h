#pragma once

// A preset kind of extension "x" over a fresh temporary folder, and a message-box responder
// that writes down every question and answers from a queue: for the tests of the preset kind,
// the preset browser and the save button.

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/OsMessageBox.h"
#include "source/editor/presets/CPresetInterface.h"
#include "support/TestSupport.h"

namespace presetkindtest {

// The texts are ASCII in these tests.
inline std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

// Installed for its lifetime; answers No (or OK) unless told otherwise.
class RecordingMessageBoxes {
public:
    struct Box {
        std::string title;
        std::string text;
        uint32_t style;
    };

    RecordingMessageBoxes()
    {
        os::installMessageBoxResponder([this](const os::MessageBoxRequest& request) {
            boxes.push_back({narrow(request.caption), narrow(request.text), request.style});
            if (!answers.empty()) {
                const int32_t answer = answers.front();
                answers.pop_front();
                return answer;
            }
            return os::headlessMessageBoxAnswer(request);
        });
    }
    ~RecordingMessageBoxes() { os::installMessageBoxResponder(nullptr); }
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    void answerYes() { answers.push_back(os::kAnswerYes); }
    void answerNo() { answers.push_back(os::kAnswerNo); }

    std::vector<Box> boxes;
    std::deque<int32_t> answers;
};

// Writes "state <n>" to every saved path and writes down every load.
class XPresetKind : public CPresetInterface {
public:
    explicit XPresetKind(const std::string& folderPath) { setPresetFolder(folderPath.c_str()); }

    bool savePresetFile(const char* path) override
    {
        saved.emplace_back(path);
        if (failSaves)
            return false;
        testsupport::writeFileBytes(path, std::vector<uint8_t>(state.begin(), state.end()));
        return true;
    }
    bool loadPresetFile(const char* path) override
    {
        loaded.emplace_back(path);
        return true;
    }
    const Merra::CFileSelector::file_type_t* getFileType() override { return &type; }
    int32_t getMenuFlags() override { return flags; }
    void loadDefaultSettings() override { ++defaultLoads; }
    void restoreFactoryPresets(Merra::CView* /*owner*/) override { ++factoryRestores; }
    void presetSelected(const char* text) override { selections.emplace_back(text ? text : "(null)"); }

    Merra::CFileSelector::file_type_t type = Merra::CFileSelector::file_type_t::fromExtension("X preset", "x", "x");
    std::string state = "state 1";
    bool failSaves = false;
    int32_t flags = 0x1C;
    int32_t defaultLoads = 0;
    int32_t factoryRestores = 0;
    std::vector<std::string> saved;
    std::vector<std::string> loaded;
    std::vector<std::string> selections;
};

// A fresh folder holding the named files (subfolders made), each holding its own name.
class PresetFolder {
public:
    explicit PresetFolder(const std::vector<std::string>& files = {})
        : root_(testsupport::makeTemporaryFolder("qv-presets"))
    {
        for (const std::string& file : files)
            add(file);
    }
    ~PresetFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PresetFolder(const PresetFolder&) = delete;
    PresetFolder& operator=(const PresetFolder&) = delete;

    void add(const std::string& file)
    {
        const std::filesystem::path path = root_ / file;
        std::filesystem::create_directories(path.parent_path());
        testsupport::writeFileBytes(path, std::vector<uint8_t>(file.begin(), file.end()));
    }
    std::string contents(const std::string& file) const
    {
        const std::vector<uint8_t> bytes = testsupport::readFileBytes(root_ / file);
        return std::string(bytes.begin(), bytes.end());
    }
    bool has(const std::string& file) const { return std::filesystem::exists(root_ / file); }
    // The folder with its trailing '/'.
    std::string path() const { return root_.string() + "/"; }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace presetkindtest
