#pragma once

// The pop-up menu on a window system's own pop-up windows: one window per open level, drawn
// by the vector canvas on the CPU and copied in with putImage, the pointer and the keyboard
// grabbed by the first level, and a nested modal loop in which other windows keep painting while
// their input waits. Hovering an entry with a sub-menu opens it, a click (or Return) on an entry
// chooses it, Escape closes the innermost level, a press outside every level dismisses.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/popup/PopupLayout.h"
#include "platform/gui/popup/PopupMenu.h"
#include "platform/gui/window/GuiEvent.h"

namespace nvg {
struct NVGcontext;
}

namespace gui {

class WindowSystem;

class WindowPopup : public PopupPresenter {
public:
    // A level's window as it opens (open true) or closes.
    struct LevelEvent {
        int level;
        uintptr_t handle;
        int x, y, width, height;  // screen pixels
        bool open;
    };
    using Observer = std::function<void(const LevelEvent&)>;

    explicit WindowPopup(WindowSystem& system, PopupMetrics metrics = PopupMetrics());
    ~WindowPopup() override;

    int32_t present(const PopupRequest& request) override;

    // Told on the GUI thread of every level that opens or closes; for tests.
    static void setObserver(Observer observer);

private:
    struct Level;

    void openLevel(const std::vector<PopupItem>* items, int x, int y, int parentLeft);
    void closeLevelsFrom(size_t level);
    void draw(Level& level);
    void onEvent(const GuiEvent& event);
    void onPointer(const GuiEvent& event);
    void onKey(const GuiEvent& event);
    // The level and entry under a screen point; false outside every level.
    bool find(int screenX, int screenY, size_t& level, int& item) const;
    void hover(size_t level, int item);
    void openSubMenuOf(size_t level);
    void finish(int32_t choice);
    float textWidth(const std::u16string& text);

    WindowSystem& system_;
    PopupMetrics metrics_;
    nvg::NVGcontext* canvas_ = nullptr;
    int font_ = -1;
    std::vector<std::unique_ptr<Level>> levels_;
    bool done_ = false;
    bool armed_ = false;  // a release chooses only after the pointer moved or pressed in the menu
    int32_t choice_ = kNoChoice;
};

}  // namespace gui
