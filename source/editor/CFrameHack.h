#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_GuiHandOver.h"
#include "lib/Merra_CTimerObject.h"

class CDragView;
class CFadingReadout;
class CToolTipWindow;

// The root view of the editor window. On top of the framework's frame it filters drags by the
// file types the editor takes (with a floating label, and the import of content archives no view
// claims), shows hint texts in a fading readout, polls for tooltips, draws highlights that lead
// the eye to a rectangle, paints the shadows dials ask for over the tree, and draws the maker's
// logos.
//
// Threads: everything runs on the GUI thread except the tooltip poll, which runs on the timer
// thread and only decides that a tip is due; the hit test and the tooltip window's changes are
// posted to the GUI thread, where they run under the frame lock. Paint, highlights, shadows and
// the drag label change under the frame lock.
class CFrameHack : public Merra::CFrame, public Merra::CTimerObject {
public:
    struct HighlightEntry {
        Merra::CRect rect;  // frame coordinates
        Merra::CAnimationTimer animation;
    };
    struct ShadowEntry {
        Merra::CRect rect;  // frame coordinates, on half pixels
        Merra::CBitmap* bitmap = nullptr;  // not owned
        float intensity = 1.0f;  // 0..1
    };

    static constexpr int32_t kHighlightSlots = 20;
    // One slot always stays free.
    static constexpr int32_t kMaxHighlights = 19;
    static constexpr int32_t kHighlightMs = 500;
    static constexpr int32_t kToolTipPollMs = 50;
    static constexpr uint32_t kToolTipRestMs = 200;
    static const char* const kLogoPaths[2];
    static const Merra::CRect kLogoRects[2];
    // File types the editor takes by drag and drop, and those it imports itself.
    static const char* const kDropList;
    static const char* const kContentList;

    // Lets a product editor reload its skin first, so every skin value read here is current.
    CFrameHack(const Merra::CRect& size, void* parentWindow, Merra::CMerrabelEditor* editor);
    CFrameHack(const CFrameHack& other);
    ~CFrameHack() override;

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    // What changed (the whole frame while a highlight runs, or when the frame is dirty): the
    // tree, then the logos, the shadows the tree asked for and the highlights over it.
    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    bool onWheelAxis(const Merra::CPoint& where, int32_t axis, float distance,
                     const Merra::CButtonState& buttons) override;
    // Drags of other types reach no view.
    bool onDrop(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    void onDragEnter(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    void onDragLeave(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    void onDragMove(Merra::CDragContainer* drag, const Merra::CPoint& where) override;
    // To the readout, until the editor starts closing.
    void setHintText(const char* text) override;
    bool removeAll(bool withForget = true) override;
    bool removeView(Merra::CView* view, bool withForget = true) override;
    // Timer thread, every 50 ms while tooltips are on.
    void onTimer(int32_t elapsedMs) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CFrameHack(*this); }
    const char* getClassName() const override { return "CFrameHack"; }

    // Not owned; the editor hands it over once its pages are built.
    void setToolTipWindow(CToolTipWindow* window);
    // The rectangle is in the view's coordinates (the frame's without a view). Ignored while 19
    // are running.
    void addHighlight(const Merra::CRect& rect, Merra::CView* view);
    // During a paint: the bitmap under the dial's rectangle, scaled to it and sitting a little
    // low. A non-negative offset is the dial's draw offset; a negative one converts from the view.
    void addShadow(Merra::CView* view, const Merra::CRect& rect, Merra::CBitmap* bitmap, const Merra::CPoint& offset,
                   float intensity);
    void updateDragView(Merra::CDragContainer* payload, const Merra::CPoint& where, bool show);

    int32_t getHighlightCount() const { return highlightCount_; }
    const HighlightEntry& getHighlight(int32_t index) const { return highlights_[index]; }
    const std::vector<ShadowEntry>& getShadows() const { return shadows_; }
    CDragView* getDragView() const { return dragView_; }
    CFadingReadout* getReadout() const { return readout_; }
    CToolTipWindow* getToolTipWindow() const { return toolTipWindow_.load(); }
    bool areToolTipsEnabled() const { return toolTipsEnabled_.load(); }
    bool isToolTipShown() const { return toolTipShown_.load(); }
    bool isEditorClosing() const { return editorClosing_; }
    Merra::CBitmap* getLogo(int32_t index) const { return logos_[index]; }

private:
    void buildReadout();
    void loadLogos();
    void applyToolTipSetting();
    void markMouseMoved();
    // GUI thread: what a due poll does.
    void runToolTipPoll();
    // Over the tree within the area: logos, shadows and (in a whole paint) highlights.
    void drawOverlays(Merra::CDrawContext* context, const Merra::CRect& area);
    void coverCastShadows();
    void importUnclaimedContent(Merra::CDragContainer* drag);

    HighlightEntry highlights_[kHighlightSlots];
    int32_t highlightCount_ = 0;
    std::atomic<CToolTipWindow*> toolTipWindow_{nullptr};
    std::atomic<bool> toolTipShown_{false};
    std::atomic<uint32_t> lastMouseMoveTick_{0};
    CDragView* dragView_ = nullptr;
    CFadingReadout* readout_ = nullptr;
    std::atomic<bool> toolTipsEnabled_{false};
    bool editorClosing_ = false;
    Merra::CBitmap* logos_[2] = {};
    std::vector<ShadowEntry> shadows_;
    // Where dials' shadows lie in the window's picture, from the paints so far.
    std::vector<Merra::CRect> castShadows_;
    // A poll posted and not yet run: the timer posts one at a time.
    std::atomic<bool> pollPending_{false};
    // Posted work does nothing once the frame is gone.
    Merra::GuiHandOver handOver_;
};
