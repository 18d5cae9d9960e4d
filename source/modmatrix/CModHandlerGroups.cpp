/*
 * Looks up sources and targets by their place in a group, sorts group members and relabels
 * oscillator groups. A group stores indices into sources_ or targets_, so a lookup turns the pair
 * (g, m) into a list index and then reads the record there. Lookups see just the visible groups,
 * which rebuildVisibleGroups refills, so group numbers may shift with a rebuild.
 */
#include "source/modmatrix/CModHandler.h"

#include <algorithm>
#include <cstring>

#include "CORE/StringUtils.h"
#include "source/modmatrix/ModGroupOrder.h"
#include "source/modmatrix/ModNames.h"

namespace {

// The pointer leads into the vector itself, so it must not be kept across a rebuild of the groups.
const ModGroup* groupAt(const std::vector<ModGroup>& groups, int32_t g)
{
    return (g >= 0 && g < static_cast<int32_t>(groups.size())) ? &groups[g] : nullptr;
}

// The member's list index, or -1 when the group, the member or the list entry is missing.
template <typename Entries>
int32_t memberIndex(const std::vector<ModGroup>& groups, const Entries& entries, int32_t g, int32_t m)
{
    const ModGroup* group = groupAt(groups, g);
    if (!group || m < 0 || m >= static_cast<int32_t>(group->members.size()))
        return -1;
    // With members {4, 9}, m = 1 yields 9, which counts only while the list has at least 10
    // entries.
    const int32_t index = group->members[m];
    return (index >= 0 && index < static_cast<int32_t>(entries.size())) ? index : -1;
}

template <typename Entries>
int32_t indexByName(const Entries& entries, const char* name)
{
    if (!name)
        return -1;
    // With duplicate names the lowest index wins.
    for (size_t j = 0; j < entries.size(); ++j)
        if (modRecordHasName(entries[j]->record, name))
            return static_cast<int32_t>(j);
    return -1;
}

bool naturalBefore(const char* a, const char* b) { return Core::compare_natural_nocase(a, b) < 0; }

// '|' separates a group's pages, so a '|' the user typed in a name must not become one.
std::string groupLabelOf(const char* name)
{
    std::string label = name ? name : "";
    std::replace(label.begin(), label.end(), '|', '/');
    return label;
}

}  // namespace

const ModGroup* CModHandler::getSourceGroupByIndex(int32_t g) const { return groupAt(visibleSourceGroups_, g); }

int32_t CModHandler::getSourceGroupSize(int32_t g) const
{
    const ModGroup* group = getSourceGroupByIndex(g);
    return group ? static_cast<int32_t>(group->members.size()) : 0;
}

mod_source_t* CModHandler::getGroupSource(int32_t g, int32_t m) const
{
    const int32_t index = getGroupSourceIndex(g, m);
    return index < 0 ? nullptr : sources_[index]->record;
}

const char* CModHandler::getGroupSourceDisplayName(int32_t g, int32_t m) const
{
    const mod_source_t* source = getGroupSource(g, m);
    return source ? source->displayName : nullptr;
}

int32_t CModHandler::getGroupSourceIndex(int32_t g, int32_t m) const
{
    return memberIndex(visibleSourceGroups_, sources_, g, m);
}

const ModGroup* CModHandler::getTargetGroup(int32_t g) const { return groupAt(visibleTargetGroups_, g); }

int32_t CModHandler::getTargetGroupSize(int32_t g) const
{
    const ModGroup* group = getTargetGroup(g);
    return group ? static_cast<int32_t>(group->members.size()) : 0;
}

mod_target_t* CModHandler::getGroupTarget(int32_t g, int32_t m) const
{
    const int32_t index = getGroupTargetIndex(g, m);
    return index < 0 ? nullptr : targets_[index]->record;
}

const char* CModHandler::getGroupTargetDisplayName(int32_t g, int32_t m) const
{
    const mod_target_t* target = getGroupTarget(g, m);
    return target ? target->displayName.c_str() : nullptr;
}

int32_t CModHandler::getGroupTargetIndex(int32_t g, int32_t m) const
{
    return memberIndex(visibleTargetGroups_, targets_, g, m);
}

int32_t CModHandler::findSourceIndexByName(const char* name) const { return indexByName(sources_, name); }

// A match on the first entry is reported as 0 here, whereas findTargetByName answers nullptr for
// it.
int32_t CModHandler::findTargetIndexByName(const char* name) const { return indexByName(targets_, name); }

// Sorts the visible copies alone: the next rebuildVisibleGroups takes the members in the order of
// allSourceGroups_ again, so the sort must then be repeated. Indices are used unchecked, relying
// on the refill having kept only members inside sources_.
void CModHandler::sortSourceGroupMembers()
{
    for (ModGroup& group : visibleSourceGroups_)
        stableInsertionSort(group.members, [this](int32_t a, int32_t b) {
            return sources_[a]->record->orderNumber < sources_[b]->record->orderNumber;
        });
}

void CModHandler::sortTargetGroupMembers()
{
    for (ModGroup& group : visibleTargetGroups_)
        stableInsertionSort(group.members, [this](int32_t ia, int32_t ib) {
            const mod_target_t* a = targets_[ia]->record;
            const mod_target_t* b = targets_[ib]->record;
            // Two slot strengths compare by shown name and ignore orderNumber; against another
            // kind, orderNumber decides.
            if (a->moduleKind() == kModKindSlotStrength) {
                if (b->moduleKind() == kModKindSlotStrength)
                    return naturalBefore(a->displayName, b->displayName);
                return a->orderNumber < b->orderNumber;
            }
            // For two effects the name is only a tie-break: orders 3 and 5 decide at once, 5 and 5
            // fall to the names.
            if (a->orderNumber == b->orderNumber && a->moduleKind() == kModKindEffect && b->moduleKind() == kModKindEffect)
                return naturalBefore(a->displayName, b->displayName);
            return a->orderNumber < b->orderNumber;
        });
}

// Replaces the text up to the first '|' and keeps the page part: with prefix "Osc " and suffix
// "A|B", "Osc 1|Pitch" becomes "Osc A/B|Pitch". A null suffix leaves the bare prefix as label. The
// prefix stays in front, so a later rename can find the group again.
void CModHandler::renameOscillatorGroups(const char* prefix, const char* suffix)
{
    if (!prefix)
        return;
    const std::string head = std::string(prefix) + groupLabelOf(suffix);
    const size_t prefixLength = std::strlen(prefix);
    // Visible groups are copies with their own names, so renaming just the full list would show
    // the old label until the next rebuild.
    for (std::vector<ModGroup>* groups : {&allTargetGroups_, &visibleTargetGroups_})
        for (ModGroup& group : *groups) {
            if (group.name.compare(0, prefixLength, prefix) != 0)
                continue;
            const size_t bar = group.name.find('|');
            // A group that carries the label already would get the same name back; a preset
            // load labels every oscillator whether its name changed or not.
            const size_t labelEnd = bar == std::string::npos ? group.name.size() : bar;
            if (labelEnd == head.size() && group.name.compare(0, labelEnd, head) == 0 &&
                group.name.size() <= ModGroup::kNameLength)
                continue;
            const std::string rest = bar == std::string::npos ? std::string() : group.name.substr(bar);
            // The cut is made at the end, so an overlong name loses its page part first.
            group.name = (head + rest).substr(0, ModGroup::kNameLength);
        }
}
