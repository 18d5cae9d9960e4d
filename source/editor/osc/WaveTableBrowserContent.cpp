// The wavetable browser's content rebuild: the snapshot of the expansion manager, the five entry
// lists with their index and the pop-up menu's layout. Runs on the update job's thread and
// touches no view.

#include "source/editor/osc/WaveTableBrowserContent.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CORE/PathUtils.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/SharedContentLock.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/engine/wavetable/BasicWaveforms.h"

namespace {

// One byte of each field is kept for the terminating zero.
constexpr size_t kTextLength = WaveTableBrowserEntry::kTextCapacity - 1;
constexpr size_t kIndexHeadroom = 100;

// Content flags of an expansion.
constexpr uint32_t kFlagShapes = 0x1;
// Samples and special samples have a content flag each but share one browser kind, so fillMenu
// tests the kind once and then both flags.
constexpr uint32_t kFlagSamples = 0x2;
constexpr uint32_t kFlagSpecialSamples = 0x4;
constexpr uint32_t kFlagWavetables = 0x20;
constexpr uint32_t kFlagGranular = 0x80;
// The top level without a factory expansion shows every section the browser's kinds allow.
constexpr uint32_t kAllFlags = 0xFFFFFFFFu;

// Cuts text to 254 bytes and always terminates it; field must have room for kTextCapacity bytes.
void copyText(char* field, const std::string& text)
{
    const size_t length = std::min(text.size(), kTextLength);
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

void copyRecords(const ContentList& list, std::vector<WaveTableContentSnapshot::Record>& out)
{
    out.clear();
    out.reserve(list.entries.size());
    for (const ContentListEntry& entry : list.entries)
        out.push_back({entry.expansion, entry.path, entry.folder});
}

WaveTableMenuItem titleItem(const char* text)
{
    return {WaveTableMenuItem::kTitle, text, CWaveTableBrowser::kSectionTag, false, {}};
}

WaveTableMenuItem specialItem(const char* text, int32_t tag, int32_t currentId)
{
    return {WaveTableMenuItem::kEntry, text, tag, tag == currentId, {}};
}

// Adds the files of one expansion. Basic shapes are passed over because they have a section of
// their own; they carry a null expansion, so without this test they would match and be listed
// again when there is no factory expansion.
void addListEntries(std::vector<WaveTableMenuItem>& menu, const std::list<WaveTableBrowserEntry>& list,
                    const CExpansion* expansion, int32_t currentId)
{
    for (const WaveTableBrowserEntry& entry : list) {
        if (entry.basicShape || entry.expansion != expansion)
            continue;
        menu.push_back({WaveTableMenuItem::kPathEntry, entry.menuPath, entry.id, entry.id == currentId, {}});
    }
}

}  // namespace

// Copies all that a rebuild needs, so that the slower work on paths and menus can run after the
// lock is released. The snapshot may be moved, since a moved vector keeps its elements in place,
// but in a copy factory would still point into the source's vector.
WaveTableContentSnapshot WaveTableContentSnapshot::take(CExpansionManager& manager)
{
    WaveTableContentSnapshot snapshot;
    // One read of the lock for the whole copy: a rescan or a refresh cannot slip in between the
    // expansions, their fields and the files they hold.
    SharedContentReadGuard reading(manager.lock);
    std::vector<CExpansion*> listed;
    manager.getExpansionList(listed);
    // Only expansions that a shared_ptr still owns are taken. One that is already being destroyed,
    // or was never shared, yields null from the lock and is left out.
    for (CExpansion* expansion : listed)
        if (std::shared_ptr<CExpansion> kept = expansion ? expansion->weak_from_this().lock() : nullptr)
            snapshot.expansions.push_back({kept, kept->contentFlags, kept->infoName});
    std::stable_sort(snapshot.expansions.begin(), snapshot.expansions.end(), [](const Expansion& a, const Expansion& b) {
        return CExpansionManager::compareExpansions(a.expansion.get(), b.expansion.get());
    });
    // The factory is looked up after the sort, because sorting moves the values between elements
    // and growing the vector moves the elements; a pointer taken earlier could end up at another
    // expansion or at freed memory.
    const CExpansion* factory = manager.findExpansionById(CExpansionManager::kFactoryExpansionId);
    for (const Expansion& expansion : snapshot.expansions)
        if (factory && expansion.expansion.get() == factory)
            snapshot.factory = &expansion;
    copyRecords(manager.shapesList, snapshot.shapes);
    copyRecords(manager.samplesList, snapshot.samples);
    copyRecords(manager.specialSamplesList, snapshot.specialSamples);
    copyRecords(manager.waveTablesList, snapshot.wavetables);
    copyRecords(manager.granularList, snapshot.granular);
    return snapshot;
}

// Appends the records of one expansion to a list and to the index. The caller's order of calls
// therefore decides the ids, and a null expansion would take every record.
void CWaveTableBrowser::addContentEntries(CContent& content, int32_t kind, std::list<CEntry>& list,
                                          const ContentRecords& records, const CExpansion* expansion)
{
    content.index.reserve(content.index.size() + records.size() + kIndexHeadroom);
    for (const WaveTableContentSnapshot::Record& record : records) {
        // This filter also guards lifetime: rebuildContentLists passes only expansions the content
        // holds by shared_ptr, so a record of any other expansion never becomes an entry with a
        // dangling pointer.
        if (expansion && record.expansion != expansion)
            continue;
        std::string root = record.folder;
        Core::add_trailing_slash(root);
        const std::string title = Core::get_file_title_str(record.path.c_str());
        const std::string relative = Core::get_relative_path(root.c_str(), record.path.c_str());
        std::string menuPath = Core::get_file_directory_str(relative.c_str()) + title;
        if (menuPath.size() > kTextLength)
            menuPath.resize(kTextLength);
        // '|' separates the sub-menu levels; a '!' in a name stands for a '/'.
        for (char& c : menuPath) {
            // Both replacements must happen in a single pass. With folder "Soft/" and title "A!B"
            // the path "Soft/A!B" becomes "Soft|A/B"; replacing '!' first and '/' afterwards would
            // turn the name into another menu level.
            if (c == '/' || c == '\\')
                c = '|';
            else if (c == '!')
                c = '/';
        }
        CEntry& entry = list.emplace_back();
        entry.basicShape = false;
        // The id is the index size before the push, which is the position the entry is about to
        // take: with three entries present it gets id 3 and lands in index[3]. Anything added
        // between these two steps would break the lookup by id.
        entry.id = int32_t(content.index.size());
        entry.kind = kind;
        copyText(entry.title, title);
        copyText(entry.menuPath, menuPath);
        copyText(entry.fullPath, record.path);
        entry.expansion = record.expansion;
        content.index.push_back(&entry);
    }
}

// Rebuilds in a fixed order: basic shapes, factory files, the other expansions in sorted order,
// then the menu. The menu comes last because it copies ids and paths out of the finished lists.
// Ids depend on the kinds and on the content found, so they hold for this build only and an id
// from an earlier one may name a different file.
void CWaveTableBrowser::rebuildContentLists(CContent& content, const WaveTableContentSnapshot& snapshot, int32_t kinds,
                                            int32_t currentId)
{
    content = CContent{};
    // Entries hold raw expansion pointers, so the record takes its own share of each expansion and
    // stays valid once the snapshot is gone.
    for (const WaveTableContentSnapshot::Expansion& expansion : snapshot.expansions)
        content.expansions.push_back(expansion.expansion);

    if (kinds & kKindShapes) {
        for (int32_t row = 0; row < getNumBasicShapes(); ++row) {
            const BasicShapeInfo* info = getBasicShapeInfo(row);
            if (!info)
                continue;
            CEntry& entry = content.shapes.emplace_back();
            entry.basicShape = true;
            // Ids count entries, not table rows: if row 2 has no info, row 3 gets id 2.
            entry.id = int32_t(content.index.size());
            copyText(entry.title, info->displayName ? info->displayName : "");
            copyText(entry.menuPath, entry.title);
            content.index.push_back(&entry);
        }
    }
    auto addExpansion = [&](const CExpansion* expansion) {
        if (kinds & kKindShapes)
            addContentEntries(content, 0, content.shapes, snapshot.shapes, expansion);
        if (kinds & kKindSamples) {
            addContentEntries(content, 1, content.samples, snapshot.samples, expansion);
            addContentEntries(content, 1, content.specialSamples, snapshot.specialSamples, expansion);
        }
        if (kinds & kKindWavetables)
            addContentEntries(content, 2, content.wavetables, snapshot.wavetables, expansion);
        if (kinds & kKindGranular)
            addContentEntries(content, 3, content.granular, snapshot.granular, expansion);
    };
    // Without a factory expansion there is no factory pass: a pass without an expansion would
    // take every expansion's files, and the pass per expansion would list them a second time.
    if (snapshot.factory)
        addExpansion(snapshot.factory->expansion.get());
    // The factory is recognised by its address in the snapshot's vector, so the loop has to bind
    // by reference; a copy would never compare equal and the factory's files would be listed
    // twice.
    for (const WaveTableContentSnapshot::Expansion& expansion : snapshot.expansions)
        if (&expansion != snapshot.factory)
            addExpansion(expansion.expansion.get());

    // The menu: the factory's sections at the top level, then one sub-menu per other expansion
    // that has content.
    fillMenu(content, content.menu, snapshot.factory, true, kinds, currentId);
    const size_t others = snapshot.expansions.size() - (snapshot.factory ? 1 : 0);
    if (others == 0)
        return;
    content.menu.push_back(titleItem("Expansions"));
    for (const WaveTableContentSnapshot::Expansion& expansion : snapshot.expansions) {
        if (&expansion == snapshot.factory || expansion.contentFlags == 0)
            continue;
        // Name and flags come from the snapshot rather than from the expansion, whose fields a
        // refresh may be rewriting by now.
        WaveTableMenuItem sub{WaveTableMenuItem::kSubMenu, expansion.name, 0, false, {}};
        fillMenu(content, sub.children, &expansion, false, kinds, currentId);
        content.menu.push_back(std::move(sub));
    }
}

// Lays out the sections of one expansion. A section needs both its kind among the browser's kinds
// and its flag in the expansion: flags 0x21 with only the wavetable kind give "Wavetables" alone.
// The basic shapes and the special items appear at the top level only, so sub-menus hold nothing
// but files.
void CWaveTableBrowser::fillMenu(const CContent& content, std::vector<WaveTableMenuItem>& menu,
                                 const WaveTableContentSnapshot::Expansion* of, bool topLevel, int32_t kinds,
                                 int32_t currentId)
{
    const CExpansion* expansion = of ? of->expansion.get() : nullptr;
    uint32_t flags = of ? of->contentFlags : 0;
    // With no factory the expansion stays null, and no file entry matches that. The top level then
    // shows section titles, basic shapes and special items, and no files.
    if (!of && topLevel)
        flags = kAllFlags;
    if ((kinds & kKindShapes) && (flags & kFlagShapes)) {
        if (topLevel) {
            menu.push_back(titleItem("Basic"));
            for (const CEntry& entry : content.shapes)
                if (entry.basicShape)
                    menu.push_back({WaveTableMenuItem::kEntry, entry.title, entry.id, false, {}});
        }
        menu.push_back(titleItem("Shapes"));
        if (topLevel)
            menu.push_back(specialItem("Freeform", kFreeformId, currentId));
        addListEntries(menu, content.shapes, expansion, currentId);
    }
    if ((kinds & kKindWavetables) && (flags & kFlagWavetables)) {
        menu.push_back(titleItem("Wavetables"));
        if (topLevel)
            menu.push_back(specialItem("Resample", kResampleId, currentId));
        addListEntries(menu, content.wavetables, expansion, currentId);
    }
    if ((kinds & kKindGranular) && (flags & kFlagGranular)) {
        menu.push_back(titleItem("Granular"));
        if (topLevel)
            menu.push_back(specialItem("empty Granular", kGranularId, currentId));
        addListEntries(menu, content.granular, expansion, currentId);
    }
    if (kinds & kKindSamples) {
        if (flags & kFlagSamples) {
            menu.push_back(titleItem("Samples"));
            // This item has the same id as "empty Granular" above, so a browser offering both
            // kinds checks both when that id is current.
            if (topLevel)
                menu.push_back(specialItem("!GRANULAR!", kGranularId, currentId));
            addListEntries(menu, content.samples, expansion, currentId);
        }
        if ((flags & kFlagSpecialSamples) && !content.specialSamples.empty()) {
            menu.push_back(titleItem("Special Samples"));
            addListEntries(menu, content.specialSamples, expansion, currentId);
        }
    }
}
