/*
 * Plays the user and the screen for pop-up menus. The constructor installs a presenter, which runs
 * each request through gui::WindowPopup on this fake, and an observer, which reports levels
 * opening and closing to levelChanged. That works out the level's entries, boxes and picture and
 * calls the inspector, whose hoverEntry and pressEscape calls script input back to the window.
 * drainEvents watches for a modal loop that gets no input and sends it Escape.
 */
#include "support/PopupScreenFake.h"

#include "platform/gui/popup/WindowPopup.h"
#include "platform/gui/vector/NanoVG.h"
#include "platform/gui/window/InputTranslator.h"
#include "platform/gui/window/Utf8Text.h"

namespace testsupport {

namespace {

constexpr uint32_t kEscapeKeysym = 0xff1b;
// Drains without input before a waiting modal loop counts as stuck: far more than a menu's own
// painting and posted work take.
constexpr int kIdleDrainsOfAStuckLoop = 2000;

}  // namespace

// Shows each menu through the pop-up windows as the X11 system would, keeping the request so
// that each level's entries and boxes can be told.
class PopupScreenFake::Presenter : public gui::PopupPresenter {
public:
    explicit Presenter(PopupScreenFake& screen) : screen_(screen) {}
    int32_t present(const gui::PopupRequest& request) override
    {
        ++screen_.menusShown_;
        // Set only while the menu is up; levelChanged ignores a level opening without it.
        screen_.request_ = &request;
        screen_.levelItems_.clear();
        screen_.pendingHovers_.clear();
        nvg::NVGcontext* canvas = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
        screen_.measureCanvas_ = canvas;
        // The zero leaves ownership of the font bytes with the request. A font index of -1 makes
        // measure return 0.
        screen_.measureFont_ = canvas && request.font.data
                                   ? nvg::nvgCreateFontMem(canvas, "popup", const_cast<unsigned char*>(request.font.data),
                                                           int(request.font.size), 0)
                                   : -1;
        const int32_t chosen = gui::WindowPopup(screen_).present(request);
        // The pointers are cleared before the caller goes on, and the canvas is deleted only once
        // nothing here refers to it.
        screen_.request_ = nullptr;
        screen_.measureCanvas_ = nullptr;
        if (canvas)
            nvg::nvgDeleteCPU(canvas);
        return chosen;
    }

private:
    PopupScreenFake& screen_;
};

PopupScreenFake::PopupScreenFake()
{
    gui::installPopupPresenter(std::make_unique<Presenter>(*this));
    gui::WindowPopup::setObserver([this](const gui::WindowPopup::LevelEvent& event) {
        levelChanged(event.level, event.handle, event.x, event.y, event.width, event.height, event.open);
    });
}

PopupScreenFake::~PopupScreenFake()
{
    // Both hooks hold a reference to this object, so they have to go before it does.
    gui::WindowPopup::setObserver(nullptr);
    gui::installPopupPresenter(nullptr);
}

bool PopupScreenFake::screenSize(int& width, int& height)
{
    // Until setScreenSize gives two positive numbers there is no size, and the arguments stay
    // untouched.
    if (screenWidth_ <= 0 || screenHeight_ <= 0)
        return false;
    width = screenWidth_, height = screenHeight_;
    return true;
}

std::unique_ptr<gui::NativeWindow> PopupScreenFake::createPopup(int x, int y, int width, int height)
{
    std::unique_ptr<gui::NativeWindow> window = FakeWindowSystem::createPopup(x, y, width, height);
    // drainEvents sends its Escape to the window created last.
    if (window)
        lastPopup_ = window->handle();
    return window;
}

// The same measure as the pop-up's own: the request's font at the default size.
float PopupScreenFake::measure(const std::u16string& text) const
{
    if (!measureCanvas_ || measureFont_ < 0 || text.empty())
        return 0.0f;
    const std::string utf8 = gui::utf8FromUtf16(text);
    // Text is measured inside a frame at pixel ratio 1, which is then cancelled since nothing is
    // to be drawn.
    nvg::nvgBeginFrame(measureCanvas_, 1, 1, 1.0f);
    nvg::nvgFontFaceId(measureCanvas_, measureFont_);
    nvg::nvgFontSize(measureCanvas_, gui::PopupMetrics().fontSize);
    const float width = nvg::nvgTextBounds(measureCanvas_, 0, 0, utf8.c_str(), nullptr, nullptr);
    nvg::nvgCancelFrame(measureCanvas_);
    return width;
}

void PopupScreenFake::levelChanged(int level, uintptr_t handle, int x, int y, int width, int height, bool open)
{
    if (!open || !request_ || level < 0) {
        // Closing a level drops it and those below it: with levels 0 to 2 open, closing 1 leaves
        // only 0.
        if (!open && level >= 0 && size_t(level) < levelItems_.size())
            levelItems_.resize(size_t(level));
        return;
    }
    const std::vector<gui::PopupItem>* items = &request_->menu->items;
    if (level > 0) {
        // A sub-menu opens only on a scripted hover, the oldest not yet answered.
        if (pendingHovers_.empty())
            return;
        const auto [parent, entry] = pendingHovers_.front();
        pendingHovers_.pop_front();
        // A hover on level 0 can open level 1 and no other. One that does not match has already
        // left the queue and is not tried again.
        if (parent + 1 != size_t(level) || parent >= levelItems_.size())
            return;
        items = &(*levelItems_[parent])[entry].subItems;
    }
    // Cutting the list to the level's number first makes the push land at that index, replacing
    // what was open there.
    levelItems_.resize(size_t(level));
    levelItems_.push_back(items);
    OpenPopupLevel shown;
    shown.level = level;
    shown.handle = handle;
    shown.x = x, shown.y = y, shown.width = width, shown.height = height;
    shown.items = items;
    int screenWidth = 0, screenHeight = 0;
    // Without a screen size the height stays 0 and is passed to the layout as such.
    screenSize(screenWidth, screenHeight);
    shown.layout = gui::layoutPopup(*items, [this](const std::u16string& text) { return measure(text); },
                                    gui::PopupMetrics(), screenHeight);
    if (gui::FakeWindow* window = this->window(handle); window && !window->images().empty()) {
        const Image& last = window->images().back();
        shown.picture.width = last.width;
        shown.picture.height = last.height;
        shown.picture.pixels = last.rgba;
    }
    // Called last, when levelItems_ is up to date, because the inspector may script the next hover
    // from here.
    if (inspector_)
        inspector_(shown);
}

void PopupScreenFake::hoverEntry(const OpenPopupLevel& level, size_t entry)
{
    if (entry >= level.layout.boxes.size())
        return;
    const gui::PopupBox& box = level.layout.boxes[entry];
    // Queued before the input is scripted, so that the sub-menu finds its parent entry when it
    // opens.
    if ((*level.items)[entry].hasSubMenu)
        pendingHovers_.emplace_back(size_t(level.level), entry);
    gui::RawInput input;
    input.type = gui::RawInput::kMotion;
    // The middle of the box, in the level's own pixels: edges at 10 and 30 give 20.
    input.x = (box.left + box.right) / 2;
    input.y = (box.top + box.bottom) / 2;
    script(level.handle, input);
}

void PopupScreenFake::pressEscape(uintptr_t window)
{
    gui::RawInput input;
    input.type = gui::RawInput::kKeyPress;
    input.keysym = kEscapeKeysym;
    script(window, input);
}

int PopupScreenFake::drainEvents()
{
    const int delivered = FakeWindowSystem::drainEvents();
    // Any delivered event, or being outside a modal loop, starts the count afresh; only an
    // unbroken run of idle drains counts as stuck.
    if (!inModalLoop() || delivered > 0) {
        idleDrains_ = 0;
        return delivered;
    }
    if (++idleDrains_ >= kIdleDrainsOfAStuckLoop) {
        // Starting again from zero gives the Escape time to work. A loop that still waits is
        // counted and sent another after 2000 more idle drains.
        idleDrains_ = 0;
        ++stuckLoops_;
        pressEscape(lastPopup_);
    }
    return delivered;
}

}  // namespace testsupport
