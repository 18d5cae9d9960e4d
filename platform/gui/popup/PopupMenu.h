#pragma once

// A native pop-up menu as the window platform shows it: entries with their UTF-16 texts and
// command ids, nested sub-menus, and the presenter that shows one modally and returns the
// chosen command. Presenters run on the GUI thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace gui {

class NativeWindow;

struct PopupItem {
    std::u16string text;
    int32_t id = -1;  // the command id; -1 for separators and sub-menu holders
    bool separator = false;
    bool grayed = false;       // shown greyed, cannot be chosen
    bool disabled = false;     // cannot be chosen
    bool checked = false;      // shows a check mark
    bool columnBreak = false;  // starts a new column
    bool hasSubMenu = false;
    std::vector<PopupItem> subItems;  // the sub-menu's entries
};

struct PopupMenu {
    std::vector<PopupItem> items;
};

// The font the pop-up draws with: font file bytes owned by the caller.
struct PopupFont {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct PopupRequest {
    const PopupMenu* menu = nullptr;
    int x = 0, y = 0;  // the top-left corner in screen pixels
    NativeWindow* owner = nullptr;  // may be null
    PopupFont font;
};

constexpr int32_t kNoChoice = -1;

class PopupPresenter {
public:
    virtual ~PopupPresenter() = default;
    // Blocks until the user chose (the command id) or dismissed (kNoChoice).
    virtual int32_t present(const PopupRequest& request) = 0;
};

// The pop-up of a script: returns the queued choices in order, then none; writes down what it
// was asked to show.
class FakePopupChooser : public PopupPresenter {
public:
    struct Shown {
        PopupMenu menu;
        int x, y;
        NativeWindow* owner;
    };

    int32_t present(const PopupRequest& request) override;

    void queueChoice(int32_t id) { choices_.push_back(id); }
    void queueNone() { choices_.push_back(kNoChoice); }
    const std::vector<Shown>& shown() const { return shown_; }

private:
    std::deque<int32_t> choices_;
    std::vector<Shown> shown_;
};

// Shows the pop-up through the installed presenter; without one, through the active window
// system's pop-up windows (X11), or where it has none, a chooser that chooses nothing.
int32_t presentPopup(const PopupRequest& request);
// Tests install their own; null puts the default back.
void installPopupPresenter(std::unique_ptr<PopupPresenter> presenter);

}  // namespace gui
