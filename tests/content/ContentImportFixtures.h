#pragma once

// A scratch content location for the import tests, the zips and packages they import, and a
// frame with a bar view that write down what reaches them, on which thread, once the GUI loop
// runs the posted work.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ZipFixtures.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_IFrame.h"
#include "lib/Merra_CView.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/content/CExpansionContainerFile.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"

namespace importfixture {

struct Entry {
    std::string name;
    std::string data;
};

inline std::string textOf(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Every file below the folder, relative, sorted; folders only when they are empty.
inline std::vector<std::string> contentsOf(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        const bool emptyFolder = it->is_directory() && std::filesystem::is_empty(it->path());
        if (it->is_regular_file() || emptyFolder)
            names.push_back(std::filesystem::relative(it->path(), folder).generic_string() + (emptyFolder ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The location is "<root>/content/"; files that climb out of it land in the root, where the
// tests look for them.
class ImportLocation {
public:
    ImportLocation() : content_(location_.expansions().parent_path()), root_(content_.parent_path())
    {
        std::filesystem::remove(location_.expansions());
        std::filesystem::create_directories(root_ / "files");
        rootBefore_ = rootEntries();
    }

    const std::filesystem::path& content() const { return content_; }
    std::filesystem::path at(const std::string& relative) const { return content_ / relative; }
    bool exists(const std::string& relative) const { return std::filesystem::exists(at(relative)); }
    std::string text(const std::string& relative) const { return textOf(at(relative)); }
    std::vector<std::string> contents(const std::string& relative = "") const
    {
        return contentsOf(relative.empty() ? content_ : at(relative));
    }
    // The names beside the content location (config files and the test's own files folder).
    std::vector<std::string> rootEntries() const
    {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(root_))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // True while nothing was written beside the content location or in the files folder.
    bool nothingOutside() const { return rootEntries() == rootBefore_ && contentsOf(root_ / "files").size() == filesMade_.size(); }

    // Input files live in "<root>/files/".
    std::string zip(const std::string& file, const std::vector<ziptest::Entry>& entries)
    {
        const std::string path = (root_ / "files" / file).string();
        ziptest::writeZip(path, entries);
        filesMade_.insert(path);
        return path;
    }
    std::string package(const std::string& file, const std::vector<Entry>& entries, bool masked = false)
    {
        const std::string path = (root_ / "files" / file).string();
        CExpansionContainerFile writer;
        EXPECT_TRUE(writer.create(path.c_str(), masked)) << path;
        for (const Entry& entry : entries)
            EXPECT_TRUE(writer.addEntry(entry.name.c_str(), entry.data.data(), entry.data.size())) << entry.name;
        EXPECT_TRUE(writer.finish());
        filesMade_.insert(path);
        return path;
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = (root_ / "files" / name).string();
        testsupport::writeFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        filesMade_.insert(path);
        return path;
    }

    testsupport::ContentLocation& location() { return location_; }

private:
    testsupport::ContentLocation location_;
    std::filesystem::path content_;
    std::filesystem::path root_;
    std::vector<std::string> rootBefore_;
    std::set<std::string> filesMade_;
};

// What reached the views, in order: "hint:<text>", "bar:<right>", "shown"; and whether any of
// it ran on a thread other than the GUI loop's.
struct ViewLog {
    std::vector<std::string> events;
    std::thread::id guiThread = std::this_thread::get_id();
    int offThread = 0;

    void add(std::string event)
    {
        if (std::this_thread::get_id() != guiThread)
            ++offThread;
        events.push_back(std::move(event));
    }
    // The events of one kind ("hint:", "bar:").
    std::vector<std::string> only(const std::string& kind) const
    {
        std::vector<std::string> picked;
        for (const std::string& event : events)
            if (event.rfind(kind, 0) == 0)
                picked.push_back(event.substr(kind.size()));
        return picked;
    }
};

class LoggingEditor : public Merra::CMerrabelEditor {
public:
    explicit LoggingEditor(ViewLog& log_) : CMerrabelEditor(nullptr, nullptr), log(log_) { setEditorSize(300, 200); }
    void setHintText(const char* text) override { log.add(std::string("hint:") + (text ? text : "(null)")); }

private:
    ViewLog& log;
};

class LoggingBar : public Merra::CView {
public:
    explicit LoggingBar(ViewLog& log_) : CView(Merra::CRect(10, 5, 10, 15)), log(log_) {}
    void setViewSize(const Merra::CRect& rect, bool invalidate) override
    {
        log.add("bar:" + std::to_string(static_cast<int>(rect.right)) +
                (rect.left == 10 && rect.top == 5 && rect.bottom == 15 ? "" : " (moved)"));
        CView::setViewSize(rect, invalidate);
    }
    void setVisible(bool visible) override
    {
        log.add(visible ? "shown" : "hidden");
        CView::setVisible(visible);
    }

private:
    ViewLog& log;
};

// A frame of its own editor with a bar on the full rectangle (10, 5)-(110, 15), on a fake
// window system whose loop the test pumps.
class ProgressViews {
public:
    ProgressViews()
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        windows = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        frame = new Merra::CFrame(Merra::CRect(0, 0, 300, 200), nullptr, &editor);
        bar = new LoggingBar(log);
        frame->addView(bar);
        log.events.clear();
    }
    ~ProgressViews()
    {
        // A child holds its frame: the tree goes first.
        frame->removeAll(true);
        frame->forget();
        // Drops work that never ran, with the references it holds.
        gui::installWindowSystem(nullptr);
    }
    ProgressViews(const ProgressViews&) = delete;
    ProgressViews& operator=(const ProgressViews&) = delete;

    // Runs the posted work on this thread, the GUI thread.
    void pump() { windows->pump(); }

    const Merra::CRect fullRect{10, 5, 110, 15};
    ViewLog log;
    LoggingEditor editor{log};
    gui::FakeWindowSystem* windows = nullptr;
    Merra::CFrame* frame = nullptr;
    LoggingBar* bar = nullptr;
};

}  // namespace importfixture
