/*
 * Drives the editor's root frame: it paints in two passes, wraps the framework's input handling
 * with tooltips and drag filtering, and keeps the lists the overlays are drawn from. In a paint
 * the tree comes first and dials call addShadow meanwhile; drawOverlays then lays logos, shadows
 * and highlights over the result. The timer thread reads atomics and posts runToolTipPoll, which
 * touches the views on the GUI thread. Mouse handlers steer that poll through toolTipShown_ and
 * lastMouseMoveTick_. Pointers to child views are cleared before the base class removes the
 * children.
 */
#include "source/editor/CFrameHack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "CORE/PathUtils.h"
#include "CORE/TickCount.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDirtyRectHelper.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/content/ContentImportDialog.h"
#include "source/editor/CDragView.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CToolTipWindow.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CConfigStore.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/ISkinFileContainer.h"

using Merra::CPoint;
using Merra::CRect;

const char* const CFrameHack::kLogoPaths[2] = {"editor/main/main.logo1.png", "editor/main/main.logo2.png"};
// Frame coordinates, paired by index with kLogoPaths: the first spans x 84 to 282 and y 1067 to
// 1117, the second x 305 to 503 and y 1075 to 1108.
const CRect CFrameHack::kLogoRects[2] = {CRect(84, 1067, 84 + 198, 1067 + 50), CRect(305, 1075, 305 + 198, 1075 + 33)};
const char* const CFrameHack::kDropList = "wav|aiff|aif|qrvl|qvms|qvdk|quorvelcontent|table|mid|sfz|gtr|zip";
// Must stay a subset of kDropList: onDrop tests that list first, so a type named only here would
// never be imported.
const char* const CFrameHack::kContentList = "quorvelcontent|zip";

namespace {

// Shadows scale with the dial: a bitmap made for a 325-pixel dial at a quarter of its size.
constexpr double kShadowReferenceWidth = 325.0 / 4.0;
// Share of the scaled bitmap's height by which a shadow sits below the dial's centre.
constexpr float kShadowDrop = 0.32f;
// Alpha at intensity 1; drawOverlays scales it by the entry's intensity.
constexpr float kShadowAlpha = 180.0f;
constexpr int32_t kShadowLayer = 10;

// Touching edges count.
bool touches(const CRect& a, const CRect& b)
{
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

// Exact comparison works here because the rectangles compared are copies or have been snapped to
// half pixels.
bool sameEdges(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

CFrameHack::CFrameHack(const CRect& size, void* parentWindow, Merra::CMerrabelEditor* editor)
    : CFrame(size, parentWindow, editor)
{
    lastMouseMoveTick_ = Merra::getTickCount();
    if (auto* quorvelEditor = dynamic_cast<CQuorvelEditor*>(editor))
        quorvelEditor->applySkinSetting();
    // Stamped again so that the time spent applying the skin setting doesn't count as mouse rest.
    lastMouseMoveTick_ = Merra::getTickCount();
    loadLogos();
    buildReadout();
    // Reads the tooltip setting for the first time, which starts the poll timer when tips are on.
    notify(this, Notify::ConfigChanged);
}

// Atomics can't be copied in the initializer list, so their values are loaded and stored in the
// body. castShadows_ and pollPending_ start fresh: the copy has painted nothing and posted nothing
// yet.
CFrameHack::CFrameHack(const CFrameHack& other)
    : CFrame(other), CTimerObject(other), highlightCount_(other.highlightCount_), editorClosing_(other.editorClosing_),
      shadows_(other.shadows_)
{
    std::copy(std::begin(other.highlights_), std::end(other.highlights_), std::begin(highlights_));
    toolTipWindow_ = other.toolTipWindow_.load();
    toolTipShown_ = other.toolTipShown_.load();
    lastMouseMoveTick_ = other.lastMouseMoveTick_.load();
    logos_[0] = other.logos_[0];
    logos_[1] = other.logos_[1];
    // The copies of the children sit where the originals did.
    for (int32_t i = 0; i < other.getNbViews() && i < getNbViews(); ++i) {
        // readout_ and dragView_ must point at this frame's own children, so they are found by
        // index and not copied from the other frame.
        if (other.getView(i) == other.readout_)
            readout_ = dynamic_cast<CFadingReadout*>(getView(i));
        if (other.getView(i) == static_cast<Merra::CView*>(other.dragView_))
            dragView_ = dynamic_cast<CDragView*>(getView(i));
    }
    applyToolTipSetting();
}

CFrameHack::~CFrameHack()
{
    // The source of polls goes first, then the ones already posted are cut off, because their
    // lambda holds this frame's pointer.
    unregisterTimer(this);
    handOver_.revoke();
    shadows_.clear();
}

bool CFrameHack::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFrameHack") == 0) || CFrame::isTypeOf(className);
}

// Construction -------------------------------------------------------------------------------

void CFrameHack::loadLogos()
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const Merra::ISkinFileContainer* container = skin->getContainer();
    // Only the factory skins may hide the logos: the pack's own skin and skins on disk show them.
    if (skin->getInt("main.hide_logos") != 0 && (!container || container->isInternal()))
        return;
    // When the skin hides the logos both entries stay null, and drawOverlays skips them.
    for (int32_t i = 0; i < 2; ++i)
        logos_[i] = Merra::getCachedBitmap(kLogoPaths[i]);
}

void CFrameHack::buildReadout()
{
    const Merra::CSkinFile::textbox_item_t item = Merra::getSkinFile()->getTextBox("main.textbox.data_readout");
    readout_ = new CFadingReadout(item.pos, 0, "");
    readout_->fadeTimer.start();
    readout_->setReadoutVisible(false);
    readout_->setTransparency(true);
    readout_->setFont(&Merra::kFontOswald, int32_t(item.font.size));
    readout_->setTextFace(item.font.face);
    readout_->setFontColor(item.font.color);
    addView(readout_);
}

// Messages -----------------------------------------------------------------------------------

Merra::CMessageResult CFrameHack::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::ShowOSCSampleEditor || message == Notify::HideOverlay) {
        // The sender's place carries the oscillator index.
        if (auto* editor = dynamic_cast<CQuorvelEditor*>(getEditor()))
            editor->storeOscSampleEditorState(message == Notify::ShowOSCSampleEditor,
                                              int32_t(reinterpret_cast<intptr_t>(sender)));
    }
    if (message == Notify::ConfigChanged)
        applyToolTipSetting();
    // Nothing sets this back to false, so from here on setHintText drops its texts.
    if (message == Notify::EditorWillBeClosed)
        editorClosing_ = true;
    CToolTipWindow* window = toolTipWindow_.load();
    // Doesn't show the tip itself: it takes down one for another view and restarts the rest
    // period, after which the poll picks the view under the mouse. The target is cast to the base
    // type so that both pointers compare as the same kind of object.
    if (message == Notify::ForceShowToolTip && sender && toolTipsEnabled_ && window &&
        static_cast<Merra::CBaseObject*>(window->getTarget()) != sender) {
        if (window->isVisibleInHierarchy() && toolTipShown_)
            window->setTarget(nullptr, false);
        markMouseMoved();
    }
    // toolTipShown_ is left alone: if a tip was up, the poll brings none back until markMouseMoved
    // clears the flag.
    if (message == Notify::ForceHideToolTip && window) {
        window->setVisible(false);
        window->setTarget(nullptr, false);
    }
    return CFrame::notify(sender, message);
}

void CFrameHack::applyToolTipSetting()
{
    // The setting is stored as text, and any value other than exactly "true" turns tips off.
    toolTipsEnabled_ = CConfigStore::getValue("ShowToolTip") == "true";
    if (toolTipsEnabled_) {
        registerTimer(this, kToolTipPollMs, false);
        return;
    }
    // A poll posted before this point still runs, but finds toolTipsEnabled_ false and returns.
    unregisterTimer(this);
    if (CToolTipWindow* window = toolTipWindow_.load())
        window->setVisible(false);
}

// Stored atomically because the timer thread tests the pointer in onTimer.
void CFrameHack::setToolTipWindow(CToolTipWindow* window) { toolTipWindow_ = window; }

void CFrameHack::setHintText(const char* text)
{
    // Null becomes an empty text, which the readout ignores, so the previous hint goes on fading.
    if (readout_ && !editorClosing_)
        readout_->setText(text ? text : "");
}

bool CFrameHack::removeAll(bool withForget)
{
    // The tooltip window and the drag label are children too: no pointer may outlive them.
    readout_ = nullptr;
    dragView_ = nullptr;
    toolTipWindow_ = nullptr;
    return CFrame::removeAll(withForget);
}

bool CFrameHack::removeView(Merra::CView* view, bool withForget)
{
    // Compared before the base class runs, since the view may be gone afterwards. The null test
    // keeps a null argument from matching an unset member.
    if (view && view == readout_)
        readout_ = nullptr;
    if (view && view == static_cast<Merra::CView*>(dragView_))
        dragView_ = nullptr;
    if (view && view == static_cast<Merra::CView*>(toolTipWindow_.load()))
        toolTipWindow_ = nullptr;
    return CFrame::removeView(view, withForget);
}

// Tooltips -----------------------------------------------------------------------------------

void CFrameHack::markMouseMoved()
{
    // The tick is stored before the flag is cleared. The other way round, a timer tick in between
    // would see no tip shown together with the old time, and a tip would be due at once.
    lastMouseMoveTick_ = Merra::getTickCount();
    toolTipShown_ = false;
}

void CFrameHack::onTimer(int32_t /*elapsedMs*/)
{
    if (!toolTipWindow_.load() || !toolTipsEnabled_)
        return;
    // The view tree is the GUI thread's: a tip that is due, or one that shows and wants its
    // redraw, is handed over; one poll waits there at a time.
    const bool due = !toolTipShown_ && Merra::getTickCount() - lastMouseMoveTick_.load() > kToolTipRestMs;
    // Neither a tip to bring up nor one to redraw: nothing is posted, so an idle editor gets no
    // work from the timer.
    if (!due && !toolTipShown_)
        return;
    // exchange returns the earlier value: true means a poll is still waiting on the GUI thread,
    // and this tick is dropped.
    if (pollPending_.exchange(true))
        return;
    handOver_.post([this] { runToolTipPoll(); });
}

void CFrameHack::runToolTipPoll()
{
    // Cleared first, so a tick that comes while this poll runs can post the next one.
    pollPending_ = false;
    Merra::CFrameLock lock(this);
    CToolTipWindow* window = toolTipWindow_.load();
    if (!window || !toolTipsEnabled_)
        return;
    // Tested again because the mouse may have moved between the post and this call.
    if (!toolTipShown_ && Merra::getTickCount() - lastMouseMoveTick_.load() > kToolTipRestMs) {
        window->setTarget(getViewAt(getCurrentMouseLocation(), true), false);
        // Over a view that brings up no tip the flag stays false, and a later tick tries again.
        if (window->isVisibleInHierarchy())
            toolTipShown_ = true;
    }
    if (window->isVisibleInHierarchy())
        window->setDirty(true);
}

// Mouse --------------------------------------------------------------------------------------

Merra::CMouseEventResult CFrameHack::onMouseDown(CPoint& where, const Merra::CButtonState& buttons)
{
    // The base class goes first because it settles which view holds the mouse; getMouseDownView is
    // read after it.
    const Merra::CMouseEventResult result = CFrame::onMouseDown(where, buttons);
    CToolTipWindow* window = toolTipWindow_.load();
    if (window && toolTipsEnabled_) {
        Merra::CView* view = getMouseDownView();
        window->setTarget(view ? view : getViewAt(where, true), true);
    }
    // Set even when no tip came up: resting after a click then brings none until the mouse reaches
    // another view.
    toolTipShown_ = true;
    return result;
}

Merra::CMouseEventResult CFrameHack::onMouseMoved(CPoint& where, const Merra::CButtonState& buttons)
{
    CToolTipWindow* window = toolTipWindow_.load();
    if (toolTipsEnabled_ && window) {
        if (window->isVisibleInHierarchy())
            window->refresh();
        // While a view holds the mouse its tip stays. Otherwise the rest period restarts only when
        // the view under the mouse isn't the current target, so moving about inside a view with a
        // tip keeps the tip.
        if (!getMouseDownView() && getViewAt(where, true) != window->getTarget()) {
            if (window->isVisibleInHierarchy() && toolTipShown_)
                window->setTarget(nullptr, false);
            markMouseMoved();
        }
    }
    return CFrame::onMouseMoved(where, buttons);
}

Merra::CMouseEventResult CFrameHack::onMouseUp(CPoint& where, const Merra::CButtonState& buttons)
{
    const Merra::CMouseEventResult result = CFrame::onMouseUp(where, buttons);
    setDirty(true);
    return result;
}

bool CFrameHack::onWheelAxis(const CPoint& where, int32_t axis, float distance, const Merra::CButtonState& buttons)
{
    const bool handled = CFrame::onWheelAxis(where, axis, distance, buttons);
    CToolTipWindow* window = toolTipWindow_.load();
    // Read before the block below clears the mouse-down view, so the tip can still follow the
    // control being dragged.
    if (toolTipsEnabled_ && getMouseDownView() && window)
        window->setTarget(getMouseDownView(), false);
    // A handled wheel step ends the hold on the pressed view, and onMouseMoved then tracks the
    // view under the mouse again.
    if (handled)
        setMouseDownView(nullptr);
    return handled;
}

// Drag and drop ------------------------------------------------------------------------------

void CFrameHack::onDragEnter(Merra::CDragContainer* drag, const CPoint& where)
{
    if (!Merra::CDragContainer::matchFileExtension(drag, kDropList, true, true))
        return;
    // The label is placed before the views hear of the drag; onDragLeave works in the reverse
    // order and removes it last.
    updateDragView(drag, where, true);
    CFrame::onDragEnter(drag, where);
}

void CFrameHack::onDragMove(Merra::CDragContainer* drag, const CPoint& where)
{
    if (!Merra::CDragContainer::matchFileExtension(drag, kDropList, true, true))
        return;
    updateDragView(drag, where, true);
    CFrame::onDragMove(drag, where);
}

void CFrameHack::onDragLeave(Merra::CDragContainer* drag, const CPoint& where)
{
    if (!Merra::CDragContainer::matchFileExtension(drag, kDropList, true, true))
        return;
    CFrame::onDragLeave(drag, where);
    updateDragView(drag, where, false);
}

bool CFrameHack::onDrop(Merra::CDragContainer* drag, const CPoint& where)
{
    if (!Merra::CDragContainer::matchFileExtension(drag, kDropList, true, false))
        return false;
    // Views get the drop first. A zip that one of them takes is not imported here, and a wav that
    // none takes is ignored, as it isn't in kContentList. The label is gone before the import
    // dialog opens.
    const bool handled = CFrame::onDrop(drag, where);
    updateDragView(drag, where, false);
    if (!handled && Merra::CDragContainer::matchFileExtension(drag, kContentList, false, false))
        importUnclaimedContent(drag);
    return handled;
}

void CFrameHack::importUnclaimedContent(Merra::CDragContainer* drag)
{
    // Only the first item is imported, however many the drag carries.
    std::string path = drag->getItemText(0);
    // A host's region matched by the file it names: that file is the archive, not the XML.
    std::string regionFile;
    if (drag->getType() == Merra::kDragText && Merra::parseHostRegionDrag(path.c_str(), regionFile, nullptr, nullptr))
        path = regionFile;
    Merra::openContentImportDialog(path.c_str(), this, 0);
}

void CFrameHack::updateDragView(Merra::CDragContainer* payload, const CPoint& where, bool show)
{
    Merra::CFrameLock lock(this);
    if (!show) {
        setDirty(true);
        if (CDragView* view = dragView_) {
            // Cleared before the removal, so the member never points at a view being removed.
            dragView_ = nullptr;
            removeView(view, true);
        }
        return;
    }
    // One label is made on the first enter or move and reused until the drag leaves or drops; it
    // covers the whole frame.
    if (!dragView_) {
        const CRect& size = getViewSize();
        dragView_ = new CDragView(CRect(0, 0, size.getWidth(), size.getHeight()));
        addView(dragView_);
    }
    dragView_->setDragInfo(where, payload);
    setDirty(true);
}

// Highlights and shadows ---------------------------------------------------------------------

void CFrameHack::addHighlight(const CRect& rect, Merra::CView* view)
{
    // draw walks and compacts the same array under this lock.
    Merra::CFrameLock lock(this);
    if (highlightCount_ >= kMaxHighlights)
        return;
    HighlightEntry& entry = highlights_[highlightCount_];
    entry.rect = rect;
    // Only the corner is converted and the size is kept: (10, 20, 110, 60) in an unscaled view at
    // (200, 300) becomes (210, 320, 310, 360).
    if (view) {
        CPoint topLeft(rect.left, rect.top);
        view->localToFrame(topLeft);
        entry.rect.moveTo(topLeft);
    }
    entry.animation.duration = kHighlightMs;
    entry.animation.start();
    ++highlightCount_;
    // It sweeps over the whole frame from the next paint on.
    setDirty(true);
}

void CFrameHack::addShadow(Merra::CView* view, const CRect& rect, Merra::CBitmap* bitmap, const CPoint& offset,
                           float intensity)
{
    Merra::CFrameLock lock(this);
    // A dial 162.5 wide gives a scale of 2, so a 40 by 40 bitmap casts a shadow of 80 by 80.
    // Without a bitmap the size is zero and drawOverlays skips the entry.
    const float scale = float(rect.getWidth() / kShadowReferenceWidth);
    const float w = bitmap ? float(bitmap->getWidth() * scale) : 0.0f;
    const float h = bitmap ? float(bitmap->getHeight() * scale) : 0.0f;
    CPoint centre;
    rect.getCenter(centre);
    // With that 80 by 80 shadow and a dial centred on (100, 100), left is 60 and top is 100 + 25.6
    // - 40 = 85.6.
    const double left = centre.x - w / 2.0;
    const double top = centre.y + kShadowDrop * h - h / 2.0;
    CRect shadow(left, top, left + w, top + h);
    if (offset.x >= 0)
        shadow.offset(offset);
    else
        Merra::convertRectToAncestor(this, view, shadow);
    // Snaps the edges to half pixels: (60, 85.6, 140, 165.6) becomes (60.5, 85.5, 139.5, 164.5).
    shadow = CRect(std::floor(shadow.left) + 0.5, std::floor(shadow.top) + 0.5, std::floor(shadow.right) - 0.5,
                   std::floor(shadow.bottom) - 0.5);
    // A dial that meets several paint areas is drawn once for each and asks every time; a second
    // entry would darken its shadow.
    for (const ShadowEntry& entry : shadows_)
        if (sameEdges(entry.rect, shadow))
            return;
    shadows_.push_back({shadow, bitmap, intensity});
}

// Paint --------------------------------------------------------------------------------------

void CFrameHack::draw(Merra::CDrawContext* context)
{
    if (!context)
        return;
    Merra::CFrameLock lock(this);
    // A highlight sweeps in from the whole frame: while one runs every paint is whole.
    if (highlightCount_ > 0)
        setDirty(true);
    else
        coverCastShadows();
    // Taken after coverCastShadows, so the areas it adds belong to this paint.
    const std::vector<CRect> areas = takePaintAreas();
    if (areas.empty())
        return;
    // Emptied before the tree is drawn, because the dials fill it again from within drawRect.
    shadows_.clear();
    const bool whole = areas.size() == 1 && sameEdges(areas[0], getViewSize());
    // Only what changed is drawn: the tree, then what lies over it, clipped to each area.
    for (const CRect& area : areas)
        drawRect(context, area);
    // A separate loop, since a dial drawn in one area may cast its shadow into another; all
    // shadows must be known first.
    for (const CRect& area : areas)
        drawOverlays(context, area);
    // A whole paint makes every visible dial cast again, so the old places can go. A partial paint
    // only adds to them, because dials outside its areas weren't asked.
    if (whole)
        castShadows_.clear();
    for (const ShadowEntry& entry : shadows_)
        if (std::none_of(castShadows_.begin(), castShadows_.end(), [&](const CRect& r) { return sameEdges(r, entry.rect); }))
            castShadows_.push_back(entry.rect);
    // The count may have dropped in drawOverlays. While a highlight is left this asks for the next
    // frame; after the last one the repainting stops.
    if (highlightCount_ > 0)
        setDirty(true);
}

void CFrameHack::coverCastShadows()
{
    // A dial's shadow reaches past the dial: an area that meets one is drawn with the whole
    // shadow, whose dial then casts it again.
    const Merra::CDirtyRectHelper& collected = getDirtyRects();
    // Gathered first and added afterwards, so the dirty rectangles don't change while they are
    // being walked.
    std::vector<CRect> extra;
    for (const CRect& shadow : castShadows_)
        for (int32_t i = 0; i < collected.getCount(); ++i)
            if (touches(shadow, collected.getRect(i))) {
                extra.push_back(shadow);
                break;
            }
    // Rounded outwards to whole pixels: 60.5 to 139.5 becomes 60 to 140, so no edge of the shadow
    // is left over.
    for (const CRect& shadow : extra)
        addDirtyRect(CRect(std::floor(shadow.left), std::floor(shadow.top), std::ceil(shadow.right), std::ceil(shadow.bottom)));
}

void CFrameHack::drawOverlays(Merra::CDrawContext* context, const CRect& area)
{
    CRect size(0, 0, getViewSize().getWidth(), getViewSize().getHeight());
    size.bound(area);
    // Drawing the tree may leave its own clip and offset behind; the overlays use frame
    // coordinates.
    context->resetClipRect();
    context->offset = CPoint(0, 0);
    context->setClipRect(size);
    for (int32_t i = 0; i < 2; ++i)
        if (logos_[i] && touches(kLogoRects[i], size))
            logos_[i]->drawAlphaBlend(context, kLogoRects[i], CPoint(), 255);
    for (const ShadowEntry& entry : shadows_) {
        if (!touches(entry.rect, size))
            continue;
        context->setClipRect(size);
        if (!entry.bitmap)
            continue;
        // Intensity 0.5 gives 90 and 1 gives 180; 1.5 would give 270 and is held at 255, so the
        // cast to a byte can't wrap.
        const float alpha = std::clamp(std::trunc(entry.intensity * kShadowAlpha), 0.0f, 255.0f);
        context->setBlendMode(kShadowLayer);
        entry.bitmap->drawStretched(context, CRect(0, 0, entry.bitmap->getWidth(), entry.bitmap->getHeight()),
                                    entry.rect, uint8_t(alpha));
        // Put back at once so that the highlights aren't drawn in the shadows' blend mode.
        context->setBlendMode(0);
    }
    for (int32_t i = 0; i < highlightCount_;) {
        HighlightEntry& entry = highlights_[i];
        const float progress = entry.animation.getProgress();
        if (entry.animation.isFinished()) {
            // Closes the gap and leaves i where it is: with three entries and number 1 finished,
            // number 2 moves into its place and is looked at next.
            std::copy(highlights_ + i + 1, highlights_ + highlightCount_, highlights_ + i);
            --highlightCount_;
            continue;
        }
        Merra::drawHighlight(context, this, entry.rect, progress);
        ++i;
    }
    context->resetClipRect();
}
