/*
 * Fills a menu whose item tags are flam values, and applies a chosen value to the grid's selected
 * events. The constructor adds the fixed entries, then a sub-menu for each roll group. A choice
 * runs through the select callback into onFlamChosen, which edits the events and then brings the
 * check marks and the closed menu's text in line. setGrid and setCore must both have been called
 * before a choice has any effect.
 */
#include "source/editor/drumseq/CFlamOptionMenu.h"

#include <cstdio>

#include "CORE/Lock.h"
#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

constexpr const char* kFixedEntries[] = {"Off", "Reverse Sample, \nRev.Smpl", "Reverse Sample, end sync\nRev.EndS"};
// Runs parallel to kFixedEntries: the same position holds the tag of that text, so both arrays
// must change together.
constexpr int32_t kFixedTags[] = {0, CDrumKitSequencer::kFlamReverse, CDrumKitSequencer::kFlamReverseEndSync};

}  // namespace

CFlamOptionMenu::CFlamOptionMenu(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter,
                                 const char* const* entries, int32_t count)
    : CCustomOptionMenu(size, frame, nullptr, entries, count)
{
    if (parameter)
        setParameter(parameter);
    setItemHandler(this);
    setSelectCallback([this](CMenuItem* item) {
        if (item)
            onFlamChosen(item->getTag());
    });
    for (size_t i = 0; i < std::size(kFixedEntries); ++i)
        if (CMenuItem* item = addEntry(kFixedEntries[i]))
            item->setTag(kFixedTags[i]);
    for (size_t g = 0; g < kRollGroups.size(); ++g) {
        const RollGroup& group = kRollGroups[g];
        // A custom sub-menu with this handler and select callback.
        COptionMenu* sub = createSubMenu(frame);
        // The loop stops at the group's count, since shorter groups leave the rest of the pattern
        // array at zero, the tag of "Off".
        for (int32_t i = 0; i < group.count; ++i) {
            const int32_t pattern = group.patterns[size_t(i)];
            if (CMenuItem* item = sub->addEntry(CDrumKitSequencer::getFlamName(pattern)))
                item->setTag(pattern);
        }
        char title[16];
        std::snprintf(title, sizeof(title), "ROLL %d", group.hits);
        addEntrySubMenu(sub, title);
        rollMenus_[g] = sub;
        // Drops the creator's reference after the entry has taken the sub-menu; rollMenus_ keeps a
        // plain pointer that is valid as long as that entry lives.
        sub->forget();
    }
}

CFlamOptionMenu::~CFlamOptionMenu() = default;

// Gives null for a hit count without a group, that is, outside 2 to 8.
COptionMenu* CFlamOptionMenu::getRollMenu(int32_t hits) const
{
    for (size_t g = 0; g < kRollGroups.size(); ++g)
        if (kRollGroups[g].hits == hits)
            return rollMenus_[g];
    return nullptr;
}

void CFlamOptionMenu::onFlamChosen(int32_t flam)
{
    // Without a grid or core the menu's own marks and text stay unchanged too.
    if (!grid_ || !core_)
        return;
    if (CDrumKitSequencer* sequencer = core_->getDrumKitSequencer()) {
        for (CDrumKitSequencerView::EventCell& cell : grid_->getCells()) {
            // Cells may be selected yet hold no event; those are passed over.
            if (!cell.selected || !cell.event)
                continue;
            {
                // As the sequencer's own edits: no load replaces the list meanwhile, and the
                // playing thread reads the flam inside the processing lock.
                CQuorvelPreset* preset = core_->getPresetHolder();
                // The preset lock is taken before the processing lock. Keep this order, as taking
                // them the other way round elsewhere could deadlock. Both are released at the end
                // of the block, before applyShuffle runs.
                Core::Threads::ScopedLock load(preset ? &preset->lock : nullptr);
                Core::Threads::ScopedLock guard(core_->getProcessingLock());
                cell.event->flam = flam;
            }
            sequencer->applyShuffle();
        }
    }
    // The text is derived from the current entry, so that entry has to be set first.
    setCurrentByTag(flam);
    updateDisplayText();
    setDirty(true);
    grid_->setDirty(true);
}

// Searches the entries in order and stops at the first match, asking each sub-menu to search
// itself. Flam 12 is one of the ROLL 3 patterns, so a match there checks both the pattern and the
// ROLL 3 entry that leads to it.
bool CFlamOptionMenu::setCurrentByTag(int32_t flam)
{
    const auto uncheck = [](COptionMenu* menu) {
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (CMenuItem* item = menu->getEntry(i))
                item->setChecked(false);
    };
    CMenuItem* found = nullptr;
    for (int32_t i = 0; i < getNbEntries() && !found; ++i) {
        CMenuItem* item = getEntry(i);
        if (!item || item->isSeparator())
            continue;
        if (COptionMenu* sub = item->getSubmenu()) {
            if (sub->setCurrentByTag(flam)) {
                // Old marks are cleared only once a match is known, so a search that fails leaves
                // the menu as it was.
                uncheck(sub);
                uncheck(this);
                if (CMenuItem* chosen = sub->getCurrent())
                    chosen->setChecked(true);
                item->setChecked(true);
                found = item;
            }
        } else if (item->getTag() == flam) {
            uncheck(this);
            item->setChecked(true);
            found = item;
        }
    }
    return found ? setCurrentItem(found) : false;
}

void CFlamOptionMenu::updateDisplayText()
{
    CMenuItem* current = getCurrent();
    if (!current) {
        setDisplayText("");
        return;
    }
    if (COptionMenu* sub = current->getSubmenu()) {
        CMenuItem* chosen = sub->getCurrent();
        // When the sub-menu has no current entry, the text shown before is kept.
        if (chosen)
            setDisplayText(chosen->getTitle());
        return;
    }
    setDisplayText(current->getTitle());
}

void CFlamOptionMenu::drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                               CCustomOptionMenu* menu)
{
    CDefaultCustomHandler::drawItem(context, rect, item, state, menu);
    // Velocity bars are for single patterns: entries that open a sub-menu and tags of zero or
    // below get none.
    if (!item || item->getSubmenu() || item->getTag() <= 0)
        return;
    const DrumFlamRecord& record = CDrumKitSequencer::getFlamRecord(item->getTag());
    context->setFillColor(CColor(0, 0, 0, 255));
    const double height = rect.bottom - rect.top - 4.0;
    // At most eight bars fit: each is 2 pixels wide with a gap of 1, from 26 to 3 pixels before
    // the right edge. In a 20-pixel row the full height is 16, so a velocity of 0.5 draws 8 pixels
    // up from the bottom margin.
    for (int32_t i = 0; i < record.hits && i < 8; ++i) {
        const double x = rect.right - 26.0 + 3.0 * i;
        const double top = rect.bottom - 2.0 - double(record.velocity[i]) * height;
        context->drawRect(CRect(x, top, x + 2.0, rect.bottom - 2.0), kDrawFilled);
    }
}

}  // namespace Merra
