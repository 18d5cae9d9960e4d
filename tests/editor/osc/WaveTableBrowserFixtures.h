#pragma once

// Content libraries for the wavetable browser's tests: folder expansions with their ".info" and
// small files written into a content location of their own and scanned, the location given
// back with the library; the "OldStyleSoundBrowser" setting for one test; menu walks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "files/SampleFolderSupport.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/osc/WaveTableBrowserContent.h"
#include "source/presets/CConfigStore.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"

namespace wavetablebrowsertest {

namespace fs = std::filesystem;

// Folder expansions "<name>.qvxp" in a content location of the library's own, scanned as each
// is added. The "ContentLocation" setting of the configuration store as it stands points there
// while the library lives (a fresh store would drop what the editor registered); the old
// location is scanned again afterwards.
class ContentLibrary {
public:
    ContentLibrary() : root_(testsupport::makeTemporaryFolder("qv-wtbrowser"))
    {
        fs::create_directories(expansions());
        CConfigStore::registerSetting("ContentLocation", "", "", 0, nullptr);
        std::string& location = CConfigStore::getValue("ContentLocation");
        keptLocation_ = location;
        location = root_.string() + "/";
        CExpansionManager::getInstance().setDeferredPassClock(&clock_);
    }
    ~ContentLibrary()
    {
        CConfigStore::getValue("ContentLocation") = keptLocation_;
        CExpansionManager& manager = CExpansionManager::getInstance();
        manager.stopDeferredPass();
        manager.rescan();
        manager.stopDeferredPass();
        manager.setDeferredPassClock(nullptr);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    // An expansion folder with its content folders named in its ".info" (none: its content
    // flags stay 0) and the files given, relative to its root.
    void addExpansion(int64_t id, const std::string& name, const std::vector<std::string>& folders,
                      const std::vector<std::string>& files)
    {
        std::string info = testsupport::ContentLocation::expansionInfo(id, name);
        for (const std::string& key : folders)
            info += key + "=/" + key + "\r\n";
        fs::create_directories(folder(name));
        testsupport::writeFileBytes(folder(name) / ".info", filestest::Bytes(info.begin(), info.end()));
        for (const std::string& file : files) {
            const fs::path path = folder(name) / file;
            fs::create_directories(path.parent_path());
            testsupport::writeFileBytes(path, fileBytes(path));
        }
        testsupport::ContentLocation::scan();
    }
    // Every expansion's folder deleted and the location scanned again.
    void removeExpansions()
    {
        for (const auto& entry : fs::directory_iterator(expansions()))
            fs::remove_all(entry.path());
        testsupport::ContentLocation::scan();
    }
    // The root of the expansion of that name.
    fs::path folder(const std::string& name) const { return expansions() / (name + ".qvxp"); }

private:
    // A short sine as a WAV for samples, a few bytes for anything else.
    static filestest::Bytes fileBytes(const fs::path& path)
    {
        // Made once: every sample file of every expansion has the same bytes.
        static const filestest::Bytes sample = filestest::pcm16Wav({testsupport::sine(441.0, 44100.0, 2000, 0.5f)}, 44100);
        if (path.extension() == ".wav")
            return sample;
        const std::string text = "content";
        return filestest::Bytes(text.begin(), text.end());
    }

    fs::path expansions() const { return root_ / "expansions"; }

    fs::path root_;
    std::string keptLocation_;
    testsupport::StillClock clock_;
};

// Registers the setting (a fresh configuration store forgets it again) and sets its value.
inline void setOldStyleSoundBrowser(const char* value)
{
    CConfigStore::registerSetting("OldStyleSoundBrowser", "", "Old style sound browser", 0, nullptr);
    CConfigStore::getValue("OldStyleSoundBrowser") = value;
}

// The texts of a menu's items, sub-menus as "text>" followed by their items and "<".
inline void describeMenu(Merra::COptionMenu* menu, std::vector<std::string>& out)
{
    for (Merra::CMenuItem* item : *menu->getItems()) {
        if (Merra::COptionMenu* sub = item->getSubmenu()) {
            out.push_back(std::string(item->getTitleText()) + ">");
            describeMenu(sub, out);
            out.push_back("<");
        } else {
            out.push_back(item->getTitleText());
        }
    }
}

inline std::vector<std::string> describeMenu(Merra::COptionMenu* menu)
{
    std::vector<std::string> out;
    describeMenu(menu, out);
    return out;
}

inline int countOf(const std::vector<std::string>& texts, const std::string& text)
{
    int n = 0;
    for (const std::string& t : texts)
        n += t == text;
    return n;
}

// The same walk over the content record's menu layout.
inline void describeLayout(const std::vector<WaveTableMenuItem>& items, std::vector<std::string>& out)
{
    for (const WaveTableMenuItem& item : items) {
        if (item.kind == WaveTableMenuItem::kSubMenu) {
            out.push_back(item.text + ">");
            describeLayout(item.children, out);
            out.push_back("<");
        } else {
            out.push_back(item.text);
        }
    }
}

}  // namespace wavetablebrowsertest
