/*
 * Places the entries of one pop-up level and answers hit tests on the result. layoutPopup walks
 * the list once per column: it first finds where the column ends, then its width, then gives each
 * entry its box. The boxes keep the order of the entries, so an index from popupItemAt is also an
 * index into the items.
 */
#include "platform/gui/popup/PopupLayout.h"

#include <algorithm>
#include <cmath>

namespace gui {

PopupLayout layoutPopup(const std::vector<PopupItem>& items, const PopupTextMeasure& measure,
                        const PopupMetrics& metrics, int maxHeight)
{
    PopupLayout layout;
    layout.boxes.resize(items.size());
    const auto rowHeight = [&metrics](const PopupItem& item) {
        return item.separator ? metrics.separatorHeight : metrics.rowHeight;
    };
    int x = metrics.border;
    int tallest = 0;
    size_t first = 0;
    while (first < items.size()) {
        size_t end = first + 1;
        int columnHeight = rowHeight(items[first]);
        while (end < items.size() && !items[end].columnBreak) {
            // A list taller than the room goes on in a new column, so every entry stays reachable.
            const int next = rowHeight(items[end]);
            // The border counts at top and bottom. With rows of 20, a border of 1 and maxHeight
            // 62, three rows fit exactly (40 + 20 + 2 = 62) and a fourth starts a new column. The
            // column's first row is taken untested, so each column advances the walk.
            if (maxHeight > 0 && columnHeight + next + 2 * metrics.border > maxHeight)
                break;
            columnHeight += next;
            ++end;
        }
        int width = metrics.minColumnWidth;
        for (size_t i = first; i < end; ++i)
            if (!items[i].separator) {
                const float text = measure ? measure(items[i].text) : 0.0f;
                // With the default metrics a text of 30.2 pixels needs 22 + 31 + 12 + 18 = 83,
                // which widens the column past its minimum of 80.
                width = std::max(width, metrics.checkWidth + int(std::ceil(text)) + 2 * metrics.textPadding +
                                            metrics.arrowWidth);
            }
        int y = metrics.border;
        for (size_t i = first; i < end; ++i) {
            const int height = rowHeight(items[i]);
            layout.boxes[i] = {x, y, x + width, y + height};
            y += height;
        }
        tallest = std::max(tallest, y - metrics.border);
        x += width;
        first = end;
    }
    if (items.empty()) {
        x += metrics.minColumnWidth;
        tallest = metrics.emptyHeight;
    }
    layout.width = x + metrics.border;
    layout.height = tallest + 2 * metrics.border;
    return layout;
}

int popupItemAt(const PopupLayout& layout, int x, int y)
{
    for (size_t i = 0; i < layout.boxes.size(); ++i)
        if (layout.boxes[i].contains(x, y))
            return int(i);
    return -1;
}

bool isChoosable(const PopupItem& item)
{
    return !item.separator && !item.grayed && !item.disabled && !item.hasSubMenu && item.id >= 0;
}

}  // namespace gui
