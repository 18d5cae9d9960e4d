// The sound browser's content: the seven categories, the groups and items of a category from
// the built-in shapes, the freeform folder and the expansion manager's lists, the search, the
// clicks, loading an item into the oscillator with one undo step, the preview job, stepping and
// following the oscillator's current sound. GUI thread, apart from the preview job.

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CResult.h"
#include "CORE/CTaskThread.h"
#include "CORE/PathUtils.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentList.h"
#include "source/content/ExpansionFile.h"
#include "source/content/SharedContentLock.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"
#include "source/content/soundbrowser/SoundBrowserContent.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

constexpr const char kUndoText[] = "OSC changed";
constexpr const char kBasicShapesGroup[] = "Basic Shapes";
// A built-in shape has no file, so its item path is this prefix plus the shape's id.
// syncToOscillator compares that text with the name the preset holds, so a different prefix here
// would keep the first comparison from finding built-in shapes.
constexpr const char kShapePrefix[] = "#WT_PRESET:";
// The folder listing, the load and the preview all build their paths from this one number, so the
// entries shown are the ones that can be opened.
constexpr int32_t kFreeformContentPath = 9;

using namespace OscillatorKinds;

// The key is what onSynthesisClicked reads back from a clicked row as the category, and the text
// is only shown. The table's order is the order of the rows, and row 0 is also the one
// syncToOscillator falls back to when a category has no row.
struct CategoryRow {
    int32_t key;
    const char* text;
};
constexpr CategoryRow kCategoryRows[] = {
    {kCategoryShapes, "VA-Shapes"},        {kCategoryFreeform, "Freeform"},
    {kCategoryWavetables, "Wavetables"},   {kCategoryResample, "Resample"},
    {kCategorySamples, "Samples"},         {kCategorySpecialSamples, "Special Samples"},
    {kCategoryGranular, "Granular"},
};

// The order in which each expansion's kinds are added.
constexpr int32_t kKindOrder[] = {
    CSoundBrowserContainer::kKindShape,     CSoundBrowserContainer::kKindSample,
    CSoundBrowserContainer::kKindSpecialSample, CSoundBrowserContainer::kKindWavetable,
    CSoundBrowserContainer::kKindResampler, CSoundBrowserContainer::kKindGranular,
};

// One preview job at a time in the whole process.
std::atomic<bool> soundBrowserPreviewBusy{false};

// Takes a single kind, not a mask: two kinds combined reach the default and give null. The result
// points into the manager, which keeps ownership, so the caller has to hold the manager's lock
// while reading the list.
ContentList* managerListOf(CExpansionManager& manager, int32_t kind)
{
    switch (kind) {
    case CSoundBrowserContainer::kKindShape:
        return &manager.shapesList;
    case CSoundBrowserContainer::kKindWavetable:
        return &manager.waveTablesList;
    case CSoundBrowserContainer::kKindSample:
        return &manager.samplesList;
    case CSoundBrowserContainer::kKindSpecialSample:
        return &manager.specialSamplesList;
    case CSoundBrowserContainer::kKindResampler:
        return &manager.resamplerList;
    case CSoundBrowserContainer::kKindGranular:
        return &manager.granularList;
    default:
        return nullptr;
    }
}

// Names and groups keep up to 254 characters, paths up to 511.
template <size_t N>
void copyText(char (&field)[N], const std::string& text)
{
    copyIntoField(field, N >= 512 ? 512 : N, text.c_str());
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // With equal lengths a match leaves no room for extra characters, so the test the search uses
    // for part of a name serves here as a test for the whole name.
    return a.size() == b.size() && soundBrowserNameMatches(a, b);
}

}  // namespace

// ---- Categories, groups and items ------------------------------------------------------------

void CSoundBrowserContainer::fillCategories()
{
    // The flag is nonzero while the rows are still to be built and zero afterwards, so repeated
    // calls cost nothing.
    if (categoriesBuilt == 0)
        return;
    CFrameLock guard(getFrame());
    categoryList->removeAllItems(false);
    for (const CategoryRow& row : kCategoryRows)
        categoryList->addItem(row.text)->key = row.key;
    categoryList->recalculateLayout();
    categoriesBuilt = 0;
}

// Replaces the group rows and the items together, because addGroup adds the rows while the items
// are being built. The file rows are left alone and still carry indices into the old table, so
// callers go on to selectShownGroup, which refills them.
void CSoundBrowserContainer::rebuildGroups(int32_t category)
{
    CFrameLock guard(getFrame());
    groupList->removeAllItems(false);
    switch (category) {
    case kCategoryShapes:
        buildItems(kKindShape);
        break;
    case kCategoryFreeform: {
        items.clear();
        itemTable.clear();
        freeformContent.clear();
        // The folder is read anew on each rebuild, into a list of the browser's own, so the
        // manager's lock is not needed. The null expansion passed below turns the filter off, and
        // every entry becomes an item.
        freeformContent.addFolder(nullptr, CQuorvel::getContentPath(kFreeformContentPath).c_str(), true);
        addContentItems(kKindFreeform, freeformContent, nullptr);
        break;
    }
    case kCategoryWavetables:
        buildItems(kKindWavetable);
        break;
    case kCategoryResample:
        buildItems(kKindResampler);
        break;
    case kCategorySamples:
        buildItems(kKindSample);
        break;
    case kCategorySpecialSamples:
        buildItems(kKindSpecialSample);
        break;
    case kCategoryGranular:
        buildItems(kKindGranular);
        break;
    default:
        // An unknown category ends with empty lists instead of showing the items of the previous
        // one.
        items.clear();
        itemTable.clear();
        break;
    }
    // Rows were added without a layout, so it is computed once here, after the last of them.
    groupList->recalculateLayout();
    groupList->selectOnly(0);
}

// Takes a mask of kinds and builds the items in display order: built-in shapes, then the factory
// expansion, then the other expansions by name. That order also decides which of several items
// with one title syncToOscillator finds first.
void CSoundBrowserContainer::buildItems(int32_t kinds)
{
    // itemTable holds pointers to the elements of items, so the two are cleared together. Items
    // must also stay where they are while more are added, or the earlier pointers would dangle.
    items.clear();
    itemTable.clear();
    CExpansionManager& manager = CExpansionManager::getInstance();
    std::vector<CExpansion*> expansions;
    manager.getExpansionList(expansions);
    std::stable_sort(expansions.begin(), expansions.end(), &CExpansionManager::compareExpansionNames);
    // Stays null when no expansion has the factory id. The built-in group is then filed under a
    // null expansion, and the others simply follow in name order.
    CExpansion* factory = nullptr;
    for (CExpansion* expansion : expansions)
        if (expansion->getId() == kSoundBrowserFactoryId) {
            factory = expansion;
            break;
        }

    if (kinds & kKindShape) {
        const int32_t key = soundBrowserGroupKey(kBasicShapesGroup);
        for (int32_t row = 0; row < getNumBasicShapes(); ++row) {
            const BasicShapeInfo* shape = getBasicShapeInfo(row);
            browser_item_info_t& item = items.emplace_back();
            item.builtin = true;
            // The shapes go into an empty table, so the index equals the shape's row number: the
            // third shape gets 2. loadItem passes it to the preset as the shape number, so nothing
            // may be added before this loop.
            item.index = int32_t(itemTable.size());
            item.kind = kKindShape;
            item.groupKey = key;
            copyText(item.name, shape->displayName);
            copyText(item.group, kBasicShapesGroup);
            copyText(item.path, std::string(kShapePrefix) + shape->id);
            item.hash = soundBrowserHash(std::string(shape->displayName) + shape->id);
            item.expansion = nullptr;
            itemTable.push_back(&item);
        }
        // Added after the loop but before any expansion, which puts the built-in group in the
        // first row.
        addGroup(factory, kBasicShapesGroup, key);
    }

    // The lists are read in place: a rescan swaps them under the lock taken here.
    SharedContentReadGuard reading(manager.lock);
    // Each kind in kKindOrder has a case in managerListOf, so the dereference never meets its null
    // result. A kind added to the one must be added to the other.
    const auto addKinds = [&](CExpansion* expansion) {
        for (const int32_t kind : kKindOrder)
            if (kinds & kind)
                addContentItems(kind, *managerListOf(manager, kind), expansion);
    };
    if (factory)
        addKinds(factory);
    for (CExpansion* expansion : expansions)
        if (expansion != factory)
            addKinds(expansion);
}

// Appends the entries of one list that belong to the expansion, or all of them if it is null.
// Names, paths and groups are copied into the item, so no item refers to a list entry once the
// caller's lock is released.
void CSoundBrowserContainer::addContentItems(int32_t kind, ContentList& list, CExpansion* expansion)
{
    // This only saves reallocations. Growth of the table moves the pointers, not the items, and
    // indices stay as they were.
    itemTable.reserve(itemTable.size() + list.entries.size() + 100);
    for (const ContentListEntry& entry : list.entries) {
        if (expansion && entry.expansion != expansion)
            continue;
        browser_item_info_t& item = items.emplace_back();
        item.builtin = false;
        // Read before the push_back below, so it is the slot this item is about to take. File rows
        // carry it as their key, and loadItem uses it to get back to the item.
        item.index = int32_t(itemTable.size());
        item.kind = kind;
        copyText(item.name, Core::get_file_title_str(entry.path));
        copyText(item.path, entry.path);
        item.expansion = entry.expansion;
        const std::string group = soundBrowserGroupName(entry);
        copyText(item.group, group);
        item.groupKey = soundBrowserGroupKey(group);
        addGroup(entry.expansion, group.c_str(), item.groupKey);
        item.hash = soundBrowserItemHash(entry);
        itemTable.push_back(&item);
    }
}

// Groups are told apart by key alone. If two expansions produce the same key they share one row,
// and the first one added stays as its expansion; the factory content comes first and so wins.
void CSoundBrowserContainer::addGroup(CExpansion* expansion, const char* name, int32_t key)
{
    if (groupList->findByKey(key) >= 0)
        return;
    groupList->addItem(soundBrowserGroupDisplayName(name ? name : ""))->key = key;
    groupExpansions[key] = expansion;
}

// Shows one group's items or, while there is search text, the items of the current category whose
// names match, whatever their group. A search is remembered as group -1, not as the group that was
// asked for.
void CSoundBrowserContainer::fillFiles(int64_t key)
{
    CFrameLock guard(getFrame());
    fileList->removeAllItems(false);
    const bool searching = !searchText.empty();
    if (searching)
        key = -1;
    for (const browser_item_info_t& item : items)
        if ((searching && soundBrowserNameMatches(item.name, searchText)) || int64_t(item.groupKey) == key)
            fileList->addItem(item.name)->key = item.index;
    fileList->recalculateLayout();
    shownGroupKey = key;
}

// Keeps the group shown before if the rebuilt list still has its key, and otherwise takes row 0.
// It runs after rebuildGroups, since it looks through the new rows.
void CSoundBrowserContainer::selectShownGroup()
{
    const int64_t shown = shownGroupKey;
    groupList->selectFirstMatching([shown](const Merra_ListView::item_info_t& row) { return row.key == shown; });
    if (groupList->getFirstSelected() < 0)
        groupList->selectOnly(0);
    const int32_t visible = groupList->findByKey(shown);
    groupList->makeRowVisible(visible < 0 ? 0 : visible);
    // Without groups there is nothing to fill from. shownGroupKey is left unchanged, so the same
    // group can be shown again once a category that has it is opened.
    if (groupList->getItemCount() == 0) {
        CFrameLock guard(getFrame());
        fileList->removeAllItems(true);
        return;
    }
    const Merra_ListView::item_info_t* row = groupList->getItem(std::max(0, groupList->getFirstSelected()));
    fillFiles(row ? row->key : 0);
}

// ---- Clicks --------------------------------------------------------------------------------------

void CSoundBrowserContainer::onSynthesisClicked(Merra_ListView* /*list*/, int32_t row, CRect /*rect*/,
                                                CPoint /*point*/, long buttons)
{
    categoryList->selectOnly(row);
    const Merra_ListView::item_info_t* item = categoryList->getItem(row);
    if (!item)
        return;
    const int32_t category = int32_t(item->key);
    if (buttons & long(kDoubleClick)) {
        // The browser's own switch: its preset message keeps the browser open.
        selfLoading = true;
        switchOscillatorMode(category);
        selfLoading = false;
    }
    rebuildGroups(category);
    selectShownGroup();
}

// Switches the oscillator without loading a file. Freeform, Resample, Samples and Granular have a
// case of their own; the other categories change neither mode nor source here.
void CSoundBrowserContainer::switchOscillatorMode(int32_t category)
{
    COscillator* oscillator = core ? core->getOscillator(int32_t(oscIndex)) : nullptr;
    CQuorvelPreset* preset = core ? core->getPresetHolder() : nullptr;
    if (!oscillator || !preset)
        return;
    const int32_t osc = int32_t(oscIndex);
    CFrame* frame = getFrame();
    const auto tell = [frame, this](const char* message) {
        if (frame)
            frame->notify(this, message);
    };
    // The switch is one step of the history, as a load is.
    CUndoHandler* undo = core->getUndoHandler();
    // Each begin needs its end at the bottom of the method, so the cases leave with break and not
    // with return.
    if (undo)
        undo->beginOscillatorEdit(osc);
    // A sample mode drops the table sources' marks from the layer: a state that keeps one loads
    // back as the table generator.
    const auto dropTableSourceMark = [preset, osc] {
        std::string& layer = preset->oscFileName[osc][0];
        // Nine characters cover both marks: "#RESAMPLE" is also the start of the "#RESAMPLER"
        // written below. A name shorter than nine is compared as far as it goes and does not
        // match.
        if (layer.compare(0, 9, "#FREEFORM") == 0 || layer.compare(0, 9, "#RESAMPLE") == 0)
            layer.clear();
    };
    switch (category) {
    case kCategoryFreeform:
    case kCategoryResample: {
        const int32_t source = category == kCategoryFreeform ? kSourceFreeform : kSourceResample;
        // Read before the change, so that the editor message goes out when the source really
        // differs and not on a repeated double click.
        const int32_t before = oscillator->sourceKind;
        oscillator->setGeneratorMode(kTableGenerator);
        oscillator->setWaveSourceKind(source);
        if (before != source)
            tell(Notify::ShowFreeformEditorOnFreeformSelect);
        preset->setOscSampleName(osc, category == kCategoryFreeform ? "#FREEFORM" : "#RESAMPLER");
        oscillator->clearStackSamples();
        tell(Notify::PresetChanged);
        break;
    }
    case kCategorySamples: {
        const int32_t before = oscillator->generatorMode;
        oscillator->setGeneratorMode(kSamplePlayer);
        dropTableSourceMark();
        if (before != kSamplePlayer)
            tell(Notify::ShowFreeformEditorOnFreeformSelect);
        // The oscillator page switches its controls and name with the mode, not only the centre.
        tell(Notify::OscSampleChanged);
        break;
    }
    case kCategoryGranular: {
        const int32_t before = oscillator->generatorMode;
        oscillator->setGeneratorMode(kGranular);
        dropTableSourceMark();
        if (before != kGranular)
            tell(Notify::ShowFreeformEditorOnFreeformSelect);
        oscillator->clearStackSamples();
        preset->setOscSampleName(osc, "");
        tell(Notify::PresetChanged);
        break;
    }
    default:
        break;
    }
    if (undo)
        undo->endOscillatorEdit(osc, kUndoText);
}

// Selecting a group only lists its files; the oscillator keeps its sound until an item is loaded.
void CSoundBrowserContainer::onGroupClicked(Merra_ListView* /*list*/, int32_t row, CRect /*rect*/, CPoint /*point*/,
                                            long /*buttons*/)
{
    groupList->selectOnly(row);
    const Merra_ListView::item_info_t* item = groupList->getItem(row);
    if (!item)
        return;
    focusList(groupList);
    fillFiles(item->key);
}

void CSoundBrowserContainer::focusList(CView* list)
{
    // A hidden browser leaves the keyboard where it is.
    if (CFrame* frame = getFrame(); frame && isVisible())
        frame->setFocusView(list);
}

// ---- Loading ---------------------------------------------------------------------------------

void CSoundBrowserContainer::loadItem(int32_t index, int32_t slot)
{
    COscillator* oscillator = core ? core->getOscillator(int32_t(oscIndex)) : nullptr;
    CQuorvelPreset* preset = core ? core->getPresetHolder() : nullptr;
    // An index from before the last rebuild loads nothing and records nothing.
    if (!oscillator || !preset || index < 0 || size_t(index) >= itemTable.size() || slot < 0 || slot > 3)
        return;
    const int32_t osc = int32_t(oscIndex);
    CUndoHandler* undo = core->getUndoHandler();
    if (undo)
        undo->beginOscillatorEdit(osc);
    preset->setOscFlag(0, osc, slot);
    // Source and mode are kept from before the load. The branches below change them, and the later
    // tests ask what the oscillator was, not what it has become.
    const int32_t source = oscillator->sourceKind;
    const int32_t mode = oscillator->generatorMode;
    browser_item_info_t* item = itemTable[size_t(index)];
    CFrame* frame = getFrame();
    const auto tell = [frame, this](const char* message) {
        if (frame)
            frame->notify(this, message);
    };
    const auto finish = [&] {
        if (undo)
            undo->endOscillatorEdit(osc, kUndoText);
    };

    if (item->builtin) {
        oscillator->setWaveSourceKind(kSourceShape);
        preset->assignWavetablePreset(osc, item->index);
    } else if (item->kind == kKindFreeform) {
        Core::CDataStore store(0);
        store.set_compress(true);
        store.set_scramble(true);
        // Freeform items keep their path relative to the freeform folder, so the folder is put in
        // front here, as preview_item does for its own reference.
        const std::string path = CQuorvel::getContentPath(kFreeformContentPath) + "/" + item->path;
        // A file that is no stored shape leaves the oscillator's shape as it was.
        if (store.load_from_file(path.c_str())) {
            // The mode and source change only after the file has been read, which is why a failed
            // read can leave the oscillator alone.
            if (mode != kTableGenerator)
                oscillator->setGeneratorMode(kTableGenerator);
            if (source != kSourceFreeform)
                oscillator->setWaveSourceKind(kSourceFreeform);
            oscillator->loadFreeformChunk(&store);
            core->notify(Notify::PresetChanged);
            core->notify(Notify::OscFreeformChanged);
            preview_item(item);
        }
        // This branch sends its own messages and previews only a shape that was read, so it skips
        // the shared ending. The undo step still has to be closed, even after a failed read.
        finish();
        return;
    } else {
        ExpansionFile file(item->expansion, item->path);
        Core::CResult result;
        bool sample = false;
        switch (item->kind) {
        case kKindShape:
            oscillator->setWaveSourceKind(kSourceShape);
            result = preset->assignOscillatorSample(osc, &file, 0, kLoadTableFile);
            break;
        case kKindWavetable:
            // The source change and the load both run with the manipulator's cache disabled.
            // Leaving between the two calls would keep it disabled, so no early exit belongs here.
            oscillator->manipulator.setCacheDisabled(true);
            oscillator->setWaveSourceKind(kSourceWavetable);
            result = preset->assignOscillatorSample(osc, &file, 0, kLoadTableFile);
            oscillator->manipulator.setCacheDisabled(false);
            if (source != kSourceWavetable)
                tell(Notify::ShowFreeformEditorOnFreeformSelect);
            break;
        case kKindSample:
        case kKindSpecialSample:
            oscillator->setWaveSourceKind(kSourceShape);
            result = preset->assignOscillatorSample(osc, &file, slot, kLoadSample);
            sample = true;
            break;
        case kKindGranular:
            oscillator->setWaveSourceKind(kSourceShape);
            result = preset->assignOscillatorSample(osc, &file, slot, kLoadGranular);
            sample = true;
            break;
        case kKindResampler:
            if (mode != kTableGenerator)
                oscillator->setGeneratorMode(kTableGenerator);
            oscillator->manipulator.setCacheDisabled(true);
            oscillator->setWaveSourceKind(kSourceResample);
            oscillator->tableProcessor->loadResamplerFile(file.getContentReference().c_str());
            oscillator->manipulator.setCacheDisabled(false);
            if (source != kSourceResample)
                tell(Notify::ShowFreeformEditorOnFreeformSelect);
            break;
        default:
            break;
        }
        if (sample) {
            // The message is passed as an argument and not as the format, so a percent sign in a
            // file name or error text is printed as it is.
            if (result.code != 0)
                showMessageBox(this, "OK", nullptr, 0, nullptr, "ERROR!", "%s", result.message.c_str());
            // A granular file that did not load leaves the oscillator in its mode.
            if (item->kind == kKindGranular && mode != kGranular && result.code == 0) {
                oscillator->setGeneratorMode(kGranular);
                tell(Notify::ShowFreeformEditorOnFreeformSelect);
                tell(Notify::ShowGranularEditorOnGranularSelect);
            }
            tell(Notify::OscSampleChanged);
        }
    }
    // Reached by built-in shapes and expansion items alike. The preview and the message come
    // before finish, so whatever they change still falls within the undo step.
    preview_item(item);
    tell(Notify::OscSampleChanged);
    finish();
}

// ---- Previews --------------------------------------------------------------------------------

std::string CSoundBrowserContainer::itemReference(const browser_item_info_t& item) const
{
    if (item.expansion) {
        char reference[ContentListEntry::kPathCapacity];
        return item.expansion->makeContentReference(item.path, reference);
    }
    return item.path;
}

// Defined here and not in the header, so the code that deletes it, the destructor below, has to
// come after this definition.
struct CSoundBrowserContainer::PreviewJob::State {
    // Waits for the thread before deleting its task, then clears the pointer so that a second call
    // does nothing. It blocks the caller until a running preview ends.
    void join()
    {
        if (!task)
            return;
        Core::Threads::join_async(task);
        Core::Threads::delete_task_thread(task, 1);
        task = nullptr;
    }

    Core::Threads::CTaskThread* task = nullptr;
    // The only owning reference. Redraws posted by a job hold weak ones, which expire when the
    // state is deleted.
    std::shared_ptr<bool> liveness = std::make_shared<bool>(true);
};

// The join comes first, so no job still runs when the state goes away. A redraw may still be
// waiting in the GUI queue; it then finds its weak pointer expired and leaves the list alone.
CSoundBrowserContainer::PreviewJob::~PreviewJob()
{
    if (!state)
        return;
    state->join();
    delete state;
}

// Answers for the whole process: it is also true while another browser's preview runs.
bool CSoundBrowserContainer::isPreviewJobRunning() { return soundBrowserPreviewBusy.load(); }

// Starts a background preview if the engine is idle, autoplay is "true" and the browser is
// visible. In any other case it retriggers the oscillator's generator and starts no job.
void CSoundBrowserContainer::preview_item(browser_item_info_t* item)
{
    if (!item || !core)
        return;
    if (!(core->isEngineIdle() && CConfigStore::getValue("SoundBorwser.Autoplay") == "true" && isVisible())) {
        core->retriggerGenerator(int32_t(oscIndex));
        return;
    }
    std::string reference = itemReference(*item);
    // A freeform shape is a plain file in the freeform folder: the preview needs its whole path.
    if (item->kind == kKindFreeform && !reference.empty())
        reference = CQuorvel::getContentPath(kFreeformContentPath) + "/" + reference;
    if (reference.empty())
        return;
    // Taken here, before the job exists, so that two requests in one pass start one job.
    if (soundBrowserPreviewBusy.exchange(true))
        return;
    previewPath = reference;

    if (!previewJob_.state)
        previewJob_.state = new PreviewJob::State();
    PreviewJob::State& job = *previewJob_.state;
    // The flag was free, so this browser's last job is past its work, and the join waits at most
    // for its thread to end.
    job.join();
    job.task = new Core::Threads::CTaskThread();
    // The job works on copies; of the browser it touches only the list's atomic hash, and the
    // list redraws through work posted to the GUI thread.
    CQuorvel* owner = core;
    CSoundBrowserListView_File* list = fileList;
    const uint32_t hash = item->hash;
    std::weak_ptr<bool> alive = job.liveness;
    Core::Threads::run_async(job.task, [owner, reference, hash, list, alive] {
        owner->previewSoundBrowserItem(reference.c_str());
        list->previewHash.store(hash, std::memory_order_release);
        gui::activeWindowSystem().post([list, alive] {
            // Checked on the GUI thread at the time of the redraw, not when it is posted, because
            // the browser may be closed in between.
            if (!alive.expired())
                list->setDirty(true);
        });
        // Cleared last, so no other preview can start while this one is still rendering or handing
        // over its result.
        soundBrowserPreviewBusy.store(false);
    });
    // Without a thread the job never reaches its own reset, and the flag would block all later
    // previews in the process.
    if (!job.task->thread)
        soundBrowserPreviewBusy.store(false);
}

// ---- Stepping and following the oscillator ------------------------------------------------------

void CSoundBrowserContainer::stepItem(int32_t direction)
{
    if (needsResync) {
        needsResync = false;
        // The category rows have to exist first, because syncToOscillator looks its category up
        // among them.
        fillCategories();
        syncToOscillator(stackerSlot());
    }
    int32_t next = fileList->getFirstSelected() + direction;
    if (direction == 0)
        return;
    if (next < 0 || next >= fileList->getItemCount()) {
        const int32_t count = groupList->getItemCount();
        if (count == 0)
            return;
        int32_t group = groupList->getFirstSelected() + direction;
        // The groups wrap around. With 3 groups, a step back from group 0 gives -1 + 3 = 2, the
        // last one, and a step on from group 2 gives 3 and so 0. max catches a step back larger
        // than the whole list.
        if (group < 0)
            group = std::max(0, group + count);
        else if (group >= count)
            group = 0;
        groupList->selectOnly(group);
        focusList(groupList);
        const Merra_ListView::item_info_t* row = groupList->getItem(group);
        fillFiles(row ? row->key : 0);
        groupList->makeRowVisible(group);
        // Counted after fillFiles, so it is the new group's size. An empty group gives -1 when
        // stepping back, and the check below returns before that is used. During a search
        // fillFiles ignores the group, so the step wraps within the same matches.
        next = direction > 0 ? 0 : fileList->getItemCount() - 1;
    }
    if (fileList->getItemCount() == 0)
        return;
    // Set around the load so that the messages loadItem sends can be recognised as the browser's
    // own, as with the double click on a category.
    selfLoading = true;
    fileList->selectOnly(next);
    focusList(fileList);
    const Merra_ListView::item_info_t* row = fileList->getItem(next);
    if (row)
        loadItem(int32_t(row->key), stackerSlot());
    selfLoading = false;
    fileList->makeRowVisible(next);
}

// Makes the three lists show what the oscillator holds: first the category from its mode and
// source, then the item from the file name. If no item fits, the category and its group stay
// selected and no file is chosen.
void CSoundBrowserContainer::syncToOscillator(int32_t slot)
{
    COscillator* oscillator = core ? core->getOscillator(int32_t(oscIndex)) : nullptr;
    CQuorvelPreset* preset = core ? core->getPresetHolder() : nullptr;
    if (!oscillator || !preset || oscIndex < 0 || oscIndex > 7)
        return;
    const std::string name = preset->oscFileName[oscIndex][std::clamp(slot, 0, 3)];
    const int32_t category = soundBrowserCategoryOf(oscillator->generatorMode, oscillator->sourceKind, name.c_str());
    int32_t categoryRow = categoryList->findByKey(category);
    if (categoryRow < 0)
        categoryRow = 0;
    categoryList->selectOnly(categoryRow);
    rebuildGroups(category);
    selectShownGroup();
    categoryList->makeRowVisible(categoryRow);

    // The full reference is tried first because it is the more exact one. Only if no item has it
    // does the title decide, and then the first item with that title is taken, even from another
    // folder or expansion.
    const browser_item_info_t* found = nullptr;
    for (const browser_item_info_t& item : items)
        if (equalsIgnoringCase(itemReference(item), name)) {
            found = &item;
            break;
        }
    if (!found) {
        const std::string title = Core::get_file_title_str(name.c_str());
        for (const browser_item_info_t& item : items)
            if (equalsIgnoringCase(item.name, title)) {
                found = &item;
                break;
            }
    }
    if (!found)
        return;
    const int32_t groupRow = groupList->findByKey(found->groupKey);
    if (groupRow < 0)
        return;
    groupList->selectOnly(groupRow);
    focusList(groupList);
    // Refills the rows but not items, so found stays valid. During a search the item may not be
    // among the matches; fileRow is then negative and no file is selected.
    fillFiles(found->groupKey);
    const int32_t fileRow = fileList->findByKey(found->index);
    if (fileRow < 0)
        return;
    fileList->selectOnly(fileRow);
    fileList->makeRowVisible(fileRow);
}

}  // namespace Merra
