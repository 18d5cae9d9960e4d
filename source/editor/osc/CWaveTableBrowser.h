#pragma once

// The name field with previous and next arrows that shows what an oscillator, or one sample slot
// of it, plays, and lets the user choose a basic shape, a wavetable, a sample or one of the
// special sources (freeform, resample, granular without a sample).

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_ObjectConstructorInfoBase.h"
#include "source/editor/osc/WaveTableBrowserContent.h"

class CQuorvel;

namespace Core::Threads {
struct CTaskThread;
}

namespace Merra {
class CBitmap;
class CCustomOptionMenu;
class COptionMenu;
class CSoundBrowserContainer;
}  // namespace Merra

// Two styles, chosen by the configuration key "OldStyleSoundBrowser": exactly "true" builds the
// browser's own content lists and pop-up menu on a background job; anything else hands the
// choice to the oscillator's sound browser and builds nothing. GUI thread, except the job, which
// only builds a fresh content record and posts it to the GUI event loop.
class CWaveTableBrowser : public Merra::CControl, public CControlListener {
public:
    using CEntry = WaveTableBrowserEntry;
    using CContent = WaveTableBrowserContent;

    // Content kinds the browser lists.
    static constexpr int32_t kKindShapes = 1;
    static constexpr int32_t kKindWavetables = 2;
    static constexpr int32_t kKindSamples = 4;
    static constexpr int32_t kKindGranular = 8;

    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;

        double left = 0, top = 0, right = 0, bottom = 0;
        Merra::CFrame* frame = nullptr;
        int32_t oscillator = 0;
        int32_t slot = 0;
        CQuorvel* core = nullptr;
        Merra::CBitmap* previousArrow = nullptr;  // each may be null
        Merra::CBitmap* nextArrow = nullptr;
        Merra::CBitmap* menuButton = nullptr;
        double bitmapOffsetX = 0, bitmapOffsetY = 0;
        int32_t contentKinds = 0;
        bool hidden = false;
        bool stackerAware = false;
    };

    explicit CWaveTableBrowser(const CInfo& info);
    ~CWaveTableBrowser() override;
    CWaveTableBrowser(const CWaveTableBrowser&) = delete;
    CWaveTableBrowser& operator=(const CWaveTableBrowser&) = delete;

    // ---- Merra::CView ----
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    bool onWheel(const Merra::CPoint& where, float distance, const Merra::CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    // The same settings, name and current entry, with content of its own (a rebuild).
    Merra::CView* newCopy() const override;
    const char* getClassName() const override { return "CWaveTableBrowser"; }

    // ---- CControlListener: a choice in the pop-up menu or one of its sub-menus ----
    void valueChanged(Merra::CControl* control) override;
    int32_t controlModifierClicked(Merra::CControl*, Merra::CButtonState) override { return 0; }
    void controlBeginEdit(Merra::CControl*) override {}
    void controlEndEdit(Merra::CControl*) override {}
    using Merra::CControl::valueChanged;

    // Old style: a content rebuild on a background job (dropped while one runs, then run once
    // more when it is done); new style: only the name is refreshed.
    void fire_update_thread();
    int32_t getSlotIndex() const { return slot_; }
    // Edits another slot; the slot's failure flag.
    int32_t setSlotIndex(int32_t slot);
    void refreshName();
    void setNameFromReference(const char* reference);
    void setNameForEntry(int32_t id);
    // Applies a choice to the oscillator: the entry's load, the generator mode and source kind.
    void selectEntry(int32_t id, int32_t slot);
    // Checks the item tagged id in the menu or its sub-menus at any depth, and the sub-menu items
    // that lead to it; true when found.
    static bool checkMenuEntry(Merra::COptionMenu* menu, int32_t id);

    // ---- The content rebuild: the update job's, static so that it never reaches the view ----
    using ContentRecords = std::vector<WaveTableContentSnapshot::Record>;
    static void rebuildContentLists(CContent& content, const WaveTableContentSnapshot& snapshot, int32_t kinds,
                                    int32_t currentId);
    static void addContentEntries(CContent& content, int32_t kind, std::list<CEntry>& list,
                                  const ContentRecords& records, const CExpansion* expansion);
    // One expansion's sections; the top level also holds the special entries and basic shapes.
    static void fillMenu(const CContent& content, std::vector<WaveTableMenuItem>& menu,
                         const WaveTableContentSnapshot::Expansion* expansion, bool topLevel, int32_t kinds,
                         int32_t currentId);

    void setSoundBrowser(Merra::CSoundBrowserContainer* browser) { soundBrowser_ = browser; }
    Merra::CSoundBrowserContainer* getSoundBrowser() const { return soundBrowser_; }

    // ---- State, read by the views around and by tests ----
    const std::string& getName() const { return name_; }
    int32_t getCurrentEntryId() const { return currentId_; }
    bool getFailureFlag() const { return failure_; }
    bool isOldStyle() const { return oldStyle_; }
    bool isUpdating() const { return updating_.load(std::memory_order_acquire); }
    bool isStackerAware() const { return info_.stackerAware; }
    int32_t getContentKinds() const { return info_.contentKinds; }
    const CInfo& getInfo() const { return info_; }
    // Null until the first rebuild has been swapped in.
    const CContent* getContent() const { return content_.get(); }
    Merra::CCustomOptionMenu* getPopupMenu() const { return popupMenu_; }
    const std::vector<Merra::COptionMenu*>& getSubMenus() const { return subMenus_; }
    const Merra::CRect& getPreviousRect() const { return previousRect_; }
    const Merra::CRect& getNextRect() const { return nextRect_; }
    const Merra::CRect& getMenuButtonRect() const { return menuButtonRect_; }
    // Waits for the running rebuild's job to end (its result still has to reach the GUI loop).
    void waitForUpdateJob();
    // Rebuilds started so far (diagnostics and tests).
    int32_t getRebuildCount() const { return rebuilds_.load(std::memory_order_relaxed); }

    static constexpr int32_t kSectionTag = -100000;
    static constexpr int32_t kFreeformId = -2;
    static constexpr int32_t kResampleId = -3;
    static constexpr int32_t kGranularId = -4;
    static constexpr int32_t kFadeMs = 500;
    static constexpr int32_t kMenuStyle = 1024;

private:
    struct UpdateJob;

    bool readOldStyle() const;
    void startUpdateJob();
    // GUI loop: the job's record replaces the content, the pop-up menu is built from it.
    void takeContent(std::shared_ptr<CContent> content);
    void buildMenu();
    void stopUpdateJob();
    static void releaseTask(UpdateJob& job);
    const CEntry* entryWithId(int32_t id) const;
    // The entry-index position before or after the current entry, wrapping; -1 without entries.
    int32_t steppedEntryId(int32_t step) const;
    void stepArrow(bool next);
    void openPopupMenu();
    void showHint();
    // Sample entries: the display's browser empties the stack first.
    void loadSampleEntry(const CEntry& entry, int32_t slot, int32_t loadMode);
    void keepLoadResult(bool failed, int32_t slot);

    CInfo info_;
    int32_t slot_ = 0;
    Merra::CSoundBrowserContainer* soundBrowser_ = nullptr;  // a view of the page, not counted
    Merra::CColor textColour_;
    float fontSize_ = 15.0f;
    int32_t fontStyle_ = 1;
    bool failure_ = false;
    bool oldStyle_ = false;
    int32_t currentId_ = -1;
    Merra::CCustomOptionMenu* popupMenu_ = nullptr;
    std::vector<Merra::COptionMenu*> subMenus_;
    std::shared_ptr<CContent> content_;
    std::string name_;
    std::atomic<bool> updating_{false};
    std::shared_ptr<UpdateJob> job_;
    bool rerunRequested_ = false;
    std::atomic<int32_t> rebuilds_{0};

    Merra::CRect previousRect_, nextRect_, menuButtonRect_;
    bool previousPressed_ = false, nextPressed_ = false;
    Merra::CAnimationTimer previousFade_, nextFade_;
};

// The oscillator display's browser from the skin's browser item "osc.display.browser": every
// content kind, stacker aware, slot 0, the item's two arrow strips.
CWaveTableBrowser* createDisplayWaveTableBrowser(Merra::CFrame* frame, CQuorvel* core, int32_t oscillator);
