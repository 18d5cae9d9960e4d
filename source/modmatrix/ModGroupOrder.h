#pragma once

#include <string>
#include <utility>
#include <vector>

// The order of the modulation menus' groups: fixed reference lists of group-name prefixes rank
// the groups; drum groups and oscillator pages have sub-orders of their own. Each rule is a
// strict goes-before test for a stable sort; unranked groups come first.

// The position of the list entry the text begins with, or -1.
int rankByPrefix(const std::string& text, const char* const* list, int count);

bool sourceGroupGoesBefore(const std::string& a, const std::string& b);
bool targetGroupGoesBefore(const std::string& a, const std::string& b);

// A name's place under each rule, read once: a sort of many groups then compares numbers instead
// of reading both names at every comparison. Two places compare as their names do.
int sourceGroupPlace(const std::string& name);
struct TargetGroupPlace {
    bool drums;
    bool oscillator;
    int drumPart;
    int oscillatorPage;
    int rank;
};
TargetGroupPlace targetGroupPlace(const std::string& name);
bool targetGroupGoesBefore(const TargetGroupPlace& a, const TargetGroupPlace& b);

// A stable sort that stays inside the vector whatever the rule: the lists are short, and an
// inconsistent rule must not cost more than a wrong order.
template <typename T, typename GoesBefore>
void stableInsertionSort(std::vector<T>& items, GoesBefore goesBefore)
{
    for (size_t i = 1; i < items.size(); ++i) {
        T item = std::move(items[i]);
        size_t j = i;
        while (j > 0 && goesBefore(item, items[j - 1])) {
            items[j] = std::move(items[j - 1]);
            --j;
        }
        items[j] = std::move(item);
    }
}
