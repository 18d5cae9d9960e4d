/*
 * Keeps a menu of envelopes in step with the active modules and with the core's assignment for one
 * amplifier or filter. Entry tags are the assignment values themselves, so a choice goes to the
 * core unchanged and an assignment is found again by its tag. Changes from the core come in
 * through notify and synchronise, which only read the assignment; the user's choice comes in
 * through valueChanged, which writes it inside an undo step. Module announcements may come from
 * another thread and only rebuild the menu.
 */
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_ViewThreadCheck.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/modmatrix/CModEnvelope.h"

namespace Merra {

const char kMessageExternalInctive[] = "kMessageExternalInctive";
const char kMessageExternalActive[] = "kMessageExternalActive";

namespace {

constexpr int32_t kAnalogEnvelopeType = 1;
constexpr int32_t kModEnvelopeType = 10;
constexpr int32_t kFirstModEnvelope = 8;
constexpr uint32_t kSelectorStyle = 1024;

void copyText(char (&to)[256], const char* from)
{
    // A null text becomes an empty one, and a text longer than 255 characters is cut and still
    // terminated.
    std::snprintf(to, sizeof(to), "%s", from ? from : "");
}

}  // namespace

CAnalogEnvelopeSelector::CAnalogEnvelopeSelector(const CRect& size, CFrame* frame)
    : CCustomOptionMenu(size, frame, nullptr, nullptr, 0), CModuleListener(nullptr), madeFor_(frame)
{
    setStyle(kSelectorStyle);
    setTransparency(true);
    pulse_.duration = 1000;
}

CAnalogEnvelopeSelector::~CAnalogEnvelopeSelector()
{
    // Leaving the keeper comes first, so that no new announcement can post a rebuild after the
    // revoke. A posted rebuild holds a bare pointer to this selector and must not run once it is
    // gone.
    if (CModuleKeeper* keeper = getKeeper())
        keeper->removeListener(this);
    handOver_.revoke();
}

void CAnalogEnvelopeSelector::setModule(CQuorvel* core, int32_t kind, int32_t index, CView* listenerView)
{
    if (CModuleKeeper* keeper = getKeeper())
        keeper->removeListener(this);
    core_ = core;
    kind_ = kind;
    index_ = index;
    listenerView_ = listenerView;
    // Filters count their own envelopes from 4: filter 2 owns envelope 6, amplifier 2 owns
    // envelope 2.
    ownEnvelope_ = kind == kFilter ? index + 4 : index;
    if (core)
        if (CModuleKeeper* keeper = core->getModuleKeeper())
            keeper->addListener(this);
    rebuildMenu();
    // The selector is its own listener, so a choice in the menu arrives in valueChanged. The
    // current assignment is not read here; that is left to synchronise.
    setListener(this);
}

void CAnalogEnvelopeSelector::rebuildMenu()
{
    analogEnvelopes_.clear();
    modEnvelopes_.clear();
    removeAllEntries();
    if (CModuleKeeper* keeper = getKeeper()) {
        keeper->getActiveModules(kAnalogEnvelopeType, analogEnvelopes_);
        keeper->getActiveModules(kModEnvelopeType, modEnvelopes_);
    }
    // This entry must stay the first: synchronise selects it as index 0, and tellListener takes
    // index 0 to mean the module's own envelope.
    if (CMenuItem* none = addEntry("none"))
        none->setTag(ownEnvelope_);
    // The tag -1 belongs to no envelope, so a search by an envelope's tag cannot end on the
    // separator.
    if (CMenuItem* separator = addSeparator())
        separator->setTag(-1);
    for (CBasicModule* envelope : analogEnvelopes_)
        if (envelope->getIndex() != ownEnvelope_)
            if (CMenuItem* item = addEntry(envelope->getName()))
                item->setTag(envelope->getIndex());
    for (CBasicModule* envelope : modEnvelopes_) {
        CMenuItem* item = addEntry(envelope->getName());
        if (!item)
            continue;
        // Modulation envelope 2 gets tag 10, clear of the analog envelopes' tags below 8.
        item->setTag(envelope->getIndex() + kFirstModEnvelope);
        if (kind_ == kAmplifier && keepsVoiceAlive(envelope->getIndex() + kFirstModEnvelope))
            item->setEnabled(false);
    }
}

int32_t CAnalogEnvelopeSelector::assignment() const
{
    if (!core_)
        return 0;
    if (kind_ == kAmplifier)
        return core_->getAmpEnvelopeAssignment(index_);
    if (kind_ == kFilter)
        return core_->getFilterEnvelopeAssignment(index_);
    return 0;
}

bool CAnalogEnvelopeSelector::keepsVoiceAlive(int32_t value) const
{
    if (!core_ || value < kFirstModEnvelope)
        return false;
    // Assignment 10 asks for modulation envelope 2. An envelope the core does not have counts as
    // harmless to the voice.
    CModEnvelope* envelope = core_->getModEnvelope(value - kFirstModEnvelope);
    return envelope && !envelope->canFinish();
}

void CAnalogEnvelopeSelector::tellListener()
{
    // Reads the menu's current entry, so callers must have updated the selection first.
    if (listenerView_)
        listenerView_->notify(this, getCurrentIndex(true) == 0 ? kMessageExternalInctive : kMessageExternalActive);
}

void CAnalogEnvelopeSelector::synchronise()
{
    const int32_t a = assignment();
    if (kind_ == kAmplifier) {
        warning_ = keepsVoiceAlive(a);
        // One redraw is enough to begin the pulse, because draw asks for the next one itself while
        // the warning lasts.
        if (warning_)
            setDirty(true);
    }
    if (a == ownEnvelope_) {
        copyText(displayText_, "---");
        // Compared before the search by tag, so that the own envelope shows "---" and not the
        // entry's title "none". An assignment without an entry leaves text and selection as they
        // were.
        setCurrent(0, true);
    } else if (CMenuItem* item = findEntryByTag(a)) {
        setCurrentItem(item);
        copyText(displayText_, item->getTitle());
    }
    tellListener();
}

CMessageResult CAnalogEnvelopeSelector::notify(CBaseObject* /*sender*/, const char* message)
{
    if ((kind_ == kFilter && message == Notify::FilterExternalChanged) ||
        (kind_ == kAmplifier && message == Notify::AmpExternalChanged)) {
        synchronise();
    } else if (message == Notify::ModEnvModeChanged || message == Notify::PresetChanged) {
        // A mode change can alter which envelopes are able to finish, and a preset which ones are
        // active, so the entries are renewed before synchronise searches them.
        rebuildMenu();
        synchronise();
    }
    return 0;
}

const char* CAnalogEnvelopeSelector::nameForTag(int32_t tag)
{
    if (tag == ownEnvelope_)
        return "---";
    if (tag >= kFirstModEnvelope) {
        for (CBasicModule* envelope : modEnvelopes_)
            if (envelope->getIndex() + kFirstModEnvelope == tag)
                return envelope->getName();
    } else {
        for (CBasicModule* envelope : analogEnvelopes_)
            if (envelope->getIndex() == tag)
                return envelope->getName();
    }
    return "";
}

void CAnalogEnvelopeSelector::valueChanged(CControl* control)
{
    if (control != this)
        return;
    CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr;
    // Begun before the core is written, while the old assignment can still be read there.
    if (undo)
        undo->beginExternalSourceChange(kind_, index_);
    CMenuItem* current = getCurrent();
    const int32_t tag = current ? current->getTag() : 0;
    copyText(displayText_, nameForTag(tag));
    if (core_ && kind_ == kAmplifier) {
        previous_ = core_->getAmpEnvelopeAssignment(index_);
        warning_ = keepsVoiceAlive(tag);
        core_->setAmpEnvelopeAssignment(index_, tag);
    } else if (core_ && kind_ == kFilter) {
        previous_ = core_->getFilterEnvelopeAssignment(index_);
        core_->setFilterEnvelopeAssignment(index_, tag);
    }
    // Choosing the entry that was already assigned does not complete an undo step.
    if (tag != previous_ && undo)
        undo->endExternalSourceChange(kind_, index_);
    tellListener();
    setDirty(true);
}

void CAnalogEnvelopeSelector::rebuildOnViewThread()
{
    // The frame it was made for, not its current one: the GUI thread sets and clears that one
    // as the selector enters and leaves it, while a load's job calls here.
    if (onViewThreadOf(madeFor_)) {
        rebuildMenu();
        return;
    }
    // The frame's messages read the entries on the GUI thread meanwhile.
    if (!rebuildPosted_.exchange(true))
        handOver_.post([this] {
            // An exchange, so that the announcements that found this one waiting are seen too.
            rebuildPosted_.exchange(false);
            // The flag is already down here, so an announcement that arrives during this rebuild
            // posts another one. Lowering it afterwards would lose that announcement.
            rebuildMenu();
        });
}

void CAnalogEnvelopeSelector::moduleActivated(CBasicModule* /*module*/, const char* /*label*/)
{
    rebuildOnViewThread();
}

void CAnalogEnvelopeSelector::moduleDeactivated(CBasicModule* /*module*/, const char* /*label*/)
{
    rebuildOnViewThread();
}

void CAnalogEnvelopeSelector::draw(CDrawContext* context)
{
    if (warning_) {
        float p = pulse_.getProgress();
        // Restarting a finished run makes the pulse repeat for as long as the warning stands.
        if (pulse_.isFinished()) {
            pulse_.start();
            p = pulse_.getProgress();
        }
        // The alpha swings around 70, between about 35 and 105: progress 0 gives 70, a quarter
        // gives the peak and three quarters the low point.
        const int alpha = int((0.5 * std::sin(2.0 * p * 3.14) + 1.0) * 70.0);
        context->setFillColor(CColor(255, 0, 0, uint8_t(alpha)));
        context->drawRect(getViewSize(), kDrawFilled);
        // Without this the pulse would stand still after one frame.
        setDirty(true);
    }
    drawText(context, displayText_);
}

}  // namespace Merra
