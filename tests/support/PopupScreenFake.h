#pragma once

// A fake window system with a screen of a given size on which native pop-up menus open as
// windows of their own, so that the menu's nested modal loop runs as it does on X11. Each level
// is handed, as it opens, to the test's inspector with its entries, their boxes and its picture;
// the inspector scripts what the user does next (hovering an entry, Escape). A modal loop left
// without input is sent Escape and counted, so that a test fails instead of hanging.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/popup/PopupLayout.h"
#include "platform/gui/popup/PopupMenu.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "support/PngFile.h"

namespace nvg {
struct NVGcontext;
}

namespace testsupport {

struct OpenPopupLevel {
    int level = 0;
    uintptr_t handle = 0;
    int x = 0, y = 0, width = 0, height = 0;  // screen pixels
    const std::vector<gui::PopupItem>* items = nullptr;
    gui::PopupLayout layout;  // each entry's box in the level's pixels
    RgbaImage picture;        // what the level put on its window last
};

class PopupScreenFake : public gui::FakeWindowSystem {
public:
    using Inspector = std::function<void(const OpenPopupLevel&)>;

    PopupScreenFake();
    ~PopupScreenFake() override;

    bool canMakePopups() const override { return true; }
    bool screenSize(int& width, int& height) override;
    void setScreenSize(int width, int height) { screenWidth_ = width, screenHeight_ = height; }
    std::unique_ptr<gui::NativeWindow> createPopup(int x, int y, int width, int height) override;

    // Told of every level that opens, on the GUI thread inside the menu's loop.
    void setInspector(Inspector inspector) { inspector_ = std::move(inspector); }
    // Scripted input for an open level: the pointer onto one of its entries (opening its
    // sub-menu), and Escape (closing the innermost level).
    void hoverEntry(const OpenPopupLevel& level, size_t entry);
    void pressEscape(uintptr_t window);

    int menusShown() const { return menusShown_; }
    // Modal loops that waited without input and were sent Escape.
    int stuckLoops() const { return stuckLoops_; }

protected:
    int drainEvents() override;

private:
    class Presenter;
    void levelChanged(int level, uintptr_t handle, int x, int y, int width, int height, bool open);

    Inspector inspector_;
    const gui::PopupRequest* request_ = nullptr;  // the menu being shown
    std::vector<const std::vector<gui::PopupItem>*> levelItems_;
    // The sub-menus that the scripted hovers open, in order: (level, entry).
    std::deque<std::pair<size_t, size_t>> pendingHovers_;
    float measure(const std::u16string& text) const;
    nvg::NVGcontext* measureCanvas_ = nullptr;
    int measureFont_ = -1;
    uintptr_t lastPopup_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    int idleDrains_ = 0;
    int stuckLoops_ = 0;
    int menusShown_ = 0;
};

}  // namespace testsupport
