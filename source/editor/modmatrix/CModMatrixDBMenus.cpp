// The pop-up menus of the modulation-matrix list's source and target cells.
#include "source/editor/modmatrix/CModMatrixDB.h"

#include <cstring>
#include <string>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IOSOptionMenu.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace ModMatrix {

using Merra::CMenuItem;
using Merra::COptionMenu;
using Merra::CRect;

namespace {

// The tag carries the group index to applyMenuChoice, which gets it from the menu the user chose
// in. The caller owns the reference to the new menu, and releaseMenus gives it up.
COptionMenu* newSubMenu(int32_t tag, int32_t perColumn)
{
    auto* menu = new COptionMenu(CRect(), nullptr, nullptr, tag, nullptr, nullptr, 1024);
    menu->setTag(tag);
    if (perColumn > 0)
        menu->setOptionInt(perColumn);
    return menu;
}

bool targetIsEmpty(const CModHandler* handler, const mod_target_t* target)
{
    return !target || target == handler->getEmptyTarget();
}

}  // namespace

// Gives up the references to the submenus and deletes the tree. buildCellMenu empties cellMenu
// before it calls this, so that no entry there is left with a submenu that goes away. Children are
// deleted before their node, because the node's list is what leads to them.
void CModMatrixDB::releaseMenus()
{
    for (COptionMenu* menu : sourceSubMenus)
        menu->forget();
    sourceSubMenus.clear();
    for (target_menu_node_t* node : targetMenuTree) {
        for (target_menu_node_t* child : node->children) {
            child->subMenu->forget();
            delete child;
        }
        node->subMenu->forget();
        delete node;
    }
    targetMenuTree.clear();
}

void CModMatrixDB::buildTargetMenuTree()
{
    // Group 0 gets no node: buildCellMenu puts its entries straight into the top level of the
    // menu.
    for (int32_t i = 1; i < modHandler->getNumTargetGroups(); ++i) {
        const ModGroup* group = modHandler->getTargetGroup(i);
        if (!group)
            continue;
        const std::string& whole = group->name;
        const size_t bar = whole.find('|');
        const std::string first = whole.substr(0, bar);
        std::string second;
        // Takes the part between the first and the second bar: "A|B|C" gives "A" as first and "B"
        // as second. For "A|B" the inner find returns npos, and substr cuts the resulting huge
        // length to the rest of the string, "B".
        if (bar != std::string::npos)
            second = whole.substr(bar + 1, whole.find('|', bar + 1) - bar - 1);
        target_menu_node_t* node = nullptr;
        for (target_menu_node_t* n : targetMenuTree)
            if (n->key == first) {
                node = n;
                break;
            }
        if (!node) {
            node = new target_menu_node_t;
            // Groups with the same first part share one node, tagged with the index of the first
            // group met. The entries of a group named just "A" are chosen under that tag, so "A"
            // has to come before any "A|B" in the group order.
            node->subMenu = newSubMenu(i, kEntriesPerColumn);
            node->key = node->name = first;
            node->groupIndex = i;
            targetMenuTree.push_back(node);
        }
        if (bar != std::string::npos) {
            auto* child = new target_menu_node_t;
            child->subMenu = newSubMenu(i, 0);
            child->key = second;
            // The whole name is what findTargetSubMenu compares with, while the key is the short
            // text shown in the menu.
            child->name = whole;
            child->groupIndex = i;
            child->parent = node;
            node->children.push_back(child);
        }
    }
}

COptionMenu* CModMatrixDB::findTargetSubMenu(const ModGroup* group) const
{
    if (!group)
        return nullptr;
    for (const target_menu_node_t* node : targetMenuTree) {
        if (node->name == group->name)
            return node->subMenu;
        for (const target_menu_node_t* child : node->children)
            if (child->name == group->name)
                return child->subMenu;
    }
    return nullptr;
}

bool CModMatrixDB::buildCellMenu(int32_t column, int32_t row)
{
    if (!cellMenu || !modHandler)
        return false;
    if (listView)
        cellMenu->setFrame(listView->getFrame());
    cellMenu->removeAllEntries();
    releaseMenus();
    const mmx_row_t* r = row >= 0 && row < int32_t(rowModel.rows.size()) ? &rowModel.rows[row] : nullptr;
    if (column == 0) {
        const std::string current = r && r->source ? r->source->name : "";
        // Sorting comes first because the loop index becomes the tag of the submenu.
        // applyMenuChoice finds the source from that tag and the position of the entry, and a
        // later sort could make both point elsewhere.
        modHandler->sortSourceGroups();
        bool anyHeld = false;
        for (int32_t i = 1; i < modHandler->getNumSourceGroups(); ++i) {
            COptionMenu* sub = newSubMenu(i, kEntriesPerColumn);
            bool held = false;
            for (int32_t j = 0; j < modHandler->getSourceGroupSize(i); ++j) {
                sub->addEntry(modHandler->getGroupSourceDisplayName(i, j));
                const mod_source_t* s = modHandler->getGroupSource(i, j);
                if (s && !current.empty() && current == s->name) {
                    sub->checkEntryAlone(sub->getNbEntries() - 1);
                    held = true;
                }
            }
            const ModGroup* group = modHandler->getSourceGroupByIndex(i);
            CMenuItem* entry = cellMenu->addEntrySubMenu(sub, group ? group->name.c_str() : "");
            if (entry && held)
                entry->setChecked(true);
            anyHeld = anyHeld || held;
            sourceSubMenus.push_back(sub);
        }
        // These entries sit in the top level, whose tag of -1 makes applyMenuChoice pass index -1
        // on. They are checked if the row has a source that was found in none of the submenus.
        if (menuMode == kMMXMenuChangeSource && modHandler->getNumSourceGroups() > 0)
            for (int32_t j = 0; j < modHandler->getSourceGroupSize(0); ++j)
                cellMenu->addEntry(modHandler->getGroupSourceDisplayName(0, j), -1,
                                   !anyHeld && r && r->source ? CMenuItem::kChecked : 0);
        return true;
    }
    if (column != 1)
        return false;
    mod_slot_t* slot = r ? rowSlot(row) : nullptr;
    // As with the sources, the order has to be settled before the tree stores group indices in its
    // tags.
    modHandler->sortTargetGroups();
    buildTargetMenuTree();
    for (int32_t i = 0; i < modHandler->getNumTargetGroups(); ++i) {
        const ModGroup* group = modHandler->getTargetGroup(i);
        COptionMenu* sub = findTargetSubMenu(group);
        if (!sub)
            continue;
        for (int32_t j = 0; j < modHandler->getTargetGroupSize(i); ++j) {
            const mod_target_t* member = modHandler->getGroupTarget(i, j);
            if (!member)
                continue;
            // A route that is not allowed stays in the menu as a disabled entry, because the
            // position of an entry is later taken as the member's index in its group. The slot's
            // current target is tested first and is therefore checked, not disabled.
            int32_t flags = 0;
            if (slot) {
                if (member == slot->target)
                    flags = CMenuItem::kChecked;
                else if (!isModRouteAllowed(slot, slot->source, member))
                    flags = CMenuItem::kDisabled;
            }
            // A mark on a child is passed up to its parent, so that the way to the current target
            // shows at both menu levels. The marks are applied below, once the submenus have
            // entries of their own.
            if (flags == CMenuItem::kChecked)
                for (target_menu_node_t* node : targetMenuTree) {
                    if (node->subMenu == sub)
                        node->checked = true;
                    for (target_menu_node_t* child : node->children)
                        if (child->subMenu == sub)
                            child->checked = node->checked = true;
                }
            sub->addEntry(modHandler->getGroupTargetDisplayName(i, j), -1, flags);
        }
    }
    for (target_menu_node_t* node : targetMenuTree) {
        if (CMenuItem* entry = cellMenu->addEntrySubMenu(node->subMenu, node->key.c_str()); entry && node->checked)
            entry->setChecked(true);
        // The child menus are appended after the node's own targets, so the positions of those
        // targets still match their indices in the group.
        for (target_menu_node_t* child : node->children)
            if (CMenuItem* entry = node->subMenu->addEntrySubMenu(child->subMenu, child->key.c_str());
                entry && child->checked)
                entry->setChecked(true);
    }
    // Choosing one of these leads to index -1, which takes the target away. When a target is being
    // added there is nothing to take away, so they are left out.
    if (menuMode != kMMXMenuAddTarget && modHandler->getNumTargetGroups() > 0)
        for (int32_t j = 0; j < modHandler->getTargetGroupSize(0); ++j)
            cellMenu->addEntry(modHandler->getGroupTargetDisplayName(0, j));
    return true;
}

void CModMatrixDB::popupCellMenu(int32_t column, int32_t row, const CRect& rect, Merra::CDataBrowser* browser)
{
    if (browser)
        listView = browser;
    if (!buildCellMenu(column, row))
        return;
    // Counted before the menu opens, because a choice may change the number of slots. A different
    // count afterwards means that the rows no longer match and are rebuilt.
    const int32_t slotsBefore = modHandler->getNumSlots();
    CRect where = rect;
    if (listView && (column == 1 || menuMode == kMMXMenuChangeSource)) {
        Merra::convertRectToAncestor(nullptr, listView, where);
        const CRect origin = listView->getCellBounds(0, 0);
        where.offset(Merra::CPoint(listView->getViewSize().left + origin.left, listView->getViewSize().top + origin.top));
    }
    Merra::CFrame* frame = listView ? listView->getFrame() : nullptr;
    if (Merra::IOSOptionMenu* native = frame ? frame->createOptionMenu() : nullptr) {
        cellMenu->setViewSize(where, true);
        cellMenu->setFrame(frame);
        cellMenu->setTag(-1);
        const Merra::COptionMenuResult chosen = native->popup(cellMenu);
        if (chosen.menu)
            applyMenuChoice(row, column, chosen.menu->getTag(), chosen.index, listView);
        native->forget();
    }
    if (modHandler->getNumSlots() != slotsBefore) {
        updateRows(false);
        if (listView) {
            listView->recalculateLayout(true);
            listView->setDirty(true);
        }
    }
}

void CModMatrixDB::applyMenuChoice(int32_t row, int32_t column, int32_t group, int32_t entry,
                                   Merra::CDataBrowser* browser)
{
    if (!modHandler)
        return;
    if (browser)
        listView = browser;
    // A negative group comes from the top level of the menu and gives -1, for no source or no
    // target. Entries count from 0, so group 2 with entry 3 is the fourth member of that group.
    const int32_t index =
        group < 0 ? -1 : (column == 0 ? modHandler->getGroupSourceIndex(group, entry) : modHandler->getGroupTargetIndex(group, entry));
    auto announce = [this] {
        if (listView) {
            listView->setDirty(true);
            listView->notifyFrame(listView, Notify::ModMatrixModified);
        }
    };
    if (column == 1) {
        int32_t s = -1;
        if (menuMode == kMMXMenuDefault) {
            if (row < 0 || row >= int32_t(rowModel.rows.size()))
                return;
            s = rowModel.rows[row].slotIndex;
            mod_slot_t* slot = s >= 0 && s < modHandler->getNumSlots() ? modHandler->getSlot(s) : nullptr;
            if (!slot)
                return;
            // The name is copied before setSlotTarget runs, since the undo step needs the old and
            // the new one and the slot holds just its current target.
            const std::string oldTarget = targetIsEmpty(modHandler, slot->target) ? "" : slot->target->name;
            modHandler->setSlotTarget(s, index);
            const std::string newTarget = targetIsEmpty(modHandler, slot->target) ? "" : slot->target->name;
            if (CUndoHandler* undo = core ? core->getUndoHandler() : nullptr)
                undo->modMatrixTargetChanged(modHandler, s, oldTarget.c_str(), newTarget.c_str());
            if (index < 0)
                modHandler->setSlotSource(s, -1);
        } else if (menuMode == kMMXMenuAddTarget) {
            if (!menuSource)
                return;
            // A slot that has this source but no target yet is filled first, and a free slot is
            // taken if there is none. Adding a target thus uses up the source's empty row instead
            // of leaving it beside a new one.
            for (int32_t i = 0; i < modHandler->getNumSlots() && s < 0; ++i)
                if (const mod_slot_t* slot = modHandler->getSlot(i);
                    slot && slot->source == menuSource && targetIsEmpty(modHandler, slot->target))
                    s = i;
            if (s < 0)
                s = modHandler->findFreeSlot();
            modHandler->setSlotSource(s, modHandler->findSourceIndexByName(menuSource->name));
            modHandler->setSlotTarget(s, index);
        } else {
            return;
        }
        // The route table, the rows and the notification follow in this order after source and
        // target are set, so that each works on the finished state.
        modHandler->rebuildRouteTable();
        updateRows(true);
        announce();
        return;
    }
    if (column != 0)
        return;
    if (menuMode == kMMXMenuChangeSource) {
        if (!menuSource)
            return;
        {
            // The inner braces end the lock before the frame is notified below.
            Merra::CFrameLock lock(listView);
            bool changed = false;
            mod_source_t* from = menuSource;
            // Moves each slot of the old source to the chosen one. Going from the highest index
            // down, nothing that happens to a slot can shift the ones still to be visited, and
            // from keeps the comparison independent of menuSource.
            for (int32_t i = modHandler->getNumSlots() - 1; i >= 0; --i)
                if (const mod_slot_t* slot = modHandler->getSlot(i); slot && slot->source == from) {
                    modHandler->setSlotSource(i, index);
                    modHandler->rebuildRouteTable();
                    changed = true;
                }
            if (changed) {
                updateRows(true);
                if (listView) {
                    listView->recalculateLayout(false);
                    listView->setDirty(true);
                }
            }
        }
        if (listView)
            listView->notifyFrame(listView, Notify::ModMatrixModified);
        return;
    }
    const int32_t s = modHandler->findFreeSlot();
    modHandler->setSlotSource(s, index);
    if (const mod_slot_t* slot = modHandler->getSlot(s); slot && slot->source) {
        // A source that no other slot uses is new to the list and gets the next order number; one
        // that is already in use keeps the number it has.
        bool usedElsewhere = false;
        for (int32_t i = 0; i < modHandler->getNumSlots() && !usedElsewhere; ++i)
            if (i != s && modHandler->getSlot(i)->source == slot->source)
                usedElsewhere = true;
        if (!usedElsewhere)
            slot->source->guiSortIndex = ++rowModel.orderCounter;
    }
    modHandler->rebuildRouteTable();
    if (listView)
        listView->notifyFrame(listView, Notify::ModMatrixModified);
}

}  // namespace ModMatrix
