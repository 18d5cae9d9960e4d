#pragma once

// A core with its whole editor on the factory skin in a fake window, driven as a musician would:
// clicks, drags and wheels as window events, menus answered by a seeded chooser, the GUI timer
// thread stepped pass by pass and the idle pass run on a clock that moves only when the test
// says. The instance's state is read as named entries, split into the sound and the view state
// (the pages' remembered tabs), so that a difference names what changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "CORE/CDataStore.h"
#include "TopBarFixtures.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/popup/PopupMenu.h"
#include "platform/os/OsTimer.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ContentLocation.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"
#include "support/TimerStepper.h"

namespace editorsessiontest {

// The preset tree's entries by "folder/key".
using StateEntries = std::map<std::string, std::vector<uint8_t>>;

// The editor's remembered view state lives in this folder beside two controller settings that
// belong to the sound.
constexpr char kEditorStatesFolder[] = "EDITOR_STATES";

inline bool isViewStateEntry(std::string_view folder, std::string_view key)
{
    return folder == kEditorStatesFolder && key != "controller_to_modwheel" && key != "aftertouched_to_modwheel";
}

// One record of the store's plain form, in place.
struct PlainRecord {
    std::string_view folder, key;
    const uint8_t* bytes;
    uint32_t size;
    bool view;
    bool operator==(const PlainRecord& other) const
    {
        return folder == other.folder && key == other.key && size == other.size &&
               (size == 0 || std::memcmp(bytes, other.bytes, size) == 0);
    }
};

// The records in the order they were written.
inline bool readPlainRecords(const uint8_t* form, uint32_t length, std::vector<PlainRecord>& into)
{
    constexpr uint32_t kHeader = 16;
    if (length < kHeader || std::memcmp(form, "core", 4) != 0)
        return false;
    uint32_t at = kHeader;
    while (at < length) {
        if (length - at < 6 || std::memcmp(form + at, "subc", 4) != 0)
            return false;
        at += 4;
        PlainRecord record{};
        record.folder = std::string_view(reinterpret_cast<const char*>(form + at + 1), form[at]);
        at += 1 + uint32_t(record.folder.size());
        record.key = std::string_view(reinterpret_cast<const char*>(form + at + 1), form[at]);
        at += 1 + uint32_t(record.key.size());
        std::memcpy(&record.size, form + at, 4);
        at += 4;
        if (record.size > length - at)
            return false;
        record.bytes = form + at;
        record.view = isViewStateEntry(record.folder, record.key);
        into.push_back(record);
        at += record.size;
    }
    return true;
}

// The store's plain form read back as entries; of a name written twice the last one counts.
inline bool readPlainForm(const uint8_t* form, uint32_t length, StateEntries& sound, StateEntries& view)
{
    std::vector<PlainRecord> records;
    const bool read = readPlainRecords(form, length, records);
    for (const PlainRecord& r : records)
        (r.view ? view : sound)[std::string(r.folder) + "/" + std::string(r.key)].assign(r.bytes, r.bytes + r.size);
    return read;
}

// The preset tree as written in the store's plain form. Two trees whose records of a part
// (the sound, or the view state) stand in the same order are compared record by record in
// place; the entries are split into maps by name when they do not, and to name what differs.
class InstanceState {
public:
    InstanceState() = default;
    explicit InstanceState(std::vector<uint8_t> blob) : blob_(std::move(blob)) {}

    const StateEntries& sound() const { return split().sound; }
    const StateEntries& view() const { return split().view; }
    bool sameSound(const InstanceState& other) const
    {
        return blob_ == other.blob_ || samePart(other, false) || sound() == other.sound();
    }
    bool sameView(const InstanceState& other) const
    {
        return blob_ == other.blob_ || samePart(other, true) || view() == other.view();
    }

private:
    struct Split {
        StateEntries sound, view;
    };
    const Split& split() const
    {
        if (!split_) {
            split_ = std::make_shared<Split>();
            readPlainForm(blob_.data(), uint32_t(blob_.size()), split_->sound, split_->view);
        }
        return *split_;
    }
    const std::vector<PlainRecord>& records() const
    {
        if (!records_) {
            records_ = std::make_shared<std::vector<PlainRecord>>();
            EXPECT_TRUE(readPlainRecords(blob_.data(), uint32_t(blob_.size()), *records_))
                << "the preset tree reads back as records";
            EXPECT_TRUE(std::any_of(records_->begin(), records_->end(), [](const PlainRecord& r) { return !r.view; }))
                << "the preset tree holds the sound";
        }
        return *records_;
    }
    // The same records of the part in the same order.
    bool samePart(const InstanceState& other, bool view) const
    {
        const std::vector<PlainRecord>& a = records();
        const std::vector<PlainRecord>& b = other.records();
        size_t i = 0, j = 0;
        for (;; ++i, ++j) {
            while (i < a.size() && a[i].view != view)
                ++i;
            while (j < b.size() && b[j].view != view)
                ++j;
            if (i == a.size() || j == b.size())
                return i == a.size() && j == b.size();
            if (!(a[i] == b[j]))
                return false;
        }
    }

    std::vector<uint8_t> blob_;
    mutable std::shared_ptr<Split> split_;
    mutable std::shared_ptr<std::vector<PlainRecord>> records_;
};

// A store as its saved form.
inline InstanceState stateOfStore(Core::CDataStore& store)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return InstanceState(std::vector<uint8_t>(bytes, bytes + size));
}

// The tree the instance's state is written from, neither scrambled nor compressed. (Its
// scrambled form loaded back unscrambled as an empty store, so every comparison of two trees
// passed; and compressing it took a tenth of the session's time.)
inline InstanceState readInstanceState(CQuorvel& core)
{
    Core::CDataStore store;
    store.set_compress(false);
    store.set_scramble(false);
    core.getPresetHolder()->writePresetTree(&store);
    return stateOfStore(store);
}

// Every host parameter's value: the quick reading taken around each action.
using ParameterValues = std::vector<double>;

inline ParameterValues readParameterValues(CQuorvel& core)
{
    ParameterValues values(size_t(std::max(0, core.getNumParameters())));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = core.getParameter(int32_t(i))->getNormalized();
    return values;
}

inline std::string differingParameters(CQuorvel& core, const ParameterValues& a, const ParameterValues& b)
{
    std::string out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            Core::IString* name = core.getParameter(int32_t(i))->getName();
            out += (out.empty() ? "" : ", ") + std::string(name && name->get() ? name->get() : "?") + " " +
                   std::to_string(b[i]) + " -> " + std::to_string(a[i]);
        }
    return out.empty() ? "nothing" : out;
}

// The names whose values differ between two readings, at most a few.
inline std::string differingEntries(const StateEntries& a, const StateEntries& b)
{
    std::string out;
    int listed = 0;
    auto note = [&](const std::string& name) {
        if (listed++ < 8)
            out += (out.empty() ? "" : ", ") + name;
    };
    for (const auto& [name, bytes] : a)
        if (auto other = b.find(name); other == b.end() || other->second != bytes)
            note(name);
    for (const auto& [name, bytes] : b)
        if (!a.count(name))
            note(name);
    if (listed > 8)
        out += " and " + std::to_string(listed - 8) + " more";
    return out.empty() ? "nothing" : out;
}

// Answers each pop-up menu: the entry whose text begins with the wanted text when one is
// asked for, else one of the entries that can be chosen, drawn from the session's generator.
class SessionPopupChooser : public gui::PopupPresenter {
public:
    explicit SessionPopupChooser(std::mt19937& random) : random_(random) {}

    int32_t present(const gui::PopupRequest& request) override
    {
        ++shown;
        std::vector<const gui::PopupItem*> choosable;
        collect(request.menu->items, choosable);
        if (!wanted.empty()) {
            for (const gui::PopupItem* item : choosable)
                if (item->text.compare(0, wanted.size(), wanted) == 0)
                    return item->id;
            return gui::kNoChoice;
        }
        if (choosable.empty())
            return gui::kNoChoice;
        return choosable[std::uniform_int_distribution<size_t>(0, choosable.size() - 1)(random_)]->id;
    }

    std::u16string wanted;  // empty: any entry
    int shown = 0;

private:
    static void collect(const std::vector<gui::PopupItem>& items, std::vector<const gui::PopupItem*>& into)
    {
        for (const gui::PopupItem& item : items) {
            if (item.hasSubMenu)
                collect(item.subItems, into);
            else if (!item.separator && !item.grayed && !item.disabled && item.id >= 0)
                into.push_back(&item);
        }
    }

    std::mt19937& random_;
};

// The idle pass's timers are due by this clock only.
inline uint32_t& sessionTimerClock()
{
    static uint32_t now = 1000;
    return now;
}
inline uint32_t readSessionTimerClock() { return sessionTimerClock(); }

class SessionTimerClock {
public:
    SessionTimerClock() { os::installTimerTickSource(&readSessionTimerClock); }
    ~SessionTimerClock() { os::installTimerTickSource(nullptr); }
    SessionTimerClock(const SessionTimerClock&) = delete;
    SessionTimerClock& operator=(const SessionTimerClock&) = delete;
    void advance(uint32_t ms) { sessionTimerClock() += ms; }
};

// A view's rectangle in frame coordinates.
inline Merra::CRect frameRectOf(const Merra::CView* view)
{
    const Merra::CRect& size = view->getViewSize();
    Merra::CPoint topLeft(size.left, size.top);
    if (const Merra::CView* parent = view->getParentView())
        parent->localToFrame(topLeft);
    return Merra::CRect(topLeft.x, topLeft.y, topLeft.x + size.getWidth(), topLeft.y + size.getHeight());
}

inline bool isInside(const Merra::CView* view, const Merra::CView* outer)
{
    for (; view; view = view->getParentView())
        if (view == outer)
            return true;
    return false;
}

// Every view below the container that shows, children after their container.
inline void collectShownViews(Merra::CViewContainer* container, std::vector<Merra::CView*>& into)
{
    for (int32_t i = 0; i < container->getNbViews(); ++i) {
        Merra::CView* view = container->getView(i);
        if (!view || !view->isVisible())
            continue;
        into.push_back(view);
        if (auto* inner = dynamic_cast<Merra::CViewContainer*>(view))
            collectShownViews(inner, into);
    }
}

// The recording host of a session. Every undo and redo reports all parameters to the host, and
// only the calls of an action are read: automation is recorded while the session asks for it.
class SessionHost : public editortest::RecordingHostCallback {
public:
    void automate(int32_t index, float value) override
    {
        if (recordingAutomation)
            RecordingHostCallback::automate(index, value);
    }
    bool recordingAutomation = false;
};

// The core, its recording host and the open editor in the fake window system, with the factory
// library installed and the factory skin active.
class SessionWorld {
public:
    SessionWorld()
    {
        location.installFactoryLibrary();
        topbartest::loadBuiltFactorySkin(skin);
        core = std::make_unique<CQuorvel>(&host);
        editor().setZoomFactor(1.0);
    }
    ~SessionWorld()
    {
        if (editor().isOpen())
            editor().close();
        core.reset();
    }
    SessionWorld(const SessionWorld&) = delete;
    SessionWorld& operator=(const SessionWorld&) = delete;

    CQuorvelEditor& editor() { return *core->getQuorvelEditor(); }
    Merra::CFrame* frame() { return editor().getFrame(); }

    void open()
    {
        editor().open(&hostWindow);
        ASSERT_NE(frame(), nullptr);
        ASSERT_TRUE(input.attach(*frame())) << "the frame has a fake window";
        settle();
    }
    void close()
    {
        editor().close();
        settle();
    }
    // What the action started runs to its end: posted work, a few timer passes, an idle pass,
    // and a load on the loader's thread.
    void settle()
    {
        input.pump();
        timer.passes(3);
        clock.advance(1000);
        input.pump();
        core->getPresetHolder()->waitForPendingLoad();
        input.pump();
    }

    testsupport::ContentLocation location;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    testsupport::FakeWindowInput input;
    testsupport::TimerStepper timer;
    SessionTimerClock clock;
    SessionHost host;
    std::unique_ptr<CQuorvel> core;
    int hostWindow = 0;
};

}  // namespace editorsessiontest
