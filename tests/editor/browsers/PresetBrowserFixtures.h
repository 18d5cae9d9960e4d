#pragma once

// A preset strip of the factory skin in a core's open editor, over a kind of its own on a
// temporary folder, with the native pop-up, the text fields, the file dialogs, the program
// starts and the message boxes scripted.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CFileSelector.h"
#include "editor/TopBarFixtures.h"
#include "editor/presets/PresetKindFixtures.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/popup/PopupMenu.h"
#include "support/FakeTextField.h"
#include "platform/os/OsProcess.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/skin/SkinViewFactories.h"

namespace presetbrowsertest {

// Chooses the entry whose text is asked for next (searching sub-menus too), or nothing; writes
// down every menu shown.
class ChoosingPopup : public gui::PopupPresenter {
public:
    struct Shared {
        std::vector<gui::PopupMenu> shown;
        std::vector<gui::PopupRequest> requests;
        std::vector<std::string> wanted;  // "" chooses nothing
    };
    explicit ChoosingPopup(Shared* shared) : shared_(shared) {}

    int32_t present(const gui::PopupRequest& request) override
    {
        shared_->shown.push_back(*request.menu);
        shared_->requests.push_back(request);
        if (shared_->wanted.empty())
            return gui::kNoChoice;
        const std::string want = shared_->wanted.front();
        shared_->wanted.erase(shared_->wanted.begin());
        return find(request.menu->items, want);
    }

    static int32_t find(const std::vector<gui::PopupItem>& items, const std::string& text)
    {
        for (const gui::PopupItem& item : items) {
            if (item.hasSubMenu) {
                const int32_t inner = find(item.subItems, text);
                if (inner != gui::kNoChoice)
                    return inner;
            } else if (!item.separator && presetkindtest::narrow(item.text) == text) {
                return item.id;
            }
        }
        return gui::kNoChoice;
    }

private:
    Shared* shared_;
};

class PresetBrowserWorld {
public:
    // Where the strip sits in the frame.
    static constexpr double kLeft = 300, kTop = 400;

    explicit PresetBrowserWorld(const std::vector<std::string>& files, int32_t style = 0) : folder(files)
    {
        gui::installPopupPresenter(std::make_unique<ChoosingPopup>(&popups));
        auto owned = std::make_unique<gui::FakeTextFields>();
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        Merra::CFileSelector::installBackend([this](const Merra::CFileSelector::Request& request,
                                                    std::vector<std::string>& paths) {
            dialogs.push_back(request);
            if (dialogAnswer.empty())
                return false;
            paths.push_back(dialogAnswer);
            return true;
        });
        os::installProcessStarter([this](const std::vector<std::string>& arguments) {
            started.push_back(arguments);
            return true;
        });
        frame = editorWorld.open();
        boxes.boxes.clear();  // what opening the editor told the user
        kind = std::make_unique<presetkindtest::XPresetKind>(folder.path());
        kind->rescanPresets();
        build(style);
    }
    ~PresetBrowserWorld()
    {
        removeBrowser();
        editorWorld.close();
        kind.reset();
        os::installProcessStarter(nullptr);
        Merra::CFileSelector::installBackend(nullptr);
        gui::installTextFieldMaker(nullptr);
        gui::installPopupPresenter(nullptr);
    }
    PresetBrowserWorld(const PresetBrowserWorld&) = delete;
    PresetBrowserWorld& operator=(const PresetBrowserWorld&) = delete;

    void build(int32_t style)
    {
        removeBrowser();
        Merra::CSkinFile::browserinfo_item_t item = Merra::getSkinFile()->getBrowserInfo("common.presetbrowser");
        item.pos.offset(Merra::CPoint(kLeft, kTop));
        browser = Merra::createPresetBrowser(item, frame, kind.get(), style);
        frame->addView(browser);
    }
    void removeBrowser()
    {
        if (browser && frame)
            frame->removeView(browser);
        browser = nullptr;
    }
    // A click at a point of the strip (its own coordinates), pressed and released.
    void click(double x, double y, Merra::CButtonState buttons)
    {
        Merra::CPoint at(kLeft + x, kTop + y);
        frame->onMouseDown(at, buttons);
        Merra::CPoint up(kLeft + x, kTop + y);
        frame->onMouseUp(up, buttons & ~Merra::kDoubleClick);
    }
    void clickCentreOf(Merra::CView* child, Merra::CButtonState buttons = Merra::kLButton)
    {
        const Merra::CRect r = child->getViewSize();
        click((r.left + r.right) / 2, (r.top + r.bottom) / 2, buttons);
    }
    // Opens the full menu with a right click on the name and chooses the entry of that text.
    void choose(const std::string& text)
    {
        popups.wanted.push_back(text);
        click(10, 10, Merra::kRButton);
    }
    const preset_entry_t* current() { return kind->getPresetEntry(kind->getCurrentIndex()); }

    presetkindtest::PresetFolder folder;
    presetkindtest::RecordingMessageBoxes boxes;
    topbartest::FactorySkinEditor editorWorld;
    ChoosingPopup::Shared popups;
    gui::FakeTextFields* fields = nullptr;
    std::vector<Merra::CFileSelector::Request> dialogs;
    std::string dialogAnswer;
    std::vector<std::vector<std::string>> started;
    Merra::CFrame* frame = nullptr;
    std::unique_ptr<presetkindtest::XPresetKind> kind;
    CPresetBrowser* browser = nullptr;  // held by the frame
};

}  // namespace presetbrowsertest
