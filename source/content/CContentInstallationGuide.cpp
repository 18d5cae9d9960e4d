/*
 * An overlay of three pages that gets the factory library recognised, either by importing a
 * content file into a chosen location or by searching a folder for a copy already there. Import
 * and search each run on a worker thread, one of each at most, and post their result through
 * handOver_ to showImportEnd or showSearchEnd, which join the worker and update the views. Both
 * paths meet in the ContentLocation setting and a rescan by the expansion manager. On closing,
 * keepRunning and searchStop_ ask the workers to end before they are joined.
 */
#include "source/content/CContentInstallationGuide.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "CORE/CDirectoryIterator.h"
#include "CORE/CTaskThread.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "CORE/ThreadFunctions.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CShapeView.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentImport.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/widgets/CQuorvelLookAndFeel.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CConfigStore.h"

using Merra::CColor;
using Merra::CRect;

namespace {

const CColor kWhite(255, 255, 255, 255);
constexpr int32_t kGuideLayer = 1000;
// How long a closing editor waits for a running import before joining it; setClosePauseMs turns
// negative values into 0.
std::atomic<int32_t> guideClosePauseMs{1000};

// Turns position and size into corners: box(170, 200, 200, 100) spans 170 to 370 across and 200 to
// 300 down.
CRect box(double left, double top, double width, double height) { return CRect(left, top, left + width, top + height); }

// The maker's download address is a setting, empty unless the configuration file names one.
std::string downloadText()
{
    CConfigStore::registerSetting("ContentDownloadURL", "", "Content Download URL", 0, nullptr);
    const std::string address = CConfigStore::getValue("ContentDownloadURL");
    return "If you not already did, download the content file from: " +
           (address.empty() ? std::string("(no download address set)") : address);
}

// The content location holding the expansions folder a search met, with a trailing '/'.
std::string locationOfFactory(std::string candidate)
{
    // Traced with "D:\Lib\\Expansions\factory.qvxp": the slashes become '/', the double one
    // shrinks to one, the first cut leaves "D:/Lib/Expansions", the second "D:/Lib", and the
    // result is "D:/Lib/".
    std::replace(candidate.begin(), candidate.end(), '\\', '/');
    // Each round takes one slash out and searches from the start again, so a run of three also
    // shrinks to one.
    for (size_t at = candidate.find("//"); at != std::string::npos; at = candidate.find("//"))
        candidate.erase(at, 1);
    // A slash left at the end would use up the first cut on an empty name, and the result would be
    // one folder too deep. One removal is enough once runs are collapsed.
    if (!candidate.empty() && candidate.back() == '/')
        candidate.pop_back();
    // The library's own name, then the expansions folder holding it.
    for (int cut = 0; cut < 2; ++cut) {
        const size_t slash = candidate.rfind('/');
        candidate.erase(slash == std::string::npos ? 0 : slash);
    }
    candidate += '/';
    return candidate;
}

// The comparison is made in lower case, so "Factory.QVXP" matches as well.
bool holdsFactoryName(const std::string& entry) { return Core::to_lower_copy(entry).find("factory.qvxp") != std::string::npos; }

// The walk of Core::list_files_recursive, in its order: top-level files as their names, folders
// and everything below as "/"-led relative paths, sub-folders down to the depth limit. It ends
// at the first entry whose name holds "factory.qvxp", or as soon as it is asked to stop.
bool findBelow(const std::string& folder, const std::string& prefix, int depth, int limit,
               const std::atomic<bool>& stop, std::string& found)
{
    Core::CDirectoryIterator iterator(folder.c_str(), false, Core::CDirectoryIterator::kReturnHidden);
    Core::CFileFinderEntry entry;
    while (!stop.load() && iterator.next_entry(entry)) {
        // Following "." or ".." would walk the same folder again or climb out of the chosen one.
        if (entry.name.empty() || entry.name == "." || entry.name == "..")
            continue;
        // At the top a file gives "a.txt" and a folder "/Lib"; inside that folder the file gives
        // "/Lib/a.txt". The empty prefix is what marks the top level.
        const std::string name = prefix.empty() && !entry.is_directory() ? entry.name : prefix + "/" + entry.name;
        // The name includes the folders above, but those were tested before they were entered, so
        // a match here comes from the entry itself.
        if (holdsFactoryName(name)) {
            found = name;
            return true;
        }
        // The top call enters its folders with depth 1, and a call at the limit enters none. With
        // a limit of 5, entries of "/a/b/c/d/e" are still tested while the contents of
        // "/a/b/c/d/e/f" are not.
        if (entry.is_directory() && (prefix.empty() || depth < limit) &&
            findBelow(folder + "/" + entry.name, name, prefix.empty() ? 1 : depth + 1, limit, stop, found))
            return true;
    }
    return false;
}

// The first entry below the folder (five levels deep) whose name holds "factory.qvxp", joined
// to the folder; empty when there is none or the search was stopped.
std::string findFactoryLibrary(std::string folder, const std::atomic<bool>& stop)
{
    // One character is kept so that the root "/" does not become an empty path.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    std::string found;
    // The stop flag is read once more so that a match made while the search was being called off
    // is dropped.
    if (!findBelow(folder, "", 0, 5, stop, found) || stop.load())
        return {};
    // A match inside a sub-folder already starts with '/', so this can produce "//";
    // locationOfFactory collapses it.
    return folder + "/" + found;
}

}  // namespace

// ---- CContentButton -------------------------------------------------------------------------

CContentButton::CContentButton(const CRect& size, Merra::CFrame* frame, const char* caption_)
    : Merra_ActionButton(size, frame, nullptr, 0, nullptr, 0, false, 1.0f), caption(caption_)
{
    setMode(kMomentary);
}

// A button that waits for a choice shows it by fading.
void CContentButton::draw(Merra::CDrawContext* context)
{
    // The context is shared with whatever draws next, so its alpha is put back at the end.
    // Multiplying instead of setting keeps a fade already in force: 0.5 becomes 0.2 for a disabled
    // button.
    const float alpha = context->getGlobalAlpha();
    if (!getEnabled())
        context->setGlobalAlpha(alpha * 0.4f);
    gQuorvelLookAndFeel->drawButton(context, caption, getViewSize(), isOn() ? Merra::CLookAndFeel::kButtonPressed : 0);
    context->setGlobalAlpha(alpha);
    setDirty(false);
}

namespace Merra {

// ---- CContentLabel --------------------------------------------------------------------------

CContentLabel::CContentLabel(const CRect& size, const char* text) : CTextLabel(size, text), drawnText(text ? text : "")
{
    setTransparency(true);
}

// If the source was drawing its current text, the copy draws its own; a drawnText that differed
// from the text is carried over as it is.
CContentLabel::CContentLabel(const CContentLabel& other)
    : CTextLabel(other), drawnText(other.drawnText == other.getText() ? getText() : other.drawnText)
{
}

void CContentLabel::setText(const char* text)
{
    // The base stores the text first because getText() reads it back; draw() uses drawnText, so
    // without the second step the label would go on showing the old words.
    CTextLabel::setText(text);
    drawnText = getText();
}

void CContentLabel::draw(CDrawContext* context)
{
    context->setFont(&standardFont, 20.0, 0);
    context->setFontColor(kWhite);
    context->drawString(drawnText, getViewSize(), true, kCenterText);
    setDirty(false);
}

// ---- CMessageView ---------------------------------------------------------------------------

CMessageView::CMessageView(const CRect& size) : CView(size) {}

void CMessageView::draw(CDrawContext* context)
{
    context->setFont(&kFontOswald, 20.0, 1);
    context->setFontColor(kWhite);
    context->drawStringMultiLine(message.c_str(), getViewSize(), true, kCenterText);
    setDirty(false);
}

// ---- CContentInstallationGuide --------------------------------------------------------------

void CContentInstallationGuide::setClosePauseMs(int32_t milliseconds) { guideClosePauseMs.store(std::max(0, milliseconds)); }

namespace {

// The origin is 0,0 whatever the frame's own position, and without a frame the guide gets a
// default rectangle.
CRect wholeFrame(CFrame* frame)
{
    return frame ? CRect(0, 0, frame->getViewSize().getWidth(), frame->getViewSize().getHeight()) : CRect();
}

}  // namespace

// The guide covers the whole frame, so that every repaint of the editor behind it is dimmed
// once, but takes the mouse only inside its panel, where the pages lie.
CContentInstallationGuide::CContentInstallationGuide(const CRect& rect, CFrame* frame)
    : CViewContainer(wholeFrame(frame), frame, nullptr), panelRect_(rect)
{
    setBlendMode(kGuideLayer);
    setTransparency(true);
    panel_ = new CViewContainer(rect, frame, nullptr);
    panel_->setBlendMode(kGuideLayer);
    panel_->setTransparency(true);
    CViewContainer::addView(panel_);
    const double W = rect.getWidth();
    const double H = rect.getHeight();
    for (CViewContainer*& page : pages_) {
        // Pages are placed in the panel's coordinates, so they start at 0,0 and all fill the
        // panel; visibility decides which one is seen.
        page = new CViewContainer(CRect(0, 0, W, H), frame, nullptr);
        page->setBlendMode(kGuideLayer);
        page->setTransparency(true);
    }
    pages_[1]->setVisibleRecursive(false, false);
    pages_[2]->setVisibleRecursive(false, false);
    messageView = new CMessageView(CRect(0, 0, W, H));
    messageView->setVisible(false);
    for (CView* child : std::initializer_list<CView*>{pages_[0], pages_[1], pages_[2], messageView})
        panel_->addView(child);

    // Makes a momentary button on a page and adapts the handler to the click callback by dropping
    // its argument. Callers keep the returned pointer when the button must be enabled or disabled
    // later.
    auto button = [frame](CViewContainer* page, const CRect& size, const char* caption, std::function<void()> handler) {
        auto* made = new CContentButton(size, frame, caption);
        made->clickCallback = [handler = std::move(handler)](int32_t) { handler(); };
        page->addView(made);
        return made;
    };
    auto label = [](CViewContainer* page, const CRect& size, const char* text) {
        auto* made = new CContentLabel(size, text);
        page->addView(made);
        return made;
    };

    CViewContainer* first = pages_[0];
    CViewContainer* second = pages_[1];
    CViewContainer* third = pages_[2];

    // The page travels with the call so that the search can hide it and showSearchEnd can bring
    // the same one back.
    button(first, box(10, H - 50, 40, 40), "<!>", [this, first] { locate_installed_lib(first); });
    label(first, box(0, 110, W, 30), "Click \"Next\" to proceed.");
    button(first, box(W / 2 - 50, 150, 100, 40), "Next", [this] {
        showPage(1);
        updateFileNext();
    });

    button(second, box(50, H - 60, 100, 40), "Previous", [this] { showPage(0); });
    fileNextButton = button(second, box(W - 150, H - 60, 100, 40), "Next", [this] {
        showPage(2);
        updateStart();
    });
    fileNextButton->setEnabled(false);
    label(second, box(0, 100, W, 30), "")->setText(downloadText().c_str());
    label(second, box(0, 140, W, 30), "then");
    auto* dropFrame = new CShapeView(box(170, 200, 200, 100), CShapeView::kRectangle, kDrawStroked);
    dropFrame->lineWidth = 2.0f;
    dropFrame->frameColour = kWhite;
    second->addView(dropFrame);
    label(second, box(170, 200, 200, 100), "Drop it here.");
    label(second, box(0, 230, W, 30), "OR");
    button(second, box(650, 230, 200, 40), "Select content file...", [this] { chooseContentFile(); });
    importFileLabel = label(second, box(0, 310, W, 30), "Importfile:");
    // Writes to importFileLabel, so it has to follow the line that creates it.
    showImportFile();

    label(third, box(0, 100, W, 30), "Where do you want to install the factory library?");
    locationLabel = label(third, box(0, 200, W, 30), "[this is your current location]");
    locationLabel->setText(CConfigStore::getValue("ContentLocation").c_str());
    button(third, box(W / 2 - 100, 150, 200, 40), "CHOOSE FOLDER...", [this] { chooseLocation(); });
    button(third, box(50, H - 60, 100, 40), "Previous", [this] { showPage(1); });
    startButton = button(third, box(W - 150, H - 60, 100, 40), "START", [this] { import_content(); });
    startButton->setEnabled(false);
    // A bar six units high, two in from the sides and the bottom: a panel of 800 by 300 gives 2 to
    // 798 across and 292 to 298 down.
    progressRect = CRect(std::min(0.0, W) + 2, H - 8, std::max(W, 0.0) - 2, H - 2);
    auto* barBackground = new CShapeView(progressRect, CShapeView::kRectangle, kDrawFilled);
    barBackground->fillColour = CColor(0, 0, 0, 100);
    third->addView(barBackground);
    progressView = new CShapeView(progressRect, CShapeView::kRectangle, kDrawFilled);
    progressView->fillColour = getSkinFile()->kDisplayTextColor;
    progressView->setVisible(false);
    third->addView(progressView);
}

CContentInstallationGuide::~CContentInstallationGuide()
{
    // Both flags go up before the joins, since releaseTask would otherwise wait for a whole import
    // or search. The hand-over is revoked because its handlers hold a pointer to this guide.
    keepRunning.store(0);
    searchStop_.store(true);
    handOver_.revoke();
    releaseTask(importTask);
    releaseTask(searchTask_);
}

// Joins and deletes a task and does nothing for null, so callers need not test first. It blocks
// until the thread ends and must therefore not run on the worker itself.
void CContentInstallationGuide::releaseTask(Core::Threads::CTaskThread*& task)
{
    Core::Threads::CTaskThread* held = task;
    if (!held)
        return;
    // The member is cleared before the blocking join, so code that tests it meanwhile sees no
    // task; the object itself is deleted only once its thread has finished.
    task = nullptr;
    Core::Threads::join_async(held);
    Core::Threads::delete_task_thread(held, 1);
}

void CContentInstallationGuide::showPage(int32_t index)
{
    // Shows one page and hides the others in the same pass; an index outside 0 to 2 would hide all
    // three.
    for (int32_t i = 0; i < 3; ++i)
        pages_[i]->setVisibleRecursive(i == index, false);
}

void CContentInstallationGuide::updateFileNext() { fileNextButton->setEnabled(importFilePath.size() > 1); }

void CContentInstallationGuide::updateStart()
{
    // Needs a location of two characters or more, so "/" alone leaves START disabled, and no
    // import in progress.
    startButton->setEnabled(CConfigStore::getValue("ContentLocation").size() >= 2 && !importTask);
}

void CContentInstallationGuide::showImportFile()
{
    importFileLabel->setText(("Importfile: " + importFilePath).c_str());
}

void CContentInstallationGuide::chooseContentFile()
{
    {
        // The selector lives in its own block and is gone before the labels change. Cancelling
        // leaves importFilePath as it was.
        CFileSelector selector(getFrame());
        selector.setTitle("Import Content File");
        if (selector.run(1)) {
            std::vector<std::string> paths;
            selector.getSelectedPaths(paths);
            if (!paths.empty())
                importFilePath = paths.front();
        }
    }
    showImportFile();
    updateFileNext();
}

void CContentInstallationGuide::chooseLocation()
{
    std::string folder;
    {
        CFileSelector selector(getFrame());
        selector.setTitle("Choose Factory Library Folder");
        if (selector.run(2)) {
            std::vector<std::string> paths;
            selector.getSelectedPaths(paths);
            if (!paths.empty())
                folder = paths.front();
        }
    }
    // A cancelled dialogue leaves the folder empty and the setting untouched; the label and START
    // are refreshed either way.
    if (folder.size() > 1) {
        Core::convert_slashes_str(2, &folder);
        Core::add_trailing_slash(folder);
        // getValue returns a reference, so this assignment changes the setting in memory and
        // save() then writes it out. The slash added above gives the same form as
        // locationOfFactory returns.
        CConfigStore::getValue("ContentLocation") = folder;
        CConfigStore::save();
    }
    locationLabel->setText(CConfigStore::getValue("ContentLocation").c_str());
    updateStart();
}

bool CContentInstallationGuide::onDrop(CDragContainer* drag, const CPoint& /*where*/)
{
    // Takes the first item of a matching drop; any other drop changes nothing but is still
    // reported as handled.
    if (CDragContainer::matchFileExtension(drag, "quorvelcontent", false, false)) {
        importFilePath = drag->getItemText(0);
        showImportFile();
        updateFileNext();
    }
    return true;
}

CMouseEventResult CContentInstallationGuide::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The children get the event, but their answer is ignored: a click on a bare part of the panel
    // must not fall through to the editor behind. The other two mouse methods do the same.
    CViewContainer::onMouseDown(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CContentInstallationGuide::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CViewContainer::onMouseUp(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CContentInstallationGuide::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CViewContainer::onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

void CContentInstallationGuide::import_content()
{
    if (importTask)
        return;
    startButton->setEnabled(false);
    // Raised again before the worker starts, because closing an editor leaves it at 0 and the
    // import is handed its address.
    keepRunning.store(1);
    CFrame* frame = getFrame();
    // The worker gets its own copy of the path, since a drop or a new selection can change
    // importFilePath while the import runs.
    const std::string path = importFilePath;
    importTask = Core::Threads::run_async(new Core::Threads::CTaskThread, [this, frame, path] {
        std::string message;
        const bool imported =
            importContentFile(path.c_str(), frame, progressView, progressRect, &keepRunning, message, nullptr, 0);
        if (imported)
            CExpansionManager::getInstance().rescan();
        // Posting is the worker's last step, because showImportEnd joins this very thread. The
        // rescan comes before it, so the expansion list is renewed by the time the editor is told.
        handOver_.post([this, imported, message] { showImportEnd(imported, message); });
    });
    // Without a thread the posted handler would never come, so the end is run directly, as a
    // failure with no text.
    if (!importTask->thread) {
        releaseTask(importTask);
        showImportEnd(false, std::string());
    }
}

void CContentInstallationGuide::tellContentChanged()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // The lock is held over both notifications and the hiding of the guide; a guide without a
    // frame has nobody to tell and returns above.
    CFrameLock lock(frame);
    frame->notify(nullptr, Notify::ConfigChanged);
    frame->notify(nullptr, Notify::ExpansionsChanged);
    setVisible(false);
}

void CContentInstallationGuide::showImportEnd(bool imported, const std::string& message)
{
    // Posted as the worker's last act: the wait is short.
    releaseTask(importTask);
    importErrorText = message;
    // Success hides the guide, tells the editor and loads the default preset. Failure keeps the
    // page open and enables START again for another try.
    if (imported) {
        setVisible(false);
        if (CFrame* frame = getFrame())
            frame->setHintText("");
        tellContentChanged();
        CQuorvel::loadDefaultPreset();
        return;
    }
    // The message is passed as an argument to "%s", so a percent sign in it is not read as a
    // format.
    showMessageBoxWithHandler(this, "OK", nullptr, 0, nullptr, "Error!", "%s", importErrorText.c_str());
    startButton->setEnabled(true);
}

void CContentInstallationGuide::locate_installed_lib(CViewContainer* page)
{
    if (searchTask_)
        return;
    std::string folder;
    {
        CFileSelector selector(getFrame());
        selector.setTitle("Select Factory library Folder");
        if (selector.run(2)) {
            std::vector<std::string> paths;
            selector.getSelectedPaths(paths);
            if (!paths.empty())
                folder = paths.front();
        }
    }
    if (folder.empty())
        return;
    // Lowered before the worker starts; a flag left raised by an earlier close would end the new
    // search at once.
    searchStop_.store(false);
    messageView->message = "parsing folders to locate factory content.\nThis may take a moment";
    messageView->setVisible(true);
    // The guide is disabled and its page hidden while the search runs, leaving the message in
    // view; showSearchEnd undoes all three.
    setEnabled(false);
    page->setVisibleRecursive(false, false);
    if (CFrame* frame = getFrame())
        frame->setHintText("Try to find the content!");
    searchTask_ = Core::Threads::run_async(new Core::Threads::CTaskThread, [this, folder, page] {
        std::string candidate = findFactoryLibrary(folder, searchStop_);
        handOver_.post([this, candidate, page] { showSearchEnd(candidate, page); });
    });
    // If no thread could be started, an empty candidate takes the same way out as a search that
    // found nothing.
    if (!searchTask_->thread) {
        releaseTask(searchTask_);
        showSearchEnd(std::string(), page);
    }
}

// Nothing of the search reaches the settings before the library is known to be there: a
// location without it is taken back and the configuration file stays as it was.
void CContentInstallationGuide::showSearchEnd(const std::string& candidate, CViewContainer* page)
{
    releaseTask(searchTask_);
    if (CFrame* frame = getFrame())
        frame->setHintText("");
    bool found = false;
    if (!candidate.empty()) {
        std::string& location = CConfigStore::getValue("ContentLocation");
        // A copy is needed, because location refers to the stored setting and the next line
        // overwrites it. The new value must be in place before the rescan that checks it.
        const std::string previous = location;
        location = locationOfFactory(candidate);
        CExpansionManager& manager = CExpansionManager::getInstance();
        manager.rescan();
        found = manager.isFactoryLibraryInstalled();
        if (found) {
            CConfigStore::save();
            CQuorvel::loadDefaultPreset();
            tellContentChanged();
        } else {
            CConfigStore::getValue("ContentLocation") = previous;
            // The second rescan follows the restored setting, so the manager does not keep the
            // result of the rejected location.
            manager.rescan();
        }
    }
    locationLabel->setText(CConfigStore::getValue("ContentLocation").c_str());
    // Runs for every outcome, so that a failed search leaves a usable page. After a success the
    // guide as a whole is already hidden by tellContentChanged.
    page->setVisibleRecursive(true, false);
    setEnabled(true);
    messageView->setVisible(false);
    if (!found)
        showMessageBox(this, "OK", nullptr, 0, nullptr, "Error", "%s", "Could not locate factory library!");
}

CMessageResult CContentInstallationGuide::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::EditorWillBeClosed) {
        keepRunning.store(0);
        searchStop_.store(true);
        if (importTask) {
            // Gives a running import time to notice keepRunning before the join. The search was
            // told to stop as well, so it winds down during the same pause.
            Core::Threads::sleep_ms(guideClosePauseMs.load());
            releaseTask(importTask);
        }
        releaseTask(searchTask_);
        // What the tasks posted is for an editor that is going.
        handOver_.revoke();
    }
    return CViewContainer::notify(sender, message);
}

bool CContentInstallationGuide::hitTest(const CPoint& where, const CButtonState& /*buttons*/)
{
    // The edges count as inside: with a panel from 400 to 1200, x = 400 and x = 1200 hit and 399
    // does not.
    return where.x >= panelRect_.left && where.x <= panelRect_.right && where.y >= panelRect_.top &&
           where.y <= panelRect_.bottom;
}

void CContentInstallationGuide::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Painted from back to front: the dimming over the whole guide, the shadow 10 units right and
    // down, the panel, the title, and last the child views. The blend mode is put back because the
    // context is used after this view too.
    const int32_t savedBlend = context->setBlendMode(kGuideLayer);
    context->setFillColor(CColor(0, 0, 0, 160));
    context->drawRect(viewSize_, kDrawFilled);
    CRect shadow = panelRect_;
    shadow.offset(CPoint(10, 10));
    context->setFillColor(CColor(0, 0, 0, 100));
    context->drawRoundRect(shadow, 2.0f, kDrawFilled);
    context->setLineWidth(0.5);
    context->fillRectLinearGradient(CRect(panelRect_.left, panelRect_.top, panelRect_.left, panelRect_.bottom),
                                    CColor(74, 74, 64, 255), CColor(32, 32, 32, 255), 1.0);
    context->setFrameColor(CColor(255, 255, 255, 160));
    context->drawRect(panelRect_, kDrawFilledAndStroked);
    context->setFont(&standardFont, 50.0, 0);
    context->setFontColor(kWhite);
    context->drawString("MISSING FACTORY LIBRARY!",
                        CRect(panelRect_.left, panelRect_.top + 10, panelRect_.right, panelRect_.top + 60), true,
                        kCenterText);
    CViewContainer::drawRect(context, updateRect);
    context->setBlendMode(savedBlend);
}

}  // namespace Merra

void showContentInstallationGuide(Merra::CFrame* frame)
{
    if (!frame)
        return;
    // Leaves 400 units free at the sides and 350 above and below: a frame of 1600 by 1000 gives a
    // panel from 400,350 to 1200,650.
    const CRect& size = frame->getViewSize();
    frame->addView(new Merra::CContentInstallationGuide(
        CRect(400, 350, size.getWidth() - 400, size.getHeight() - 350), frame));
}

// Answers from the manager's own expansions, which is why showSearchEnd rescans before asking.
bool CExpansionManager::isFactoryLibraryInstalled() const { return findExpansionById(kFactoryExpansionId) != nullptr; }
