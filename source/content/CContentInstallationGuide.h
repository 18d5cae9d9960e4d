#pragma once

// The three-page panel the editor shows over itself while the factory library is not
// installed: it leads the user to import the factory content package into a chosen content
// location, or (the "<!>" shortcut) searches a chosen folder for an installed library and makes
// the content location holding it the configured one. Its two tasks (import, folder search)
// belong to the guide, which waits for them when the editor closes or the guide goes; they
// never touch a view or take the frame lock: what they have to show is posted to the GUI loop
// and runs only while the guide lives.

#include <atomic>
#include <cstdint>
#include <string>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CTextLabel.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_GuiHandOver.h"

namespace Core::Threads {
struct CTaskThread;
}

// A text button of the guide drawn by the product's look, pressed while on.
class CContentButton : public Merra::Merra_ActionButton {
public:
    // The caption is not copied: a constant text.
    CContentButton(const Merra::CRect& size, Merra::CFrame* frame, const char* caption);
    void draw(Merra::CDrawContext* context) override;
    Merra::CView* newCopy() const override { return new CContentButton(*this); }
    const char* caption;
};

namespace Merra {

class CFrame;
class CShapeView;
class CDragContainer;

// A white line of text at 20 px, centred, in the framework's default font.
class CContentLabel : public CTextLabel {
public:
    CContentLabel(const CRect& size, const char* text);
    CContentLabel(const CContentLabel& other);
    void setText(const char* text) override;
    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CContentLabel(*this); }
    const char* getDrawnText() const { return drawnText; }

private:
    const char* drawnText;
};

// A full-size message in lines, white, in the editor's bold label face at 20 px.
class CMessageView : public CView {
public:
    explicit CMessageView(const CRect& size);
    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CMessageView(*this); }
    std::string message;
};

class CContentInstallationGuide : public CViewContainer {
public:
    CContentInstallationGuide(const CRect& rect, CFrame* frame);
    ~CContentInstallationGuide() override;
    CContentInstallationGuide(const CContentInstallationGuide&) = delete;
    CContentInstallationGuide& operator=(const CContentInstallationGuide&) = delete;

    // The shortcut: asks for a folder and searches it for an installed factory library.
    void locate_installed_lib(CViewContainer* page);
    // START: imports the chosen content file unless an import runs.
    void import_content();
    // "Importfile: " and the chosen path.
    void showImportFile();

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // A ".quorvelcontent" file becomes the content file; any drop is handled.
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Only inside the panel.
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    // Dims the frame, then the panel with its shadow and title, then the pages.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CContentInstallationGuide"; }

    // The panel's rectangle in the frame; the guide itself covers the whole frame.
    const CRect& getPanelRect() const { return panelRect_; }
    CViewContainer* getPage(int32_t index) const { return index >= 0 && index < 3 ? pages_[index] : nullptr; }
    CContentButton* getFileNextButton() const { return fileNextButton; }
    CContentButton* getStartButton() const { return startButton; }
    CContentLabel* getLocationLabel() const { return locationLabel; }
    CContentLabel* getImportFileLabel() const { return importFileLabel; }
    CMessageView* getMessageView() const { return messageView; }
    CShapeView* getProgressView() const { return progressView; }
    const std::string& getImportFilePath() const { return importFilePath; }
    bool isImportRunning() const { return importTask != nullptr; }
    bool isSearching() const { return searchTask_ != nullptr; }

    // The pause before the wait for the import when the editor closes (1000 ms), replaceable for
    // a caller that cannot wait.
    static void setClosePauseMs(int32_t milliseconds);

private:
    void showPage(int32_t index);
    void chooseContentFile();
    void chooseLocation();
    void updateFileNext();
    void updateStart();
    void showImportEnd(bool imported, const std::string& message);
    void showSearchEnd(const std::string& candidate, CViewContainer* page);
    void releaseTask(Core::Threads::CTaskThread*& task);
    // The two messages the editor hears after the content changed, under the frame lock.
    void tellContentChanged();

    Core::Threads::CTaskThread* importTask = nullptr;
    CContentButton* fileNextButton = nullptr;
    CContentButton* startButton = nullptr;
    CRect progressRect;
    CShapeView* progressView = nullptr;
    CContentLabel* locationLabel = nullptr;
    CContentLabel* importFileLabel = nullptr;
    std::string importFilePath;
    std::string importErrorText;
    std::atomic<int> keepRunning{0};
    CMessageView* messageView = nullptr;
    CRect panelRect_;
    CViewContainer* panel_ = nullptr;  // holds the pages, in panel coordinates
    CViewContainer* pages_[3] = {};
    Core::Threads::CTaskThread* searchTask_ = nullptr;
    // Ends a folder search early: the editor is closing or the guide goes.
    std::atomic<bool> searchStop_{false};
    GuiHandOver handOver_;
};

}  // namespace Merra

// Adds a guide to the frame, inset by 400 left and right and 350 top and bottom.
void showContentInstallationGuide(Merra::CFrame* frame);
