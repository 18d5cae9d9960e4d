/*
 * Hosts the granular envelope's point editor in a zoom view, with an option bar under it, and
 * keeps both on one oscillator slot. Slot switches and the messages handled in notify all end in
 * bind, which passes the current slot on to both parts. Meanwhile a timer thread clears the play
 * marker once no voice sounds. That thread shares oscIndex and the display with the GUI under the
 * frame's lock, and finds the frame through polledFrame, which is set only while the view is
 * attached.
 */
#include "source/editor/granular/CGranularEnvelopeContainer.h"

#include <cstring>

#include "CORE/Lock.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/granular/CGranularEnvelopeDisplay.h"
#include "source/editor/granular/CGranularEnvelopeOptionBar.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/widgets/CZoomScrollView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

namespace {

constexpr const char* kGranularDisplayKey = "editor.granular.display";
constexpr const char* kGranularOptionBarKey = "editor.granular.display.optionbar";

// The first view of the kind anywhere below the container (copies keep the tree, not the types
// of every level).
template <class View>
View* findGranularPart(const CViewContainer* container)
{
    // Searches depth first, testing a view before its children. For a view that is no container
    // the cast passes null, and the loop condition ends the recursion at once.
    for (int32_t i = 0; container && i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        if (auto* found = dynamic_cast<View*>(view))
            return found;
        if (auto* found = findGranularPart<View>(dynamic_cast<CViewContainer*>(view)))
            return found;
    }
    return nullptr;
}

}  // namespace

CGranularEnvelopeContainer::CGranularEnvelopeContainer(const CRect& size, CFrame* frame, CQuorvel* core_,
                                                       int32_t oscIndex_)
    : CViewContainer(size, frame, nullptr),
      oscIndex(oscIndex_),
      core(core_),
      voiceReader(core ? core->getDisplayReadouts().watchOscillator(oscIndex) : ReadoutReader())
{
    setTransparency(true);
    CSkinFile* skin = getSkinFile();
    // The parts are first built for oscillator 0 whatever index was asked for; setOscillator at
    // the end of the constructor binds them to oscIndex.
    COscillator* oscillator = core ? core->getOscillator(0) : nullptr;
    CGranularEnvelope* envelope = oscillator ? oscillator->granularEnvelope.get() : nullptr;

    // 1. The option bar below the editor.
    optionBar = new CGranularEnvelopeOptionBar(
        kGranularOptionBarKey, frame, frame ? frame->getEditor() : nullptr, envelope ? &envelope->envelope : nullptr,
        core ? core->getModuleParam(kParamKindOscillator, 0, CGranularEnvelopeOptionBar::kParamEnabled) : nullptr);
    optionBar->bindToOscillator(core, 0);
    addView(optionBar);

    // 2. The point editor in its zoom view.
    const double width = size.getWidth(), height = size.getHeight();
    // With a height of 200 the zoom view is 180 high, leaving 20 for the option bar, and the
    // display inside it is 170 high, leaving 10 for the scrollbar.
    const CRect zoomRect(0, 0, width, height - kOptionBarMargin);
    auto* zoom = new CZoomScrollView(zoomRect, zoomRect, frame, CScrollView::kHorizontalScrollbar,
                                     skin->getInt(kGranularDisplayKey, ".scroller_height"));
    if (CScrollViewScrollbar* scrollbar = zoom->getHorizontalScrollbar())
        scrollbar->setDrawer(getBrowserScrollBarDrawer());
    zoom->setTransparency(true);
    display = new CGranularEnvelopeDisplay(CRect(0, 0, width, height - kOptionBarMargin - kScrollerGap), frame, core, 0);
    display->lineWidth = float(skin->getInt(kGranularDisplayKey, ".line_width"));
    display->lineColour = skin->getColor(kGranularDisplayKey, ".line_color");
    display->handleColour = skin->getColor(kGranularDisplayKey, ".handle_color");
    zoom->addView(display);
    addView(zoom);

    // 3. Bound to the oscillator, then the marker tick.
    setOscillator(oscIndex);
    // Started last, because a tick may come from the timer thread as soon as it is registered and
    // reads display and oscIndex.
    registerTimer(this, kTimerIntervalMs, false);
}

// The base copy has already duplicated the child views, so display and optionBar are searched for
// in this container's own tree; the other's pointers would lead into the wrong view. polledFrame
// starts null and is set once the copy is attached.
CGranularEnvelopeContainer::CGranularEnvelopeContainer(const CGranularEnvelopeContainer& other)
    : CViewContainer(other),
      CControlListener(other),
      CTimerObject(other),
      oscIndex(other.oscIndex),
      core(other.core),
      voiceReader(other.voiceReader),
      display(findGranularPart<CGranularEnvelopeDisplay>(this)),
      optionBar(findGranularPart<CGranularEnvelopeOptionBar>(this))
{
    registerTimer(this, kTimerIntervalMs, false);
}

// The timer has to go before the members do, since a tick reads display, core and polledFrame.
CGranularEnvelopeContainer::~CGranularEnvelopeContainer()
{
    // Once this returns no tick runs or will come.
    unregisterTimer(this);
}

bool CGranularEnvelopeContainer::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CGranularEnvelopeContainer") == 0) ||
           CViewContainer::isTypeOf(className);
}

CZoomScrollView* CGranularEnvelopeContainer::getZoomView() const { return findGranularPart<CZoomScrollView>(this); }

bool CGranularEnvelopeContainer::attached(CView* parent)
{
    // The base class goes first, so that getFrame() already gives the new frame when it is
    // published to the timer thread.
    const bool result = CViewContainer::attached(parent);
    polledFrame.store(getFrame());
    return result;
}

bool CGranularEnvelopeContainer::removed(CView* parent)
{
    // The reverse order of attached: ticks that start from here on find no frame and return.
    polledFrame.store(nullptr);
    return CViewContainer::removed(parent);
}

// Also called with an unchanged index, as after a preset change, to make both parts fetch their
// data again.
void CGranularEnvelopeContainer::bind()
{
    if (display)
        display->bindToOscillator(oscIndex);
    if (optionBar)
        optionBar->bindToOscillator(core, oscIndex);
}

void CGranularEnvelopeContainer::setOscillator(int32_t index)
{
    {
        // The timer thread reads the index under the frame's lock.
        CFrameLock lock(polledFrame.load());
        oscIndex = index;
        // The reader is replaced together with the index, so that the watched oscillator stays the
        // one soundsNoVoice asks about.
        voiceReader = core ? core->getDisplayReadouts().watchOscillator(oscIndex) : ReadoutReader();
    }
    bind();
}

void CGranularEnvelopeContainer::resetEnvelope()
{
    if (display)
        display->resetEnvelope();
}

CMessageResult CGranularEnvelopeContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged || message == Notify::GranularEnvelopeChanged)
        bind();
    return CViewContainer::notify(sender, message);
}

void CGranularEnvelopeContainer::onTimer(int32_t /*elapsedMs*/)
{
    // A cheap way out before the lock: a view already found hidden costs nothing more per tick.
    if (hidden_.knownHidden())
        return;
    CFrame* frame = polledFrame.load();
    // The lock is only tried, so a busy GUI thread costs one skipped tick and the timer thread
    // never waits for it.
    if (!frame || !display || !frame->tryLock())
        return;
    // Runs under the frame's lock. A point of -1 and a phase of -1 take the marker away; markers
    // for sounding voices are added by the display when it draws.
    if (hidden_.checkOrRest(*this) && soundsNoVoice())
        display->setPlayPosition(-1, -1.0f);
    frame->unlock();
}

bool CGranularEnvelopeContainer::soundsNoVoice() const
{
    if (!core)
        return false;
    // Voice 0 is a sounding voice too, so only no voice at all counts. While the host renders,
    // the voices as its last block left them, without the engine's lock, which it wants for
    // every block.
    if (core->isHostRendering()) {
        OscillatorDisplayValues published;
        // A failed read counts as not knowing, so the marker stays. A newestVoice of 0 keeps it as
        // well; -1 lets it go.
        return core->getDisplayReadouts().readOscillator(oscIndex, published) && published.newestVoice < 0;
    }
    // The voice list is the audio thread's: read only while it renders no block.
    Core::Threads::Lock* engine = core->getProcessingLock();
    if (!engine || !Core::Threads::try_lock(*engine))
        return false;
    COscillator* oscillator = core->getOscillator(oscIndex);
    // A missing oscillator counts as no voice, unlike a missing core or a taken lock, which give
    // false. The result is kept in a local so that the lock is released before returning.
    const bool noVoice = !oscillator || oscillator->getNewestVoiceOrNone() < 0;
    Core::Threads::unlock(*engine);
    return noVoice;
}

}  // namespace Merra
