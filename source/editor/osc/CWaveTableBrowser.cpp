// The wavetable browser's object: construction, the two styles, the update job and its hand-over
// to the GUI loop, the names it shows and the messages it answers. Drawing, mouse and the choice
// of an entry are in CWaveTableBrowserView.cpp.

#include "source/editor/osc/CWaveTableBrowser.h"

#include <cstring>
#include <utility>

#include "CORE/CTaskThread.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/content/CExpansionManager.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr const char kOldStyleKey[] = "OldStyleSoundBrowser";
constexpr const char kShapePrefix[] = "#WT_PRESET:";
// sizeof counts the terminating null, which is not part of the prefix.
constexpr size_t kShapePrefixLength = sizeof kShapePrefix - 1;
using OscillatorKinds::kSamplePlayer;
// Bounds the slot index of the preset's oscFileName; code that reads it checks against this first.
constexpr int32_t kStackSlots = 4;

bool validOscillator(int32_t index) { return index >= 0 && index < 8; }

}  // namespace

// One rebuild: what the job and the browser share. The job reads only the cancel flag and posts
// through the hand-over; the browser pointer is used only by the posted work, on the GUI thread,
// and only while the hand-over is not revoked.
struct CWaveTableBrowser::UpdateJob {
    // Set on the GUI thread and read by the job before and after its rebuild, hence atomic.
    std::atomic<bool> cancelled{false};
    Merra::GuiHandOver handOver;
    // Held from startUpdateJob until releaseTask joins and deletes it; null after that.
    Core::Threads::CTaskThread* task = nullptr;
    // Cleared by releaseTask, so work that was posted but has not run yet finds null and does
    // nothing.
    CWaveTableBrowser* browser = nullptr;
};

void* CWaveTableBrowser::CInfo::build()
{
    object = new CWaveTableBrowser(*this);
    return object;
}

CWaveTableBrowser::CWaveTableBrowser(const CInfo& info)
    : Merra::CControl(Merra::CRect(info.left, info.top, info.right, info.bottom), info.frame, nullptr, 0, nullptr),
      info_(info),
      slot_(info.slot)
{
    // The browser takes its own reference to each bitmap, which the destructor gives back.
    for (Merra::CBitmap* bitmap : {info_.previousArrow, info_.nextArrow, info_.menuButton})
        if (bitmap)
            bitmap->remember();
    Merra::CSkinFile* skin = Merra::getSkinFile();
    textColour_ = skin ? skin->getColor("kDisplayTextColor") : Merra::CColor(255, 255, 255, 255);

    popupMenu_ = new Merra::CCustomOptionMenu(Merra::CRect(), info_.frame, nullptr, nullptr, 0);
    popupMenu_->setFrame(info_.frame);

    if (info_.previousArrow && info_.nextArrow) {
        const double w = info_.previousArrow->getWidth();
        // Half the height is used because an arrow bitmap holds two pictures one above the other.
        // The previous arrow's size serves for the next arrow and the menu button too.
        const double h = info_.previousArrow->getHeight() / 2.0;
        const Merra::CRect& size = getViewSize();
        const double x0 = size.left + info_.bitmapOffsetX, y0 = size.top + info_.bitmapOffsetY;
        previousRect_ = Merra::CRect(x0, y0, x0 + w, y0 + h);
        nextRect_ = previousRect_;
        // With arrows 16 wide at x0 = 0, the previous one covers 0 to 16, the next 17 to 33 and
        // the menu button 32 to 48. If either arrow is missing, all three rectangles stay as
        // default-constructed.
        nextRect_.offset(Merra::CPoint(double(int32_t(w) + 1), 0));
        if (info_.menuButton) {
            menuButtonRect_ = nextRect_;
            menuButtonRect_.offset(Merra::CPoint(double(int32_t(w) - 1), 0));
        }
    }

    // In the old style this is the name on show until the first rebuild arrives, because
    // refreshName leaves the stored reference unread while an update is running.
    CQuorvelPreset* preset = info_.core ? info_.core->getPresetHolder() : nullptr;
    COscillator* oscillator = info_.core ? info_.core->getOscillator(info_.oscillator) : nullptr;
    if (preset && validOscillator(info_.oscillator)) {
        if (oscillator && oscillator->generatorMode == kSamplePlayer && slot_ >= 0 && slot_ < kStackSlots)
            name_ = Core::get_file_title_str(preset->oscFileName[info_.oscillator][slot_].c_str());
        else
            name_ = preset->oscSampleName[info_.oscillator];
    }

    fire_update_thread();
    for (Merra::CAnimationTimer* fade : {&previousFade_, &nextFade_}) {
        fade->init();
        fade->duration = kFadeMs;
        fade->finish();
    }
    setDirty(true);
}

CWaveTableBrowser::~CWaveTableBrowser()
{
    // This comes first because finished work could otherwise call takeContent on a browser whose
    // menus are already gone.
    stopUpdateJob();
    if (popupMenu_) {
        // An open pop-up is closed before the menu loses its frame and is released.
        if (popupMenu_->getOpenContainer())
            popupMenu_->closePopup();
        popupMenu_->setFrame(nullptr);
        popupMenu_->forget();
        popupMenu_ = nullptr;
    }
    for (Merra::COptionMenu* menu : subMenus_)
        menu->forget();
    subMenus_.clear();
    for (Merra::CBitmap* bitmap : {info_.previousArrow, info_.nextArrow, info_.menuButton})
        if (bitmap)
            bitmap->forget();
}

CWaveTableBrowser* createDisplayWaveTableBrowser(Merra::CFrame* frame, CQuorvel* core, int32_t oscillator)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    if (!skin)
        return nullptr;
    const Merra::CSkinFile::browserinfo_item_t item = skin->getBrowserInfo("osc.display.browser");
    CWaveTableBrowser::CInfo info;
    info.left = item.pos.left, info.top = item.pos.top, info.right = item.pos.right, info.bottom = item.pos.bottom;
    info.frame = frame;
    info.oscillator = oscillator;
    info.slot = 0;
    info.core = core;
    // An empty icon path gives a null bitmap, and with either arrow null the constructor lays out
    // no arrow areas.
    info.previousArrow = item.left_icon_path.empty() ? nullptr : skin->getBitmapByPath(item.left_icon_path.c_str());
    info.nextArrow = item.right_icon_path.empty() ? nullptr : skin->getBitmapByPath(item.right_icon_path.c_str());
    info.bitmapOffsetX = item.arrow_offset.x;
    info.bitmapOffsetY = item.arrow_offset.y;
    info.contentKinds = CWaveTableBrowser::kKindShapes | CWaveTableBrowser::kKindWavetables |
                        CWaveTableBrowser::kKindSamples | CWaveTableBrowser::kKindGranular;
    info.stackerAware = true;
    return static_cast<CWaveTableBrowser*>(info.build());
}

bool CWaveTableBrowser::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CWaveTableBrowser") == 0 || Merra::CControl::isTypeOf(className));
}

Merra::CView* CWaveTableBrowser::newCopy() const
{
    // info_ still holds the values from construction, so the present rectangle and slot are
    // written over them.
    CInfo info = info_;
    const Merra::CRect& size = getViewSize();
    info.left = size.left, info.top = size.top, info.right = size.right, info.bottom = size.bottom;
    info.slot = slot_;
    auto* copy = new CWaveTableBrowser(info);
    // Set after construction because the constructor has already chosen a name from the preset.
    copy->name_ = name_;
    copy->currentId_ = currentId_;
    copy->failure_ = failure_;
    copy->soundBrowser_ = soundBrowser_;
    return copy;
}

// ---- Styles and the update job ------------------------------------------------------------

bool CWaveTableBrowser::readOldStyle() const { return CConfigStore::getValue(kOldStyleKey) == "true"; }

// Reads the configured style afresh on each call, so this is also where a style change takes
// effect. A job already running when the style turns new is left to finish.
void CWaveTableBrowser::fire_update_thread()
{
    oldStyle_ = readOldStyle();
    if (!oldStyle_) {
        refreshName();
        return;
    }
    startUpdateJob();
}

// Starts at most one rebuild at a time. The job gets copies of the content kinds and the current
// id and shares only the UpdateJob record, so it has no need to read the view from its thread.
void CWaveTableBrowser::startUpdateJob()
{
    if (job_) {
        // The running job may have copied the expansions before the change that asks again.
        rerunRequested_ = true;
        return;
    }
    auto job = std::make_shared<UpdateJob>();
    job->browser = this;
    job->task = new Core::Threads::CTaskThread();
    job_ = job;
    // Raised before the job starts so that refreshName keeps the present name until takeContent
    // lowers it again.
    updating_.store(true, std::memory_order_release);
    rebuilds_.fetch_add(1, std::memory_order_relaxed);
    const int32_t kinds = info_.contentKinds;
    const int32_t current = currentId_;
    Core::Threads::run_async(job->task, [job, kinds, current] {
        auto content = std::make_shared<CContent>();
        if (job->cancelled.load(std::memory_order_acquire))
            return;
        const WaveTableContentSnapshot snapshot = WaveTableContentSnapshot::take(CExpansionManager::getInstance());
        rebuildContentLists(*content, snapshot, kinds, current);
        // The rebuild itself is not interrupted; a cancel that arrives during it takes effect here
        // and the result is dropped.
        if (job->cancelled.load(std::memory_order_acquire))
            return;
        UpdateJob* shared = job.get();
        shared->handOver.post([job, content] {
            if (job->browser)
                job->browser->takeContent(std::move(content));
        });
    });
    if (!job->task->thread) {
        // No thread could be made: the rebuild runs here, so the browser still gets its content.
        releaseTask(*job);
        // Cleared before takeContent, which would otherwise release the same job a second time.
        job_.reset();
        auto content = std::make_shared<CContent>();
        rebuildContentLists(*content, WaveTableContentSnapshot::take(CExpansionManager::getInstance()), kinds, current);
        takeContent(std::move(content));
    }
}

// Ends the browser's link to a job and frees its task. It joins first, since the task must not be
// deleted under a running thread, so when called during a rebuild it blocks the GUI thread until
// the job returns.
void CWaveTableBrowser::releaseTask(UpdateJob& job)
{
    job.browser = nullptr;
    if (!job.task)
        return;
    if (job.task->thread)
        Core::Threads::join_async(job.task);
    Core::Threads::delete_task_thread(job.task, 1);
    job.task = nullptr;
}

void CWaveTableBrowser::takeContent(std::shared_ptr<CContent> content)
{
    // Moving from job_ leaves it empty, which lets startUpdateJob begin a new run below, while the
    // local copy keeps the record alive during the release.
    if (std::shared_ptr<UpdateJob> job = std::move(job_))
        releaseTask(*job);
    {
        // The content and the menu built from it change under one frame lock, so nobody holding
        // that lock sees a new list with an old menu.
        Merra::CFrameLock lock(getFrame());
        content_ = std::move(content);
        buildMenu();
    }
    // Must come before refreshName, which does not read the preset's reference while the flag is
    // set.
    updating_.store(false, std::memory_order_release);
    refreshName();
    setDirty(true);
    if (rerunRequested_) {
        // Cleared before the new run so that one request leads to one rebuild; it is dropped if
        // the style has meanwhile turned new.
        rerunRequested_ = false;
        if (oldStyle_)
            startUpdateJob();
    }
}

// The order matters: the cancel flag lets the job leave at its next check, revoking stops work it
// has already posted, and only then is the thread joined. Without a job this does nothing.
void CWaveTableBrowser::stopUpdateJob()
{
    std::shared_ptr<UpdateJob> job = std::move(job_);
    if (!job)
        return;
    job->cancelled.store(true, std::memory_order_release);
    job->handOver.revoke();
    releaseTask(*job);
    updating_.store(false, std::memory_order_release);
}

// Only joins the thread. job_ and the updating flag stay set until takeContent runs in the GUI
// loop.
void CWaveTableBrowser::waitForUpdateJob()
{
    if (job_ && job_->task && job_->task->thread)
        Core::Threads::join_async(job_->task);
}

namespace {

// Copies the item tree into real menus, calling itself for each sub-menu. Every sub-menu made is
// added to subMenus after its own children, so buildMenu and the destructor can release them from
// one flat list.
void addMenuItems(Merra::CCustomOptionMenu* top, Merra::COptionMenu* menu, const std::vector<WaveTableMenuItem>& items,
                  std::vector<Merra::COptionMenu*>& subMenus)
{
    for (const WaveTableMenuItem& item : items) {
        Merra::CMenuItem* added = nullptr;
        switch (item.kind) {
        case WaveTableMenuItem::kTitle:
            added = menu->addEntry(item.text.c_str(), -1, Merra::CMenuItem::kTitle);
            break;
        case WaveTableMenuItem::kEntry:
            added = menu->addEntryItem(new Merra::CMenuItem(item.text.c_str(), item.checked ? Merra::CMenuItem::kChecked : 0));
            break;
        case WaveTableMenuItem::kPathEntry:
            added = menu->addEntryByPath(item.text.c_str(), -1, item.checked ? Merra::CMenuItem::kChecked : 0);
            break;
        case WaveTableMenuItem::kSubMenu: {
            Merra::COptionMenu* sub = top->createSubMenu(top->getFrame());
            sub->setStyle(top->getStyle());
            addMenuItems(top, sub, item.children, subMenus);
            added = menu->addEntrySubMenu(sub, item.text.c_str());
            subMenus.push_back(sub);
            break;
        }
        }
        // The item that opens a sub-menu is tagged as well, with its own item's tag.
        if (added)
            added->setTag(item.tag);
    }
}

}  // namespace

void CWaveTableBrowser::buildMenu()
{
    // The entries go before the sub-menus they lead to are released. With no content the menu is
    // left empty.
    popupMenu_->removeAllEntries();
    for (Merra::COptionMenu* menu : subMenus_)
        menu->forget();
    subMenus_.clear();
    popupMenu_->setStyle(kMenuStyle);
    if (content_)
        addMenuItems(popupMenu_, popupMenu_, content_->menu, subMenus_);
}

// ---- Names ----------------------------------------------------------------------------------

int32_t CWaveTableBrowser::setSlotIndex(int32_t slot)
{
    // Stored without a range check; refreshName tests the slot before it indexes the preset with
    // it.
    slot_ = slot;
    refreshName();
    // refreshName has just read this flag for the new slot.
    return failure_ ? 1 : 0;
}

void CWaveTableBrowser::refreshName()
{
    CQuorvelPreset* preset = info_.core ? info_.core->getPresetHolder() : nullptr;
    if (preset && !isUpdating() && validOscillator(info_.oscillator) && slot_ >= 0 && slot_ < kStackSlots)
        setNameFromReference(preset->oscFileName[info_.oscillator][slot_].c_str());
    COscillator* oscillator = info_.core ? info_.core->getOscillator(info_.oscillator) : nullptr;
    // A filled second stack slot replaces any file name with the fixed label, even while an update
    // is running.
    if (info_.stackerAware && oscillator && oscillator->stackSlots[1])
        name_ = "SAMPLE STACKER";
    // A negative slot reads the flag of slot 0.
    failure_ = preset && preset->getOscFlag(info_.oscillator, slot_ < 0 ? 0 : slot_);
}

// Derives the shown name in steps, the later ones overriding the earlier: the file title, then the
// preset's stored text if the slot's failure flag is set, then the names of the special
// references. An empty reference gives an empty name unless that flag is set.
void CWaveTableBrowser::setNameFromReference(const char* reference)
{
    // A reference is not looked up among the content entries, so no entry counts as current
    // afterwards.
    currentId_ = -1;
    const std::string text = reference ? reference : "";
    name_ = text.empty() ? std::string() : Core::get_file_title_str(text.c_str());
    // An unresolved reference keeps its stored text, so the name is that text's title.
    CQuorvelPreset* preset = info_.core ? info_.core->getPresetHolder() : nullptr;
    if (preset && preset->getOscFlag(info_.oscillator, slot_ < 0 ? 0 : slot_) && slot_ >= 0 && slot_ < kStackSlots &&
        validOscillator(info_.oscillator))
        name_ = Core::get_file_title_str(preset->oscFileName[info_.oscillator][slot_].c_str());
    if (isWavetablePresetName(text.c_str())) {
        // Skips the 11 characters of the prefix, so "#WT_PRESET:X" is looked up as "X". A shape
        // without a row or display name leaves the name empty.
        const BasicShapeInfo* row = getBasicShapeInfo(findBasicShapeIndex(text.c_str() + kShapePrefixLength));
        name_ = row && row->displayName ? row->displayName : "";
    } else if (text == "#FREEFORM:") {
        name_ = "Freeform";
    } else if (text == "#RESAMPLE:") {
        name_ = "Resampler";
    }
}

// The special sources have fixed negative ids and are tested first; other ids are looked up in the
// content. An id that matches nothing leaves the name unchanged.
void CWaveTableBrowser::setNameForEntry(int32_t id)
{
    if (id == kResampleId)
        name_ = "Resample";
    else if (id == kFreeformId)
        name_ = "Freeform";
    else if (id == kGranularId)
        name_ = "empty Granular";
    else if (const CEntry* entry = entryWithId(id))
        name_ = entry->title;
}

// An id is a position in the content's index, so the special ids and -1 give null. The entry
// belongs to content_, so the pointer must not be kept beyond the next takeContent.
const CWaveTableBrowser::CEntry* CWaveTableBrowser::entryWithId(int32_t id) const
{
    if (!content_ || id < 0 || size_t(id) >= content_->index.size())
        return nullptr;
    return content_->index[size_t(id)];
}

// ---- Messages -------------------------------------------------------------------------------

Merra::CMessageResult CWaveTableBrowser::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::SoundBrowserStackerSetup) {
        // Without a sound browser the message goes on to the base class like any other.
        if (Merra::CView* browser = soundBrowser_) {
            browser->notify(info_.stackerAware ? nullptr : this, Notify::SoundBrowserStackerSetup);
            return Merra::kMessageNotified;
        }
    } else if (message == Notify::ExpansionsChanged) {
        // Closed first because the rebuild that follows removes the menu's entries.
        if (popupMenu_->getOpenContainer())
            popupMenu_->closePopup();
        fire_update_thread();
    } else if (message == Notify::PresetChanged || message == Notify::OscSampleChanged) {
        // The browser's own changes are skipped, since refreshName would set the current entry
        // back to -1.
        if (sender != this) {
            refreshName();
            setDirty(true);
        }
    } else if (message == Notify::ConfigChanged) {
        // Other configuration changes do not cause a rebuild; only a switch of style does.
        if (readOldStyle() != oldStyle_)
            fire_update_thread();
    }
    return Merra::CControl::notify(sender, message);
}
