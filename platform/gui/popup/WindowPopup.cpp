/*
 * Runs a pop-up menu as a stack of levels, levels_[0] being the menu itself and each further one
 * the sub-menu of the entry marked opened in the level before. present opens the first level and
 * sits in a modal loop; events reach onEvent, which redraws, moves the highlight, opens or closes
 * deeper levels, or calls finish to end the loop. All levels share one canvas, used for measuring
 * as well as drawing, so a layout is complete before its level is drawn.
 */
#include "platform/gui/popup/WindowPopup.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "platform/gui/vector/NanoVG.h"
#include "platform/gui/window/Utf8Text.h"
#include "platform/gui/window/WindowSystem.h"

namespace gui {

namespace {

constexpr uint8_t kVirtualReturn = 0x0D;
constexpr uint8_t kVirtualEscape = 0x1B;
constexpr uint8_t kVirtualLeft = 0x25;
constexpr uint8_t kVirtualUp = 0x26;
constexpr uint8_t kVirtualRight = 0x27;
constexpr uint8_t kVirtualDown = 0x28;

std::mutex observerMutex;
WindowPopup::Observer observer;

void notify(const WindowPopup::LevelEvent& event)
{
    // The observer is called on a copy, outside the lock, so it may itself call setObserver
    // without a deadlock.
    WindowPopup::Observer copy;
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        copy = observer;
    }
    if (copy)
        copy(event);
}

nvg::NVGcolor grey(unsigned char v) { return nvg::nvgRGBA(v, v, v, 255); }

}  // namespace

struct WindowPopup::Level {
    // Points into the caller's menu, which must stay unchanged while the level is open. The boxes
    // in layout have the same indices.
    const std::vector<PopupItem>* items = nullptr;
    PopupLayout layout;
    std::unique_ptr<NativeWindow> window;
    int x = 0, y = 0;  // screen pixels
    int hover = -1;
    int opened = -1;  // the entry whose sub-menu is the next level
};

void WindowPopup::setObserver(Observer newObserver)
{
    std::lock_guard<std::mutex> lock(observerMutex);
    observer = std::move(newObserver);
}

WindowPopup::WindowPopup(WindowSystem& system, PopupMetrics metrics) : system_(system), metrics_(metrics) {}

WindowPopup::~WindowPopup()
{
    // The windows' event handlers hold this object's pointer, so the windows go first.
    closeLevelsFrom(0);
    if (canvas_)
        nvg::nvgDeleteCPU(canvas_);
}

// Gives 0 without a canvas, a font or a text, which leaves a column at its fixed parts. The
// measuring frame is cancelled, so nothing is painted. The font is set inside the frame because
// beginning a frame resets NanoVG's state.
float WindowPopup::textWidth(const std::u16string& text)
{
    if (!canvas_ || font_ < 0 || text.empty())
        return 0.0f;
    const std::string utf8 = utf8FromUtf16(text);
    nvg::nvgBeginFrame(canvas_, 1, 1, 1.0f);
    nvg::nvgFontFaceId(canvas_, font_);
    nvg::nvgFontSize(canvas_, metrics_.fontSize);
    const float width = nvg::nvgTextBounds(canvas_, 0, 0, utf8.c_str(), nullptr, nullptr);
    nvg::nvgCancelFrame(canvas_);
    return width;
}

int32_t WindowPopup::present(const PopupRequest& request)
{
    if (!request.menu)
        return kNoChoice;
    canvas_ = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    if (!canvas_)
        return kNoChoice;
    // Without font bytes font_ stays -1 and the menu appears without texts. The final 0 leaves the
    // bytes with the caller, so they must last as long as the canvas.
    if (request.font.data && request.font.size)
        font_ = nvg::nvgCreateFontMem(canvas_, "popup", const_cast<unsigned char*>(request.font.data),
                                      int(request.font.size), 0);
    done_ = false;
    armed_ = false;
    choice_ = kNoChoice;
    openLevel(&request.menu->items, request.x, request.y, request.x);
    // No window could be made, which counts as a dismissal.
    if (levels_.empty())
        return kNoChoice;
    // This pointer holds through the loop: the event handlers close levels from index 1 up, and
    // level 0 goes only after the ungrabs below.
    NativeWindow* first = levels_[0]->window.get();
    first->grabPointer();
    first->grabKeyboard();
    // The loop runs until finish sets done_. The second function marks the windows of the open
    // levels as the pop-up's own; it searches levels_ afresh, since sub-menus come and go
    // meanwhile.
    system_.runModal([this] { return done_; },
                     [this](NativeWindow* window) {
                         for (const std::unique_ptr<Level>& level : levels_)
                             if (level->window.get() == window)
                                 return true;
                         return false;
                     });
    first->ungrabKeyboard();
    first->ungrabPointer();
    closeLevelsFrom(0);
    return choice_;
}

// Lays out, places, creates and shows one level on top of the stack. parentLeft matters only for a
// sub-menu. When the window cannot be made the stack stays as it was, which present recognises by
// its being empty.
void WindowPopup::openLevel(const std::vector<PopupItem>* items, int x, int y, int parentLeft)
{
    auto level = std::make_unique<Level>();
    level->items = items;
    int screenWidth = 0, screenHeight = 0;
    const bool screenKnown = system_.screenSize(screenWidth, screenHeight);
    level->layout = layoutPopup(*items, [this](const std::u16string& text) { return textWidth(text); }, metrics_,
                                screenKnown ? screenHeight : 0);
    const int width = level->layout.width, height = level->layout.height;
    if (screenKnown) {
        // Sub-menus that do not fit to the right open to the left of their parent.
        if (x + width > screenWidth)
            x = levels_.empty() ? screenWidth - width : parentLeft - width;
        if (y + height > screenHeight)
            y = screenHeight - height;
        // Comes last, so a level larger than the screen shows its top left part.
        x = std::max(x, 0);
        y = std::max(y, 0);
    }
    level->x = x, level->y = y;
    level->window = system_.createPopup(x, y, width, height);
    if (!level->window)
        return;
    level->window->setEventHandler([this](const GuiEvent& event) { onEvent(event); });
    // The Level lives on the heap, so this reference survives the move into levels_ and any later
    // growth of the vector.
    Level& added = *level;
    levels_.push_back(std::move(level));
    draw(added);
    notify({int(levels_.size()) - 1, added.window->handle(), x, y, width, height, true});
}

void WindowPopup::closeLevelsFrom(size_t first)
{
    // Innermost first, and the observer is told before the pop while the window handle still
    // exists.
    while (levels_.size() > first) {
        Level& last = *levels_.back();
        notify({int(levels_.size()) - 1, last.window->handle(), last.x, last.y, last.layout.width,
                last.layout.height, false});
        levels_.pop_back();
    }
    // The level that is now innermost has no sub-menu any more, so its entry loses the highlight
    // that opened gave it. With first 0 no level is left to redraw.
    if (first > 0 && first <= levels_.size()) {
        levels_[first - 1]->opened = -1;
        draw(*levels_[first - 1]);
    }
}

// Repaints the whole level and copies it to its window; there is no partial update, so a change of
// hover or opened shows only after a call of this.
void WindowPopup::draw(Level& level)
{
    if (!canvas_ || !level.window)
        return;
    const int width = level.layout.width, height = level.layout.height;
    nvg::NVGcontext* c = canvas_;
    nvg::nvgBeginFrame(c, float(width), float(height), 1.0f);
    nvg::nvgBeginPath(c);
    nvg::nvgRect(c, 0, 0, float(width), float(height));
    nvg::nvgFillColor(c, grey(128));
    nvg::nvgFill(c);
    // The second fill is inset by the border, so the darker first one remains visible as a frame.
    const int b = metrics_.border;
    nvg::nvgBeginPath(c);
    nvg::nvgRect(c, float(b), float(b), float(width - 2 * b), float(height - 2 * b));
    nvg::nvgFillColor(c, grey(242));
    nvg::nvgFill(c);
    if (font_ >= 0) {
        nvg::nvgFontFaceId(c, font_);
        nvg::nvgFontSize(c, metrics_.fontSize);
        nvg::nvgTextAlign(c, nvg::NVG_ALIGN_LEFT | nvg::NVG_ALIGN_MIDDLE);
    }
    for (size_t i = 0; i < level.items->size(); ++i) {
        const PopupItem& item = (*level.items)[i];
        const PopupBox& box = level.layout.boxes[i];
        const float middle = float(box.top + box.bottom) * 0.5f;
        if (item.separator) {
            nvg::nvgBeginPath(c);
            nvg::nvgRect(c, float(box.left + 4), std::floor(middle), float(box.right - box.left - 8), 1.0f);
            nvg::nvgFillColor(c, grey(160));
            nvg::nvgFill(c);
            continue;
        }
        // The opener of a sub-menu stays lit while the pointer is away in that sub-menu.
        const bool lit = int(i) == level.hover || int(i) == level.opened;
        if (lit) {
            nvg::nvgBeginPath(c);
            nvg::nvgRect(c, float(box.left), float(box.top), float(box.right - box.left), float(box.bottom - box.top));
            nvg::nvgFillColor(c, nvg::nvgRGBA(0, 120, 215, 255));
            nvg::nvgFill(c);
        }
        const nvg::NVGcolor ink = item.grayed ? grey(lit ? 200 : 160) : lit ? grey(255) : grey(0);
        if (item.checked) {
            const float x0 = float(box.left + 6), cy = middle;
            nvg::nvgBeginPath(c);
            nvg::nvgMoveTo(c, x0, cy);
            nvg::nvgLineTo(c, x0 + 3.5f, cy + 4.0f);
            nvg::nvgLineTo(c, x0 + 10.0f, cy - 5.0f);
            nvg::nvgStrokeColor(c, ink);
            nvg::nvgStrokeWidth(c, 2.0f);
            nvg::nvgStroke(c);
        }
        if (item.hasSubMenu) {
            const float x1 = float(box.right - 8);
            nvg::nvgBeginPath(c);
            nvg::nvgMoveTo(c, x1 - 4.0f, middle - 4.0f);
            nvg::nvgLineTo(c, x1, middle);
            nvg::nvgLineTo(c, x1 - 4.0f, middle + 4.0f);
            nvg::nvgClosePath(c);
            nvg::nvgFillColor(c, ink);
            nvg::nvgFill(c);
        }
        if (font_ >= 0 && !item.text.empty()) {
            const std::string text = utf8FromUtf16(item.text);
            nvg::nvgFillColor(c, ink);
            nvg::nvgText(c, float(box.left + metrics_.checkWidth + metrics_.textPadding), middle, text.c_str(), nullptr);
        }
    }
    nvg::nvgEndFrame(c);
    // The pixels are read only after the frame has ended, as NanoVG renders its queued shapes
    // then.
    const nvg::NVGcanvas pixels = nvg::nvgCanvas(c);
    if (pixels.pixels)
        level.window->putImage(0, 0, pixels.width, pixels.height, pixels.pixels, pixels.stride);
}

bool WindowPopup::find(int screenX, int screenY, size_t& level, int& item) const
{
    // Innermost first, because a sub-menu pushed back from the screen's edge can cover its parent.
    // A point on a border returns true with item -1, so a press there does not dismiss the menu.
    for (size_t k = levels_.size(); k-- > 0;) {
        const Level& l = *levels_[k];
        const int x = screenX - l.x, y = screenY - l.y;
        if (x >= 0 && y >= 0 && x < l.layout.width && y < l.layout.height) {
            level = k;
            item = popupItemAt(l.layout, x, y);
            return true;
        }
    }
    return false;
}

// Moves the highlight of one level to item, -1 for none, and makes the deeper levels follow:
// another entry's sub-menu closes and the new entry's opens.
void WindowPopup::hover(size_t levelIndex, int item)
{
    Level& level = *levels_[levelIndex];
    if (item >= 0 && (*level.items)[size_t(item)].separator)
        item = -1;
    // Nothing to do if the highlight stays, except on an entry whose sub-menu is not open yet, as
    // after reaching it with the arrow keys; that one goes on to open it.
    if (level.hover == item && (item < 0 || level.opened == item || !(*level.items)[size_t(item)].hasSubMenu))
        return;
    level.hover = item;
    if (levelIndex + 1 < levels_.size() && level.opened != item)
        closeLevelsFrom(levelIndex + 1);
    draw(level);
    if (item >= 0 && level.opened != item)
        openSubMenuOf(levelIndex);
}

void WindowPopup::openSubMenuOf(size_t levelIndex)
{
    Level& level = *levels_[levelIndex];
    const int item = level.hover;
    if (item < 0)
        return;
    const PopupItem& entry = (*level.items)[size_t(item)];
    if (!entry.hasSubMenu || entry.grayed || entry.disabled)
        return;
    // This resets opened, so it must come before opened is set below. It also makes the new
    // sub-menu land at levelIndex + 1.
    closeLevelsFrom(levelIndex + 1);
    const PopupBox& box = level.layout.boxes[size_t(item)];
    level.opened = item;
    draw(level);
    // Raised by the border so that the sub-menu's first row lines up with its entry: for a box top
    // of 41 and a border of 1 the window starts 40 below the parent's top, and its first row at
    // 41.
    openLevel(&entry.subItems, level.x + box.right, level.y + box.top - metrics_.border, level.x);
}

// Only records the result. The windows close in present after the loop has ended, not inside one
// of their own event handlers.
void WindowPopup::finish(int32_t choice)
{
    choice_ = choice;
    done_ = true;
}

void WindowPopup::onEvent(const GuiEvent& event)
{
    if (done_)
        return;
    switch (event.kind) {
    case EventKind::kPaint:
        for (const std::unique_ptr<Level>& level : levels_)
            draw(*level);
        break;
    case EventKind::kMouseMove:
    case EventKind::kMouseDown:
    case EventKind::kMouseUp:
        onPointer(event);
        break;
    case EventKind::kKeyDown:
        onKey(event);
        break;
    default:
        break;
    }
}

void WindowPopup::onPointer(const GuiEvent& event)
{
    size_t level = 0;
    int item = -1;
    // Screen coordinates are used because, with the pointer grabbed, an event need not come from
    // the window under it.
    const bool inside = find(event.screenX, event.screenY, level, item);
    switch (event.kind) {
    case EventKind::kMouseMove:
        if (!inside) {
            // Off the menu: an open sub-menu stays, a plain highlight goes.
            Level& last = *levels_.back();
            if (last.hover >= 0 && last.opened != last.hover) {
                last.hover = -1;
                draw(last);
            }
            return;
        }
        armed_ = true;
        hover(level, item);
        return;
    case EventKind::kMouseDown:
        if (!inside) {
            finish(kNoChoice);
            return;
        }
        armed_ = true;
        hover(level, item);
        return;
    case EventKind::kMouseUp:
        // A release on a separator, a greyed entry or a sub-menu's holder leaves the menu open.
        // armed_ keeps the release of the click that opened the menu from choosing at once.
        if (inside && armed_ && item >= 0 && isChoosable((*levels_[level]->items)[size_t(item)]))
            finish((*levels_[level]->items)[size_t(item)].id);
        return;
    default:
        return;
    }
}

void WindowPopup::onKey(const GuiEvent& event)
{
    // Keys act on the innermost level only.
    Level& last = *levels_.back();
    const std::vector<PopupItem>& items = *last.items;
    switch (event.virtualKey) {
    case kVirtualEscape:
        if (levels_.size() > 1)
            closeLevelsFrom(levels_.size() - 1);
        else
            finish(kNoChoice);
        return;
    case kVirtualLeft:
        if (levels_.size() > 1)
            closeLevelsFrom(levels_.size() - 1);
        return;
    case kVirtualReturn:
    case kVirtualRight:
        if (last.hover < 0)
            return;
        if (items[size_t(last.hover)].hasSubMenu)
            openSubMenuOf(levels_.size() - 1);
        else if (event.virtualKey == kVirtualReturn && isChoosable(items[size_t(last.hover)]))
            finish(items[size_t(last.hover)].id);
        return;
    case kVirtualUp:
    case kVirtualDown: {
        const int count = int(items.size());
        const int step = event.virtualKey == kVirtualDown ? 1 : -1;
        int next = last.hover;
        for (int tries = 0; tries < count; ++tries) {
            // Wraps at both ends: with 5 entries, Down from 4 gives (4 + 1 + 5) % 5 = 0 and Up
            // from 0 gives 4. Without a highlight Down starts at the first entry and Up at the
            // last. The bound on tries ends the search when there are only separators.
            next = next < 0 ? (step > 0 ? 0 : count - 1) : (next + step + count) % count;
            if (!items[size_t(next)].separator)
                break;
        }
        if (count > 0 && next != last.hover) {
            last.hover = next;
            draw(last);
        }
        return;
    }
    default:
        return;
    }
}

}  // namespace gui
