#pragma once

// Where the entries of one pop-up level go: rows top to bottom in columns, a new column at each
// entry that starts one; separators are thin rows. Pixels of the level's own window.

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/popup/PopupMenu.h"

namespace gui {

struct PopupMetrics {
    int border = 1;
    int rowHeight = 20;
    int separatorHeight = 9;
    int checkWidth = 22;  // the check mark's column, left of the text
    int arrowWidth = 18;  // the sub-menu arrow's column, right of the text
    int textPadding = 6;
    int minColumnWidth = 80;
    int emptyHeight = 6;  // a menu without entries
    float fontSize = 14.0f;
};

struct PopupBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct PopupLayout {
    int width = 0, height = 0;
    std::vector<PopupBox> boxes;  // one per entry
};

// The advance width of a text in pixels.
using PopupTextMeasure = std::function<float(const std::u16string&)>;

// A positive maxHeight starts a new column where the next row would pass it.
PopupLayout layoutPopup(const std::vector<PopupItem>& items, const PopupTextMeasure& measure,
                        const PopupMetrics& metrics = PopupMetrics(), int maxHeight = 0);

// The entry under a point of the level, -1 for none (borders count as none).
int popupItemAt(const PopupLayout& layout, int x, int y);

// Whether the user can choose the entry (not a separator, not greyed or disabled, no sub-menu).
bool isChoosable(const PopupItem& item);

}  // namespace gui
