/*
 * Turns a slot's route table into browser rows and writes the user's edits back into that table.
 * Rows hold pointers to table entries, so each change of the table or of the drag state is
 * followed by a rebuild under the frame lock. A mouse press records what was hit, moves drag a
 * slider or reorder a row, and the release commits, opens the destination menu or leaves a short
 * click waiting for the idle pass. Edits are bracketed by beginUndo and endUndo, often across
 * several events. Module announcements may come from another thread and are posted to the view's
 * thread before lists and rows are touched.
 */
#include "source/editor/routing/CGenericRouteModuleData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CTextEdit.h"
#include "Controls/Merra_TextEdit.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_ViewThreadCheck.h"
#include "source/editor/CDependentModuleCaller.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/routing/CGenericModuleRouteView.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace Notify {
// The view compares messages by address, not by text, so a sender must pass these very arrays.
const char DKQuickSetAUX[] = "Notify:DKQuickSetAUX";
const char DKQuickSetAUXDefault[] = "Notify:DKQuickSetAUXDefault";
}  // namespace Notify

namespace Merra {

namespace {

// The trailers' pseudo entries, shared by every list; only their type is ever read.
RouteEntry masterFilterEntry{};
// Each rebuild writes the same kinds into these two entries, and onDestinationChosen recognises
// them by address so that a menu choice cannot edit them.
RouteEntry outputEntry{};

// Indexed by the route index minus kDrumAux, one name for each of the twelve drum slots.
const char* const kAuxNames[12] = {"AUX [BD]",    "AUX [RIM]",   "AUX [SN1]",  "AUX [CLP]",
                                   "AUX [SN2]",   "AUX [PRC1]",  "AUX [CLHH1]", "AUX [PRC2]",
                                   "AUX [CLHH2]", "AUX [Ride]",  "AUX [OPHH]", "AUX [CRSH]"};
const char* const kBusNames[8] = {"OUT MST.FX", "OUT FX1", "OUT FX2", " OUT FX3",
                                  "OUT FX4",    "OUT FX5", "OUT FX6", "OUT FX7"};

// Bus number under which rowLabel looks up the send effects; send index 8 stands apart, with a
// fixed label and no effect lookup.
constexpr int32_t kSendBus = 7;
constexpr int32_t kSendFxBusIndex = 8;

// Built-in sizes for a skin without the routing keys, so that the list stays usable.
constexpr int32_t kFallbackSmallRow = 20;
constexpr int32_t kFallbackBigRow = 34;

// True when type is the free place into which a dragged module of kind twinOf fits. The test has
// one direction: a filter marker is the twin of a filter, but a filter is not the twin of its
// marker.
bool isTwin(int32_t type, int32_t twinOf)
{
    return (twinOf == kRouteFilter && type == kRouteFilterMarker) || (twinOf == kRouteShaper && type == kRouteMarker) ||
           (twinOf == kRouteGain && type == kRouteModuleMarker);
}

// Gives the free place kind that belongs to a module kind, or 0 for kinds that cannot be
// reordered.
int32_t twinOf(int32_t type)
{
    switch (type) {
    case kRouteFilter:
        return kRouteFilterMarker;
    case kRouteShaper:
        return kRouteMarker;
    case kRouteGain:
        return kRouteModuleMarker;
    default:
        return 0;
    }
}

bool isAux(const RouteEntry* entry) { return entry && entry->index >= CGenericRouteModuleData::kDrumAux; }

CRect movedBy(CRect rect, const CPoint& offset)
{
    rect.offset(offset);
    return rect;
}

// Both edges count as hits here, while containsHalfOpen leaves out the right and bottom edges.
// Labels and switches use this one, sliders the other.
bool containsInclusive(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool containsHalfOpen(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

CUndoHandler* undoOf(CQuorvel* core) { return core ? core->getUndoHandler() : nullptr; }

}  // namespace

// ---- Construction ----------------------------------------------------------------------------

CGenericRouteModuleData::CGenericRouteModuleData(CQuorvel* core, int32_t ownerKind, int32_t slot,
                                                 CGenericModuleRouteView* view, CFrame* frame)
    : CModuleListener(nullptr),
      view(view),
      madeFor(frame),
      core(core),
      slot(slot),
      ownerKind(ownerKind)
{
    // Without a skin the members keep their initial values, and the checks after this block
    // replace what is still unusable.
    CSkinFile* skin = getSkinFile();
    if (skin) {
        smallRowHeight = skin->getInt("osc.routing.row_height_small");
        bigRowHeight = skin->getInt("osc.routing.row_height_big");
        smallRowBitmap = skin->getBitmap("osc.routing.bitmap_path_smallitem");
        bigRowBitmap = skin->getBitmap("osc.routing.bitmap_path_bigitem");
        const CSkinFile::bitmap_item_t onOff = skin->getBitmapItem("osc.routing.row.onoff");
        switchRect = onOff.pos;
        switchFrameHeight = onOff.height_of_one;
        // drawRow draws a plain lamp when there is no switch picture, so a missing path is no
        // error.
        if (!onOff.bitmap_path.empty())
            switchBitmap = skin->getBitmapByPath(onOff.bitmap_path.c_str());
        sliderRect = skin->getRect("osc.routing.row.slider.pos");
        labelRect = skin->getRect("osc.routing.row.label.pos");
        const CSkinFile::font_item_t sliderFont = skin->getFont("osc.routing.row.slider.font");
        sliderFontColor = sliderFont.color;
        sliderFontSize = sliderFont.size;
        sliderFontStyle = sliderFont.face;
        const CSkinFile::font_item_t labelFont = skin->getFont("osc.routing.row.label.font");
        labelFontColor = labelFont.color;
        labelFontSize = labelFont.size;
        labelFontStyle = labelFont.face;
        if (skin->hasKey("osc.routing.row.slider.fill_color"))
            sliderFillColor = skin->getColor("osc.routing.row.slider.fill_color");
        modulationColor = skin->kDialModulationColor;
    }
    // A skin that lacks the routing keys still gives a list a musician can use.
    if (smallRowHeight <= 0)
        smallRowHeight = kFallbackSmallRow;
    if (bigRowHeight <= 0)
        bigRowHeight = kFallbackBigRow;
    // Must follow the row height fallback, because the default label is as tall as a small row.
    if (labelRect.isEmpty())
        labelRect = CRect(0, 0, 140, smallRowHeight);
    // The default slider spans y 18 to 30, which fits the fallback big row of 34; the small rows
    // draw no slider.
    if (sliderRect.isEmpty())
        sliderRect = CRect(10, 18, 130, 30);
    if (switchRect.isEmpty())
        switchRect = CRect(4, 4, 16, 16);
    // A size of zero or less is taken as a missing font key, so the colour is replaced along with
    // the size.
    if (labelFontSize <= 0.0f) {
        labelFontSize = 11.0f;
        labelFontColor = CColor(214, 218, 226, 255);
    }
    if (sliderFontSize <= 0.0f) {
        sliderFontSize = 10.0f;
        sliderFontColor = CColor(214, 218, 226, 255);
    }
    // Zero alpha counts as unset, since such a fill would be invisible.
    if (sliderFillColor.alpha == 0)
        sliderFillColor = CColor(70, 130, 190, 255);
    // Without the label font key the label colour above is kept; the fill must stay apart from
    // the text drawn over it.

    table = core ? core->getRouteTable(ownerKind, slot) : nullptr;
    {
        CFrameLock lock(frame);
        rebuildRowsLocked();
    }
    // The model is the menu's listener; one menu is kept for the model's whole life and refilled
    // by buildDestinationMenu before each pop-up.
    menu = new CCustomOptionMenu(CRect(), frame, this, nullptr, 0);
    fillDestinationLists();
    // Last: another thread may call it from here on.
    startListening(core ? core->getModuleKeeper() : nullptr);
}

CGenericRouteModuleData::~CGenericRouteModuleData()
{
    // The order matters: first the keeper stops calling in, so nothing new can be posted, then
    // jobs already posted are revoked, because they capture this.
    stopListening();
    handOver.revoke();
    pending = 0;
    if (menu) {
        // An open pop-up would call back into a model that is gone.
        if (menu->getOpenContainer())
            menu->closePopup();
        // Listener and frame are cut before the reference is dropped, so that a menu still held
        // elsewhere cannot reach this model.
        menu->setListener(nullptr);
        menu->setFrame(nullptr);
        menu->forget();
        menu = nullptr;
    }
}

// Points the rows at another slot's table. The layout is left to the caller; updateRows in the
// view recalculates it afterwards.
void CGenericRouteModuleData::setSlot(int32_t newSlot)
{
    slot = newSlot;
    table = core ? core->getRouteTable(ownerKind, slot) : nullptr;
    CFrameLock lock(view);
    rebuildRowsLocked();
}

// While loading, dbGetNumRows reports no rows, and send names and modulation amounts are not
// fetched. A waiting click is dropped, because the entry it was meant for may get new contents.
void CGenericRouteModuleData::setPresetLoading(bool loading)
{
    presetLoading = loading;
    if (loading)
        pending = 0;
}

// ---- Rows ------------------------------------------------------------------------------------

float CGenericRouteModuleData::heightRule(int32_t type, bool freeSlot, int32_t row, float height) const
{
    // The dragged row shrinks to a gap of 3 pixels, and every other occupied row keeps its height.
    if (!freeSlot)
        return reordering && row == draggedRow ? 3.0f : height;
    // Free places have no height until a matching module is dragged: with a filter in hand the
    // filter markers open to 3 pixels while shaper markers stay at 0.
    return reordering && isTwin(type, draggedType) ? 3.0f : 0.0f;
}

// Fills rows from the table; the caller must hold the frame lock, since drawing and mouse handling
// read the same array. All RouteRow contents are overwritten in place, so a reference to a row
// held across this call may describe another entry afterwards.
void CGenericRouteModuleData::rebuildRowsLocked()
{
    // Its row may now show another entry.
    pending = 0;
    for (RouteRow& row : rows)
        row.type = 0;
    lastRow = 0;
    masterFilterEntry.kind = kMasterFilterRow;
    outputEntry.kind = kOutputRow;
    bool withTrailers = true;
    int32_t filterCount = 0;
    int32_t n = 0;
    const float small = float(smallRowHeight), big = float(bigRowHeight);
    // A table from a preset may lack its end record: never more than the routes a table holds.
    for (int32_t i = 0; table && i < kMaxRoutes && table[i].kind != kRouteEnd; ++i) {
        // The row number n grows only for kinds that are shown, so it can fall behind i. If
        // table[1] has a kind without a row, table[2] becomes row 1, which is why rows carry an
        // entry pointer instead of relying on their number.
        RouteEntry* entry = &table[i];
        RouteRow& row = rows[n];
        row.entry = entry;
        row.movable = false;
        row.type = 0;
        row.freeSlot = false;
        const int32_t type = entry->kind;
        switch (type) {
        case kRouteArpeggiator:
        case kRoutePitch:
        case kRouteTranceGate:
        case kRouteAmp:
            row.type = type;
            row.height = small;
            ++n;
            break;
        case kRouteFilter:
            // Only occupied filters are counted, not filter markers; the count decides below
            // whether a filter may be moved.
            ++filterCount;
            [[fallthrough]];
        case kRouteShaper:
            row.type = type;
            row.movable = true;
            row.height = heightRule(type, false, n, small);
            ++n;
            break;
        case kRouteGain:
            row.type = type;
            row.movable = true;
            row.height = heightRule(type, false, n, big);
            ++n;
            break;
        case kRouteMarker:
        case kRouteModuleMarker:
        case kRouteFilterMarker:
            row.type = type;
            // A free place is movable in the sense that acceptsDrop may choose it as a target; its
            // height keeps it out of sight outside a drag.
            row.freeSlot = true;
            row.movable = true;
            row.height = heightRule(type, true, n, small);
            ++n;
            break;
        case kRouteSend:
            row.type = type;
            row.height = big;
            ++n;
            break;
        case kRouteOutput:
            row.type = type;
            row.height = small;
            // A route to an AUX output bypasses the master filter and output rows, so a single one
            // is enough to leave them out.
            if (entry->index >= kDrumAux)
                withTrailers = false;
            ++n;
            break;
        // Any other kind takes no row, and the next shown entry reuses rows[n].
        default:
            break;
        }
    }
    // The only filter of a slot can be neither dragged nor dropped on, since both tests read
    // movable.
    if (filterCount == 1)
        for (int32_t r = 0; r < n; ++r)
            if (rows[r].type == kRouteFilter)
                rows[r].movable = false;
    // The trailers are added after the table's own rows: with n = 5 they become rows 5 and 6,
    // lastRow is 6 and the browser is told of 7 rows.
    if (withTrailers) {
        rows[n] = RouteRow{kMasterFilterRow, small, &masterFilterEntry, false, false};
        rows[n + 1] = RouteRow{kOutputRow, small, &outputEntry, false, false};
        lastRow = n + 1;
    } else {
        rows[n].type = 0;
        rows[n].entry = nullptr;
        // This branch needs an AUX output, which has been counted as a row, so n is at least 1 and
        // lastRow at least 0.
        lastRow = n - 1;
    }
}

// Rebuilds from outside the lock and then updates the view. Pass relayout when row count or
// heights may have changed; otherwise the rows are just redrawn at their old places.
void CGenericRouteModuleData::rebuildRows(bool relayout)
{
    {
        CFrameLock lock(view);
        rebuildRowsLocked();
    }
    if (!view)
        return;
    if (relayout)
        view->recalculateLayout(true);
    view->setDirty(true);
}

void CGenericRouteModuleData::onRouteChanged(int32_t type, int32_t oldIndex, int32_t newIndex)
{
    if (view)
        view->onRouteChanged(type, oldIndex, newIndex);
}

void CGenericRouteModuleData::onRouteCommitted()
{
    if (view)
        view->onRouteCommitted();
}

int32_t CGenericRouteModuleData::dbGetNumRows(CDataBrowser* /*browser*/)
{
    // lastRow is an index, hence the plus one. Hiding the rows during a load leaves the array
    // itself untouched.
    return presetLoading ? 0 : lastRow + 1;
}

double CGenericRouteModuleData::dbGetRowHeight(CDataBrowser* /*browser*/, int32_t row)
{
    if (row < 0 || row > lastRow)
        return 0.0;
    // Heights are cut to whole pixels, so rows start on pixel borders.
    return double(int32_t(rows[row].height));
}

float CGenericRouteModuleData::gainToDb(float gain)
{
    // The negated comparison also catches NaN, which would pass a plain "gain <= 0" test. Zero,
    // negative and NaN give kMinDb, positive infinity gives kMaxDb, and a gain of 1 goes on to 0
    // dB.
    if (!(gain > 0.0f) || !std::isfinite(gain))
        return gain == INFINITY ? kMaxDb : kMinDb;
    return std::clamp(20.0f * std::log10(gain), kMinDb, kMaxDb);
}

float CGenericRouteModuleData::sliderToGain(float value)
{
    // Maps the slider's 0 to 1 onto -24 to +24 dB and then to a linear factor: 0.5 gives 0 dB and
    // a gain of 1, 0.75 gives +12 dB and about 3.98. The reverse used elsewhere is (dB + 24) / 48.
    return std::pow(10.0f, (48.0f * value - 24.0f) * 0.05f);
}

// Indexes in the table start at 0 and labels at 1, so filter index 0 reads "FILTER1". The text is
// returned by value; sendName merely keeps the latest send label.
std::string CGenericRouteModuleData::rowLabel(const RouteRow& row)
{
    const RouteEntry* entry = row.entry;
    const int32_t index = entry ? entry->index : 0;
    char text[300];
    switch (row.type) {
    case kRouteArpeggiator:
        if (ownerKind == 4)
            return "DRUM SQ";
        std::snprintf(text, sizeof(text), "ARP%d", index + 1);
        return text;
    case kRoutePitch:
        std::snprintf(text, sizeof(text), "PITCH%d", index + 1);
        return text;
    case kRouteFilter:
        std::snprintf(text, sizeof(text), "FILTER%d", index + 1);
        return text;
    case kRouteAmp:
        std::snprintf(text, sizeof(text), "AMP%d", index + 1);
        return text;
    case kRouteShaper:
        std::snprintf(text, sizeof(text), "SHAPER%d", index + 1);
        return text;
    case kRouteTranceGate:
        std::snprintf(text, sizeof(text), "STEP SQ.%d", index + 1);
        return text;
    case kRouteSend: {
        // The effects are not asked for their names during a load, as they may be in the middle of
        // being replaced.
        if (presetLoading)
            sendName = "SendFX";
        else if (index == kSendFxBusIndex)
            sendName = "Send FX Bus";
        else {
            CFXManager* fx = core ? core->getFXManager() : nullptr;
            CInsertFX* effect = fx ? fx->getEffect(kSendBus, index) : nullptr;
            if (effect)
                std::snprintf(text, sizeof(text), "S%d: %s", index + 1, effect->getName());
            else
                std::snprintf(text, sizeof(text), "S%d: empty!", index + 1);
            sendName = text;
        }
        return sendName;
    }
    case kRouteOutput:
        // The two output ranges are tested separately: AUX outputs start at kDrumAux, buses run
        // from 0 to 7. An index outside both, such as -1, shows "#ERROR" instead of reading past a
        // name table.
        if (index >= kDrumAux && index < kDrumAux + 12)
            return kAuxNames[index - kDrumAux];
        if (index >= 0 && index < 8)
            return kBusNames[index];
        return "#ERROR";
    case kRouteGain: {
        const mod_target_t* target = targetOf(entry);
        if (!target)
            return "GAIN";
        const char* name = target->displayName;
        // Drops the prefix and the one character after it, so "DRM Gain" becomes "Gain". The
        // length test keeps the pointer inside the string when the name is just "DRM".
        if (std::strncmp(name, "DRM", 3) == 0 && std::strlen(name) >= 4)
            name += 4;
        return name;
    }
    case kMasterFilterRow:
        return "MST.FILTER";
    case kOutputRow:
        return "OUTPUT";
    default:
        return "#ERROR";
    }
}

// Finds the modulation target of an entry, or null. A target stored in the entry wins; otherwise
// the dispatcher is asked, and it is asked for send and gain kinds alone, so the result depends on
// the entry's current kind.
mod_target_t* CGenericRouteModuleData::targetOf(const RouteEntry* entry) const
{
    if (!entry)
        return nullptr;
    if (entry->target)
        return entry->target;
    CModuleDispatcher* dispatcher = core ? core->getDispatcher() : nullptr;
    if (!dispatcher)
        return nullptr;
    if (entry->kind == kRouteSend)
        return dispatcher->getSendTarget(ownerKind, slot, entry->index);
    if (entry->kind == kRouteGain && entry->gainId >= 100) {
        // The dispatcher numbers oscillators first and the other owners after them. A gainId is
        // offset by 100, so 103 asks for gain entry 3 of that owner.
        const int32_t owner = ownerKind == 3 ? slot : CModuleDispatcher::kNumOscillators + slot;
        RouteGainEntry* gain = dispatcher->getRouteGainEntry(owner, int32_t(entry->gainId - 100));
        return gain ? gain->target : nullptr;
    }
    return nullptr;
}

// Amp and gain rows, the output trailer and AUX outputs have no switch. Drawing and hit testing
// both ask here, so a switch that is not drawn cannot be clicked.
bool CGenericRouteModuleData::rowHasSwitch(const RouteRow& row) const
{
    switch (row.type) {
    case kRouteArpeggiator:
    case kRoutePitch:
    case kRouteFilter:
    case kRouteSend:
    case kRouteShaper:
    case kRouteTranceGate:
    case kMasterFilterRow:
        return true;
    case kRouteOutput:
        return !isAux(row.entry);
    default:
        return false;
    }
}

bool CGenericRouteModuleData::switchState(const RouteRow& row) const
{
    // The master filter row has no route of its own; its state lives in a module parameter, and a
    // missing parameter reads as off.
    if (row.type == kMasterFilterRow) {
        Ostra::IPluginParameter* on = core ? core->getModuleParameter(13, 0, 0) : nullptr;
        return on && on->getNormalized() > 0.5;
    }
    return row.entry && row.entry->flag.on != 0;
}

// ---- Drawing ---------------------------------------------------------------------------------

void CGenericRouteModuleData::modulationAmounts(const RouteEntry* entry, float& scaling, float& additive) const
{
    // Cleared before any early return, so a row without a target is drawn as unmodulated.
    scaling = additive = 0.0f;
    const mod_target_t* target = targetOf(entry);
    if (!target || presetLoading)
        return;
    const float* values = target->values;
    // When both pointers name the same array, its amount counts as scaling alone and is not added
    // a second time as an offset.
    const float* offsets = target->offsets != target->values ? target->offsets : nullptr;
    if (!target->perVoice) {
        scaling = values ? values[0] : 0.0f;
        additive = offsets ? offsets[0] : 0.0f;
        return;
    }
    // An oscillator shows the voice it is playing, and other owners show voice 0. An index outside
    // 0 to 79 leads to the search below.
    const int32_t voice = ownerKind == 3 && core ? core->getGeneratorPlayIndex(slot) : 0;
    if (voice >= 0 && voice < 80) {
        scaling = values ? values[voice] : 0.0f;
        additive = offsets ? offsets[voice] : 0.0f;
        return;
    }
    // With no voice to follow, the strongest amount of all voices is shown with its sign kept: of
    // 0.2 and -0.7 the result is -0.7. Scaling and offset are searched separately and may come
    // from different voices.
    for (int32_t v = 0; v < 80; ++v) {
        if (values && std::fabs(values[v]) > std::fabs(scaling))
            scaling = values[v];
        if (offsets && std::fabs(offsets[v]) > std::fabs(additive))
            additive = offsets[v];
    }
}

void CGenericRouteModuleData::drawSlider(CDrawContext* context, const CRect& slider, const RouteRow& row,
                                         int32_t index)
{
    const RouteEntry* entry = row.entry;
    float m1 = 0.0f, m2 = 0.0f;
    modulationAmounts(entry, m1, m2);
    const double w = slider.getWidth();
    const double centre = (slider.left + slider.right) / 2;
    char text[32];
    bool modulated = false;
    float v = 0.0f, e = 0.0f;
    CRect bar = slider, modBar = slider;
    if (row.type == kRouteSend) {
        // A level that is not finite or lies outside 0 to 1 is drawn as a valid one, but the entry
        // itself is not corrected.
        v = std::clamp(std::isfinite(entry->level) ? entry->level : 0.0f, 0.0f, 1.0f);
        bar.right = slider.left + w * v;
        // Positive scaling covers a part of the way up to 1, negative scaling a part of the way
        // down to 0. At a level of 0.4, an amount of 0.5 gives 0.7 and -0.5 gives 0.2; the offset
        // is added last and the sum clamped.
        e = std::clamp((m1 > 0 ? (1 - v) * m1 + v : v + m1 * v) + m2, 0.0f, 1.0f);
        // Differences below a thousandth are cut to 0, so tiny modulation does not switch colour
        // and text.
        modulated = int32_t((v - e) * 1000.0f) != 0;
        modBar.right = slider.left + w * e;
        std::snprintf(text, sizeof(text), "%i%%", int32_t((modulated ? e : v) * 100.0f));
    } else {
        const float dB = gainToDb(entry->flag.gain);
        // Puts the decibels on the slider's scale, with 0 dB at the middle.
        v = (dB + 24.0f) / 48.0f;
        // Gain bars grow from the middle. On a slider 120 wide, 0.75 gives a bar of 30 to the
        // right and 0.25 one of 30 to the left. At exactly 0.5 the width is 0, and the width test
        // further down skips the bar.
        const auto fromCentre = [&](CRect& r, float value) {
            if (value > 0.5f) {
                r.left = centre - 1;
                r.right = r.left + w * (2 * value - 1) * 0.5;
            } else {
                r.right = centre + 2;
                r.left = r.right - w * (1 - 2 * value) * 0.5;
            }
        };
        fromCentre(bar, v);
        e = std::clamp((m1 > 0 ? m1 * (1 - v) + v : m1 * v + v) + m2, 0.0f, 1.0f);
        modulated = int32_t((v - e) * 1000.0f) != 0;
        fromCentre(modBar, e);
        std::snprintf(text, sizeof(text), "%.2fdB", modulated ? e * 48.0f - 24.0f : dB);
    }
    context->setFillColor(sliderFillColor);
    if (bar.getWidth() > 0)
        context->drawRect(bar, kDrawFilled);
    CColor textColour = sliderFontColor;
    if (modulated) {
        CColor fill = modulationColor;
        // Partly transparent, because this bar lies over the plain one and both should be visible.
        fill.alpha = 180;
        context->setFillColor(fill);
        if (modBar.getWidth() > 0)
            context->drawRect(modBar, kDrawFilled);
        // dbDrawCell saves the draw mode before drawing a row and puts it back at its end.
        context->setDrawMode(3);
        CSkinFile* skin = getSkinFile();
        textColour = skin ? skin->kDialModulationColor : modulationColor;
    }
    context->setFont(&kFontOswald, sliderFontSize, sliderFontStyle);
    // The text is drawn twice, first as a blurred black shadow that keeps it readable over the
    // bars. The blur must go back to 0 before the second pass, or the text itself would be
    // blurred.
    context->setFontBlur(2.0f);
    context->setFontColor(CColor(0, 0, 0, 255));
    context->drawString(text, slider, true, kCenterText);
    context->setFontBlur(0.0f);
    context->setFontColor(textColour);
    context->drawString(text, slider, true, kCenterText);
    // modDropRow is -1 when no modulation source hovers over a slider, which matches no row.
    if (index == modDropRow) {
        CSkinFile* skin = getSkinFile();
        context->setLineWidth(skin ? skin->highlightLineWidth : 1.0);
        context->setFrameColor(skin ? skin->highlightColor : CColor(255, 255, 255, 255));
        context->setFillColor(CColor(255, 255, 255, 100));
        context->drawRect(slider, kDrawFilledAndStroked);
    }
}

// Draws one row at any rectangle, not just its own cell, because the dragged copy that follows the
// mouse comes through here as well. All parts are therefore placed relative to the rectangle's
// corner. The caller must have checked the index.
void CGenericRouteModuleData::drawRow(CDrawContext* context, const CRect& rect, int32_t index, CDataBrowser* browser)
{
    (void)browser;
    const RouteRow& row = rows[index];
    const CPoint origin(rect.left, rect.top);
    // The signal line runs down the middle and is drawn first, so that the row picture covers it.
    // It is left out where the chain ends, at the output trailer and at an AUX output.
    if (row.type != kOutputRow && !isAux(row.entry)) {
        context->setFrameColor(CColor(0, 0, 0, 255));
        context->setLineWidth(3.0);
        const double x = (rect.left + rect.right) / 2;
        context->drawLine(x, rect.top, x, rect.bottom);
    }
    CBitmap* background = row.type == kRouteSend || row.type == kRouteGain ? bigRowBitmap : smallRowBitmap;
    // Through the bitmap: the context's own bitmap call draws nothing on the software context.
    if (background)
        background->draw(context, rect, CPoint(0, 0));
    const std::string label = rowLabel(row);
    context->setFont(&kFontOswald, labelFontSize, labelFontStyle);
    context->setFontColor(labelFontColor);
    context->drawString(label.c_str(), movedBy(labelRect, origin), true, kCenterText);
    if (rowHasSwitch(row)) {
        // The picture holds two frames above each other: off at the top, on one frame height
        // below.
        if (switchBitmap) {
            switchBitmap->draw(context, movedBy(switchRect, origin), CPoint(0, switchState(row) ? switchFrameHeight : 0));
        } else {
            // A skin without the switch picture still shows the state: a lit or a dark lamp.
            context->setFillColor(switchState(row) ? CColor(230, 150, 60, 255) : CColor(70, 74, 82, 255));
            context->drawRoundRect(movedBy(switchRect, origin), 2.0f, kDrawFilled);
        }
    }
    if (row.type == kRouteSend || row.type == kRouteGain) {
        if (!bigRowBitmap) {
            // The track the row picture would show.
            context->setFillColor(CColor(24, 26, 31, 255));
            context->drawRect(movedBy(sliderRect, origin), kDrawFilled);
        }
        drawSlider(context, movedBy(sliderRect, origin), row, index);
    }
}

void CGenericRouteModuleData::dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t /*column*/,
                                         int32_t /*flags*/, CDataBrowser* browser)
{
    if (!context || row < 0 || row > lastRow || !rows[row].entry)
        return;
    const CDrawMode mode = context->getDrawMode();
    const RouteRow& record = rows[row];
    // The chosen drop target shows a yellow frame in place of its contents. The rectangle is moved
    // to half pixels, for example from 12 to 12.5, so that the line's edges fall on whole pixels.
    if (row == dropTargetRow && !drawingDraggedRow) {
        CRect frame(rect.left + 2, rect.top + 2, rect.right - 6, rect.bottom - 2);
        frame = CRect(std::floor(frame.left) + 0.5, std::floor(frame.top) + 0.5, std::floor(frame.right) - 0.5,
                      std::floor(frame.bottom) - 0.5);
        context->setLineWidth(2.0);
        context->setFrameColor(CColor(255, 255, 0, 255));
        context->drawRect(frame, kDrawStroked);
        return;
    }
    if (record.freeSlot) {
        if (reordering) {
            // Grey marks a free place that can take the dragged kind, red one that cannot.
            context->setFillColor(isTwin(record.type, draggedType) ? CColor(63, 63, 63, 100)
                                                                   : CColor(255, 63, 63, 100));
            context->drawRoundRect(rect, 2.0f, kDrawFilled);
        }
        return;
    }
    if (reordering) {
        // The half transparent copy is drawn together with the last row, so that it lies over the
        // rows painted before. drawingDraggedRow is set meanwhile to mark the pass as the copy's.
        if (row == lastRow && !drawingDraggedRow && draggedRow >= 0 && draggedRow <= lastRow) {
            drawingDraggedRow = true;
            context->setGlobalAlpha(0.5f);
            // Centres the copy on the mouse: at y = 100 with a height of 20 it starts at 90.
            // draggedHeight was taken before the row shrank to its gap.
            const double top = double(int32_t(mouse.y)) - double(int32_t(draggedHeight / 2));
            const CRect copy(rect.left, top, rect.right, top + draggedHeight);
            drawRow(context, copy, draggedRow, browser);
            context->setGlobalAlpha(1.0f);
            drawingDraggedRow = false;
        }
        // The row's own cell stays empty, as its contents travel with the mouse.
        if (row == draggedRow)
            return;
    }
    drawRow(context, rect, row, browser);
    context->setGlobalAlpha(1.0f);
    context->setDrawMode(mode);
}

void CGenericRouteModuleData::drawBackground(CDrawContext* context, const CRect& track, int32_t direction,
                                             CScrollViewScrollbar* bar)
{
    getBrowserScrollBarDrawer()->drawBackground(context, track, direction, bar);
    // A dark veil over the shared drawer's track, so it has to come second.
    context->setFillColor(CColor(0, 0, 0, 100));
    context->drawRoundRect(track, 2.0f, kDrawFilled);
}

void CGenericRouteModuleData::drawScroller(CDrawContext* context, const CRect& scroller, int32_t direction,
                                           CScrollViewScrollbar* bar)
{
    getBrowserScrollBarDrawer()->drawScroller(context, scroller, direction, bar);
}

// ---- Module lists ----------------------------------------------------------------------------

void CGenericRouteModuleData::fillDestinationLists()
{
    CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr;
    // The two arrays belong together by position, so a new list needs its type at the same place.
    // The numbers are the ones showTargetModule uses for these modules.
    std::vector<CBasicModule*>* lists[] = {&amps, &arps, &filters, &pitches, &shapers, &buses, &sends, &steps};
    const int32_t types[] = {0, 7, 2, 9, 12, 13, 15, 8};
    for (int32_t i = 0; i < 8; ++i) {
        lists[i]->clear();
        if (keeper)
            keeper->getActiveModules(types[i], *lists[i]);
    }
}

std::vector<CBasicModule*>* CGenericRouteModuleData::destinationList(int32_t type)
{
    // Marker, gain and trailer types have no modules to choose from and give null.
    switch (type) {
    case kRouteArpeggiator:
        return &arps;
    case kRoutePitch:
        return &pitches;
    case kRouteFilter:
        return &filters;
    case kRouteAmp:
        return &amps;
    case kRouteSend:
        return &sends;
    case kRouteOutput:
        return &buses;
    case kRouteShaper:
        return &shapers;
    case kRouteTranceGate:
        return &steps;
    default:
        return nullptr;
    }
}

void CGenericRouteModuleData::moduleActivated(CBasicModule* /*module*/, const char* /*label*/)
{
    rebuildForModules();
}

void CGenericRouteModuleData::moduleDeactivated(CBasicModule* /*module*/, const char* /*label*/)
{
    rebuildForModules();
}

// Refills lists and rows after a module came or went. Called on another thread it merely posts
// itself; the flag lets one waiting job stand for any number of announcements, since the job reads
// the keeper's state afresh.
void CGenericRouteModuleData::rebuildForModules()
{
    // Not the frame lock off the GUI thread: the list's destruction holds it while the keeper
    // waits for this call to end. The frame it was made for, not the view's: the GUI thread
    // sets and clears that one meanwhile.
    if (!onViewThreadOf(madeFor)) {
        if (!rebuildPosted.exchange(true))
            handOver.post([this] {
                // An exchange, so that the announcements that found this one waiting are seen too.
                rebuildPosted.exchange(false);
                rebuildForModules();
            });
        return;
    }
    // Reached on the view's thread only, so these lists are not refilled in the middle of a
    // foreign call.
    fillDestinationLists();
    CFrameLock lock(view);
    rebuildRowsLocked();
}

// ---- Editing ---------------------------------------------------------------------------------

void CGenericRouteModuleData::beginUndo()
{
    // Opens an undo step that must be closed by endUndo. For a slider press the two are far apart:
    // dbOnMouseDown opens the step, and dbOnMouseUp or commitPendingClick closes it.
    if (CUndoHandler* undo = undoOf(core))
        undo->beginRouteEdit(ownerKind, slot);
}

void CGenericRouteModuleData::endUndo()
{
    if (CUndoHandler* undo = undoOf(core))
        undo->routeEdited();
}

void CGenericRouteModuleData::setCursor(CDataBrowser* browser, int32_t kind)
{
    if (CFrame* frame = browser ? browser->getFrame() : nullptr)
        frame->setCursor(kind);
}

void CGenericRouteModuleData::writeSliderValue(RouteEntry* entry, int32_t type, float value)
{
    // Takes a slider position from 0 to 1. A send stores it as it is, a gain stores the linear
    // factor, so position 0.5 becomes 0.5 or 1.0.
    if (type == kRouteGain)
        entry->flag.gain = sliderToGain(value);
    else
        entry->level = value;
}

void CGenericRouteModuleData::toggleSwitch(const RouteRow& row, CDataBrowser* browser)
{
    const bool on = !switchState(row);
    // The entry pointer is copied because the rebuild further down rewrites the rows, and the row
    // reference with them.
    RouteEntry* entry = row.entry;
    if (view)
        view->onSwitchToggled(row.type, entry->index, on);
    beginUndo();
    // The state has three homes: the master filter's parameter, the core's flag for the drum
    // sequencer, and the entry's own flag for the rest. An arpeggiator outside the drum kit must
    // also be switched in the engine.
    if (row.type == kMasterFilterRow) {
        if (Ostra::IPluginParameter* parameter = core ? core->getModuleParameter(13, 0, 0) : nullptr)
            parameter->setNormalized(on ? 1.0 : 0.0, 4);
    } else if (row.type == kRouteArpeggiator) {
        if (ownerKind == 4) {
            if (core)
                core->setDrumKitRouteFlag(on);
        } else {
            entry->flag.on = on ? 1 : 0;
            if (core)
                core->switchArpeggiator(slot, entry->index, on);
        }
    } else {
        entry->flag.on = on ? 1 : 0;
    }
    {
        CFrameLock lock(browser);
        rebuildRowsLocked();
    }
    if (browser)
        browser->setDirty(true);
    // The engine takes over the table before the view's hook runs, and the undo step closes last
    // so that it spans the whole change.
    if (core)
        core->rebuildRouting();
    onRouteCommitted();
    endUndo();
}

CMouseEventResult CGenericRouteModuleData::dbOnMouseDown(const CPoint& where, const CButtonState& buttons,
                                                        int32_t row, int32_t column, CDataBrowser* browser)
{
    lastBrowser = browser;
    mouse = where;
    if (browser)
        browser->setDirty(true);
    // Each press starts from a clean state, so nothing left from an earlier gesture can act on
    // this one.
    labelPressedRow = -1;
    pressedRow = row;
    pressPoint = where;
    reordering = drawingDraggedRow = labelPressed = sendDrag = gainDrag = false;
    sliderMoved = false;
    // Stays true unless the release still has something to do; a hit on the label or the slider
    // clears it.
    pressHandled = true;
    if (row < 0 || row > lastRow || !rows[row].entry || !browser)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    const RouteRow& record = rows[row];

    // The cell is shifted by the scroll offset before it is compared with the mouse position, or
    // hits would be off in a scrolled list.
    CRect cell = browser->getCellBounds(row, column);
    cell.offset(browser->getScrollOffset());
    const CPoint origin(cell.left, cell.top);
    const CRect slider = movedBy(sliderRect, origin);
    CRect label = movedBy(labelRect, origin);
    const CRect onOff = movedBy(switchRect, origin);
    const bool hasSwitch = rowHasSwitch(record);
    // The switch sits at the label's left side, so the label gives up the switch's width and a
    // click there does not open the menu.
    if (hasSwitch)
        label.left += switchRect.getWidth();
    // A press on the label does nothing yet: it may become a reorder, and the menu opens on
    // release.
    if (containsInclusive(label, where)) {
        labelPressed = true;
        labelPressedRow = row;
        pressHandled = false;
    }
    // The switch acts on the press itself. The label mark is taken back in case the two rectangles
    // still overlap.
    if (hasSwitch && containsInclusive(onOff, where) && (buttons & kLButton)) {
        toggleSwitch(record, browser);
        pressHandled = true;
        pressedRow = -1;
        labelPressed = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    RouteEntry* entry = record.entry;
    if ((record.type == kRouteSend || record.type == kRouteGain) && containsHalfOpen(slider, where)) {
        pressHandled = false;
        sendDrag = record.type == kRouteSend;
        gainDrag = record.type == kRouteGain;
        // Modifier keys are masked out, so a double click with Shift held is still recognised.
        const CButtonState mouseButtons = buttons & (kLButton | kMButton | kRButton | kDoubleClick);
        if (mouseButtons == (kLButton | kDoubleClick)) {
            // The first click of the pair may still be waiting in pending; dropping it keeps it
            // from changing the value under the open text field.
            pending = 0;
            char text[32];
            // Sends are edited as a percentage, so a level of 0.25 shows as "25.00";
            // dbCellTextChanged divides by 100 again.
            if (sendDrag)
                std::snprintf(text, sizeof(text), "%.2f", double(entry->level) * 100.0);
            else
                std::snprintf(text, sizeof(text), "%.2fdB", double(gainToDb(entry->flag.gain)));
            pressedRow = -1;
            sendDrag = gainDrag = false;
            labelPressed = false;
            if (text[0])
                browser->beginTextEditing(row, column, text);
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        // The middle button resets the value: half level for a send, 0 dB for a gain.
        if (buttons & kMButton) {
            beginUndo();
            if (record.type == kRouteSend)
                entry->level = 0.5f;
            else
                entry->flag.gain = 1.0f;
            endUndo();
            browser->setDirty(true);
            labelPressed = false;
            labelPressedRow = -1;
            pressHandled = true;
            sendDrag = gainDrag = false;
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        if (buttons & (kLButton | kRButton)) {
            beginUndo();
            dragStart = where;
            // Two values are kept. A drag starts from the current value, so the slider does not
            // jump, while a click without movement sets the place that was hit: 30 pixels into a
            // slider of 120 gives 0.25, which is -12 dB for a gain.
            dragStartValue = sendDrag ? std::clamp(std::isfinite(entry->level) ? entry->level : 0.0f, 0.0f, 1.0f)
                                      : (gainToDb(entry->flag.gain) + 24.0f) / 48.0f;
            dragValue = float(std::clamp((where.x - slider.left) / slider.getWidth(), 0.0, 1.0));
            pressedRow = row;
            sliderPressTime = getTickCount();
            // The point equals dragStart, so applySliderMove declines it and no value changes; the
            // call just stores the mouse position.
            dbOnMouseMoved(where, buttons, row, column, browser);
            return kMouseEventHandled;
        }
        sendDrag = gainDrag = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // A right press outside the slider opens the module the route leads to.
    if (buttons & kRButton) {
        showTargetModule(entry, browser);
        labelPressed = false;
        browser->setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // The press is kept so that moves and the release arrive, which is where reordering and the
    // menu begin.
    return kMouseEventHandled;
}

// A drop needs a movable row that holds the dragged kind or its free place, so the swap cannot put
// a filter where a shaper belongs.
bool CGenericRouteModuleData::acceptsDrop(int32_t row) const
{
    if (row < 0 || row > lastRow)
        return false;
    const RouteRow& r = rows[row];
    return r.movable && r.entry && (r.entry->kind == draggedType || isTwin(r.entry->kind, draggedType));
}

CMouseEventResult CGenericRouteModuleData::applySliderMove(const CPoint& where, const CButtonState& buttons,
                                                          int32_t row, CDataBrowser* browser)
{
    // Up to 2 pixels of movement still count as a click. Once a move is accepted dragStart becomes
    // -1, and from then on the smallest movement counts.
    if (dragStart.x != -1 && std::abs(int32_t(where.x) - int32_t(dragStart.x)) <= 2)
        return kMouseEventNotHandled;
    if (pressedRow < 0 || pressedRow > lastRow || !rows[pressedRow].entry)
        return kMouseEventNotHandled;
    (void)row;
    const RouteRow& record = rows[pressedRow];
    const double width = std::max(1.0, sliderRect.getWidth());
    // Shift or the right button gives fine control at a tenth of the speed.
    const double factor = (buttons & (kShift | kRButton)) ? 0.1 : 1.0;
    // Measured from the press point, not from the last move, so rounding does not add up. On a
    // slider 120 wide that starts at 0.5, 30 pixels give 0.75, or 0.525 with Shift.
    const float value = float(std::clamp(dragStartValue + (where.x - pressPoint.x) / width * factor, 0.0, 1.0));
    writeSliderValue(record.entry, record.type, value);
    setCursor(browser, 2);
    pending = 0;
    // Tells the release that the value is already written; otherwise it would be overwritten with
    // the clicked position.
    pressHandled = true;
    sliderMoved = true;
    dragStart = CPoint(-1, -1);
    // The hook receives decibels for a gain and the plain 0 to 1 level for a send.
    if (view)
        view->onSliderValueChanged(record.type, record.entry->index,
                                   record.type == kRouteGain ? 48.0f * value - 24.0f : value);
    if (browser)
        browser->setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CGenericRouteModuleData::dbOnMouseMoved(const CPoint& where, const CButtonState& buttons,
                                                         int32_t /*row*/, int32_t /*column*/, CDataBrowser* browser)
{
    lastBrowser = browser;
    const bool sliderDrag = sendDrag || gainDrag;
    // More than 4 pixels of vertical movement off the slider turn the press into a drag and cancel
    // the label's menu, even on a row that cannot be moved.
    if (!reordering && pressedRow >= 0 && pressedRow <= lastRow && !sliderDrag &&
        std::fabs(where.y - pressPoint.y) > 4) {
        labelPressed = false;
        if (rows[pressedRow].movable && (buttons & (kLButton | kRButton))) {
            reordering = true;
            // Saved before the rebuild below, which shrinks this row to 3 pixels while reordering
            // is set.
            draggedHeight = rows[pressedRow].height;
            beginUndo();
            draggedRow = pressedRow;
            draggedRowRecord = &rows[pressedRow];
            draggedType = rows[pressedRow].type;
            draggedTwin = twinOf(draggedType);
        }
    }
    if (reordering && browser) {
        int32_t c = -1, column = 0;
        const CPoint inContainer(where.x, where.y);
        // The last row is left out as a drop position. dropTargetRow is cleared first, so a
        // position without a fitting row leaves no target behind.
        if (browser->getCell(inContainer, c, column) && c >= 0 && c < lastRow) {
            dropTargetRow = -1;
            const CRect cell = browser->getCellBounds(c, 0);
            // Free places are just 3 pixels high and hard to hit, so a neighbour also counts:
            // above the middle of row 4 the target can be row 3, below it row 5, provided that row
            // accepts the drop.
            const double middle = (cell.top + cell.bottom) / 2;
            if (acceptsDrop(c))
                dropTargetRow = c;
            else if (c > 0 && acceptsDrop(c - 1) && where.y < middle)
                dropTargetRow = c - 1;
            else if (c + 1 < lastRow && acceptsDrop(c + 1) && where.y > middle)
                dropTargetRow = c + 1;
        }
        {
            // Runs on each move of a reorder, since the heights of the gap and of the free places
            // depend on the drag state.
            CFrameLock lock(browser);
            rebuildRowsLocked();
        }
        browser->recalculateLayout(true);
        browser->setDirty(true);
    }
    if (sliderDrag && (buttons & (kLButton | kRButton)) &&
        applySliderMove(where, buttons, pressedRow, browser) == kMouseEventHandled)
        return kMouseEventHandled;
    mouse = where;
    return kMouseEventHandled;
}

CMouseEventResult CGenericRouteModuleData::dbOnMouseUp(const CPoint& where, const CButtonState& /*buttons*/,
                                                      int32_t row, int32_t column, CDataBrowser* browser)
{
    lastBrowser = browser;
    if (reordering) {
        // The entries' contents are exchanged, not the row pointers. Dropping a filter on a free
        // filter place therefore leaves a free place where the filter was, and the table keeps its
        // length.
        if (dropTargetRow != -1 && draggedRow >= 0 && dropTargetRow <= lastRow && draggedRow <= lastRow &&
            rows[dropTargetRow].entry && rows[draggedRow].entry)
            std::swap(*rows[dropTargetRow].entry, *rows[draggedRow].entry);
        // Must be cleared before the rebuild, or heightRule would still give the drag heights.
        reordering = false;
        dropTargetRow = -1;
        pressedRow = -1;
        labelPressedRow = -1;
        draggedRow = -1;
        draggedRowRecord = nullptr;
        if (core)
            core->rebuildRouting();
        {
            CFrameLock lock(browser);
            rebuildRowsLocked();
        }
        rebuildRows(true);
        if (browser)
            browser->setDirty(true);
        onRouteCommitted();
        // Closes the step opened when the drag began, even if the row was dropped on no target.
        endUndo();
    } else if (labelPressed && row == labelPressedRow && !sendDrag && !gainDrag && !pressHandled &&
               getTickCount() - sliderPressTime > kClickMs && row >= 0 && row <= lastRow) {
        // sliderPressTime belongs to the last slider press, so a label released within kClickMs of
        // one does not open the menu.
        labelPressed = false;
        if (rows[row].type != kOutputRow && browser && menu) {
            // The entry is remembered for onDestinationChosen, and the menu's tag carries the row
            // type to it.
            menuEntry = rows[row].entry;
            menu->setItemHandler(getDefaultMenuItemHandler());
            menu->setTag(rows[row].type);
            buildDestinationMenu(menuEntry);
            // An empty rectangle at the cell's lower left corner, converted from row view to frame
            // coordinates, makes the menu open right below the row.
            CRect cell = browser->getCellBounds(row, column);
            CRect at(cell.left, cell.bottom, cell.left, cell.bottom);
            convertRectToAncestor(browser->getFrame(), browser->getRowView(), at);
            menu->setViewSize(at, false);
            menu->setFrame(browser->getFrame());
            menu->popup();
        }
    }
    if ((sendDrag || gainDrag) && !pressHandled && pressedRow >= 0 && pressedRow <= lastRow &&
        rows[pressedRow].entry) {
        const RouteRow& record = rows[pressedRow];
        // A short click might be the first half of a double click, so its value waits. Entry and
        // kind are saved with it, and commitPendingClick checks them before writing; the undo step
        // stays open until then.
        if (getTickCount() - sliderPressTime <= kClickMs) {
            // Committed by the view's idle pass once the double click can no longer come.
            pending = 1;
            pendingRow = pressedRow;
            pendingEntry = record.entry;
            pendingValue = dragValue;
            pendingKind = gainDrag ? kPendingGain : kPendingSend;
        } else {
            // After a longer hold no double click can follow, so the clicked position is written
            // at once.
            writeSliderValue(record.entry, record.type, dragValue);
            onRouteCommitted();
            endUndo();
        }
    }
    // Closes the step of a real drag. The branch above is skipped in that case, because a drag
    // sets pressHandled.
    if (sliderMoved)
        endUndo();
    (void)where;
    setCursor(browser, 0);
    sliderMoved = false;
    gainDrag = sendDrag = false;
    pressPoint = CPoint(-1, -1);
    pressedRow = -1;
    reordering = false;
    return kMouseEventHandled;
}

void CGenericRouteModuleData::onIdle()
{
    // The time counts from the press, not from the release.
    if (pending && getTickCount() - sliderPressTime >= kClickMs)
        commitPendingClick();
}

// Writes the value of a short slider click. Besides the idle pass, the view calls it when the
// editor closes, where it does not wait for the time to run out.
void CGenericRouteModuleData::commitPendingClick()
{
    if (!pending)
        return;
    // Cleared before the checks, so a click that no longer fits is dropped and not tried again.
    pending = 0;
    if (pendingRow < 0 || pendingRow > lastRow)
        return;
    const RouteRow& record = rows[pendingRow];
    const int32_t kind = record.type == kRouteGain ? kPendingGain : record.type == kRouteSend ? kPendingSend : 0;
    // The row must still show the same entry with the same kind. A send that was removed since the
    // click would otherwise get a level written into what is now another kind of entry.
    if (record.entry != pendingEntry || kind != pendingKind || record.entry->kind != record.type)
        return;
    writeSliderValue(record.entry, record.type, pendingValue);
    onRouteCommitted();
    endUndo();
    if (lastBrowser)
        lastBrowser->setDirty(true);
}

CMouseEventResult CGenericRouteModuleData::dbOnMouseExited(const CPoint& /*where*/, const CButtonState& /*buttons*/,
                                                          CDataBrowser* browser)
{
    // A position outside the list, so no later drawing uses the old one.
    mouse = CPoint(-1, -1);
    if (browser)
        browser->setDirty(true);
    return kMouseEventHandled;
}

// ---- Menu ------------------------------------------------------------------------------------

void CGenericRouteModuleData::addModuleList(std::vector<CBasicModule*>& list, const RouteEntry* entry,
                                            bool onlyWhenMany)
{
    // A list with one module offers no choice, so it is left out along with its separator.
    if (onlyWhenMany && list.size() <= 1)
        return;
    menu->addSeparator();
    for (CBasicModule* module : list) {
        CMenuItem* item = menu->addEntry(module->getName());
        // The tag is the module's index, which onDestinationChosen writes straight into the entry.
        item->setTag(module->getIndex());
        if (entry && module->getIndex() == entry->index)
            item->setChecked(true);
    }
}

void CGenericRouteModuleData::buildDestinationMenu(RouteEntry* entry)
{
    if (!menu)
        return;
    menu->removeAllEntries();
    // Tags carry the choice: -2 goes to the module, -1 removes the route, and other values are a
    // destination index or one of the kAssign commands.
    menu->addEntry("Go to")->setTag(-2);
    if (!entry)
        return;
    const auto remove = [this](bool enabled) {
        menu->addSeparator();
        CMenuItem* item = menu->addEntry("REMOVE");
        item->setTag(-1);
        item->setEnabled(enabled);
    };
    switch (entry->kind) {
    case kRouteArpeggiator:
        // The drum kit's sequencer has no alternatives, so its menu holds just "Go to".
        if (ownerKind != 4)
            addModuleList(arps, entry, true);
        break;
    case kRoutePitch:
        addModuleList(pitches, entry, true);
        break;
    case kRouteAmp:
        addModuleList(amps, entry, true);
        break;
    case kRouteTranceGate:
        addModuleList(steps, entry, true);
        break;
    case kRouteFilter:
        remove(true);
        addModuleList(filters, entry, true);
        break;
    case kRouteSend:
        remove(true);
        addModuleList(sends, entry, true);
        break;
    case kRouteOutput:
        remove(true);
        addModuleList(buses, entry, true);
        // AUX outputs and the commands for all slots exist for the drum kit alone.
        if (ownerKind == 4) {
            menu->addSeparator();
            for (int32_t n = 0; n < 12; ++n) {
                CMenuItem* item = menu->addEntry(kAuxNames[n]);
                item->setTag(kDrumAux + n);
                if (entry->index == kDrumAux + n)
                    item->setChecked(true);
            }
            menu->addSeparator();
            menu->addEntry("Assign slots to AUX 1-12")->setTag(kAssignAux);
            for (CBasicModule* module : buses) {
                // The bus index travels inside the tag; onDestinationChosen accepts eight values
                // from kAssignBus on and subtracts the base again.
                const std::string title = std::string("Assign all slots to ") + module->getName();
                menu->addEntry(title.c_str())->setTag(kAssignBus + module->getIndex());
            }
        }
        break;
    case kRouteShaper:
        // An index of -1 means that no shaper is chosen, so there is nothing to remove.
        remove(entry->index != -1);
        addModuleList(shapers, entry, true);
        break;
    case kRouteGain:
        remove(true);
        break;
    default:
        break;
    }
}

void CGenericRouteModuleData::afterMenuEdit()
{
    CFrameLock lock(view);
    rebuildRowsLocked();
}

// Applies a menu choice to the entry remembered at pop-up time. Commands for all slots and "Go to"
// return early, and the remaining choices edit this one entry inside an undo step.
void CGenericRouteModuleData::onDestinationChosen(CControl* control)
{
    auto* chosenMenu = dynamic_cast<COptionMenu*>(control);
    CMenuItem* item = chosenMenu ? chosenMenu->getCurrent() : nullptr;
    if (!item)
        return;
    const int32_t d = item->getTag();
    // The tag is the row type stored when the menu was opened, so it still names the original kind
    // after the entry changes below.
    const int32_t t = chosenMenu->getTag();
    RouteEntry* entry = menuEntry;
    if (d == kAssignAux) {
        if (view)
            view->notify(view, Notify::DKQuickSetAUX);
        rebuildRows(true);
        if (core)
            core->rebuildRouting();
        return;
    }
    if (d >= kAssignBus && d < kAssignBus + 8) {
        if (view) {
            // The bus is handed over in the view's tag. This works because notify is called
            // directly and has read the tag before it is set back to 0.
            view->setTag(d - kAssignBus);
            view->notify(view, Notify::DKQuickSetAUXDefault);
            view->setTag(0);
        }
        rebuildRows(true);
        if (core)
            core->rebuildRouting();
        return;
    }
    // Comes before the shared entry test, so the master filter trailer can open its module as
    // well.
    if (d == -2) {
        showTargetModule(entry, view);
        return;
    }
    if (!entry || entry == &masterFilterEntry || entry == &outputEntry)
        return;
    beginUndo();
    // The old index is kept because the view's hook wants both the old and the new one.
    const int32_t w = entry->index;
    bool modMatrixChanged = false;
    switch (t) {
    case kRouteArpeggiator:
    case kRoutePitch:
    case kRouteAmp:
    case kRouteTranceGate:
        entry->index = d;
        onRouteChanged(t, w, d);
        rebuildRows(true);
        if (core)
            core->rebuildRouting();
        break;
    case kRouteFilter:
        // Removing a filter leaves a filter marker, so the place stays in the table as a drop
        // target. Choosing a module on a marker turns it back into a filter.
        if (entry->kind == kRouteFilter && d == -1)
            entry->kind = kRouteFilterMarker;
        else if (d != -1)
            entry->kind = kRouteFilter;
        entry->index = d;
        onRouteCommitted();
        rebuildRows(true);
        break;
    case kRouteSend:
        if (d == -1 && entry->kind == kRouteSend) {
            entry->kind = kRoutePlaceholder;
            if (mod_target_t* target = targetOf(entry); target && core && core->getModHandler()) {
                core->getModHandler()->removeRoutesToTarget(target);
                modMatrixChanged = true;
            }
        }
        entry->index = d;
        onRouteChanged(kRouteSend, w, d);
        rebuildRows(true);
        break;
    case kRouteOutput:
        // A removed output becomes a placeholder, for which the rebuild makes no row, so the row
        // disappears.
        if (d == -1 && entry->kind == kRouteOutput)
            entry->kind = kRoutePlaceholder;
        entry->index = d;
        onRouteChanged(kRouteOutput, w, d);
        rebuildRows(true);
        break;
    case kRouteShaper:
        if (d == -1 && entry->kind == kRouteShaper)
            entry->kind = kRouteMarker;
        else if (d != -1)
            entry->kind = kRouteShaper;
        entry->index = d;
        onRouteChanged(kRouteShaper, w, d);
        rebuildRows(true);
        break;
    case kRouteGain:
        if (d == -1 && entry->kind == kRouteGain) {
            // The target is looked up while the kind is still kRouteGain, because targetOf asks
            // the dispatcher by kind and would find nothing for a marker.
            if (mod_target_t* target = targetOf(entry); target && core && core->getModHandler())
                core->getModHandler()->removeRoutesToTarget(target);
            if (core && core->getDispatcher())
                core->getDispatcher()->updateSendRoute(ownerKind, slot, entry->gainId, true);
            entry->kind = kRouteModuleMarker;
            modMatrixChanged = true;
        } else if (d != -1) {
            entry->kind = kRouteGain;
        }
        entry->index = d;
        onRouteCommitted();
        rebuildRows(true);
        break;
    default:
        break;
    }
    // Sent after the switch, once the entry has its final state.
    if (modMatrixChanged && view)
        notifyModMatrixModified(view);
    // The engine's routing is rebuilt before the message goes out, so views that answer
    // OscRouteChanged by rereading the table find it in force.
    if (core) {
        core->rebuildRouting();
        core->notify(Notify::OscRouteChanged);
    }
    endUndo();
}

void CGenericRouteModuleData::showTargetModule(RouteEntry* entry, CDataBrowser* browser)
{
    if (!entry || !browser)
        return;
    // Translates a route kind into the module numbers also used by fillDestinationLists; the drum
    // kit's sequencer has a number of its own. Gains, markers and the output trailer have no
    // module and return.
    int32_t kind = -1;
    switch (entry->kind) {
    case kRouteArpeggiator:
        kind = ownerKind == 4 ? 14 : 7;
        break;
    case kRoutePitch:
        kind = 9;
        break;
    case kRouteFilter:
        kind = 2;
        break;
    case kRouteAmp:
        kind = 0;
        break;
    case kRouteSend:
        kind = 15;
        break;
    case kRouteOutput:
        kind = 13;
        break;
    case kRouteShaper:
        kind = 12;
        break;
    case kRouteTranceGate:
        kind = 8;
        break;
    case kMasterFilterRow:
        kind = 3;
        break;
    default:
        return;
    }
    // The caller object lives on the stack, so a receiver may use it just while notifyFrame runs.
    CDependentModuleCaller caller(kind, entry->index);
    browser->notifyFrame(&caller, Notify::ShowDependendModule);
}

// ---- Typed values ----------------------------------------------------------------------------

void CGenericRouteModuleData::dbCellSetupTextEdit(int32_t row, int32_t column, Merra_TextEdit* control,
                                                  CDataBrowser* browser)
{
    if (!control || !browser || row < 0 || row > lastRow)
        return;
    const CRect cell = browser->getCellBounds(row, column);
    CRect rect = movedBy(sliderRect, CPoint(cell.left, cell.top));
    CPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
    CDataBrowserView* rowView = browser->getRowView();
    const CView* base = rowView ? static_cast<const CView*>(rowView) : browser;
    // The cell bounds are relative to the row view, but the text field is placed in frame
    // coordinates, so both corners are converted.
    base->localToFrame(topLeft);
    base->localToFrame(bottomRight);
    // Three pixels more above and below give the text room: a slider 12 high gets a field 18 high.
    rect = CRect(topLeft.x, topLeft.y - 3, bottomRight.x, bottomRight.y + 3);
    control->setViewSize(rect, true);
    CSkinFile* skin = getSkinFile();
    const float size = skin ? skin->getFont("kDefault_label_font").size : 0.0f;
    control->setFont(&standardFont, int32_t(size > 0 ? size : 11.0f));
    control->setStyle(16);
    control->setFontColor(CColor(214, 145, 70, 255));
}

void CGenericRouteModuleData::dbCellTextChanged(int32_t row, int32_t /*column*/, const char* text,
                                                CDataBrowser* browser)
{
    if (row < 0 || row > lastRow || !rows[row].entry || !text)
        return;
    std::string value(text);
    // A decimal comma is accepted as well, so "12,5" is read like "12.5".
    std::replace(value.begin(), value.end(), ',', '.');
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    // strtod stops at the first character that is not part of the number, so "6.00dB" gives 6.
    // Text without a number counts as 0, which is silence for a send and 0 dB for a gain.
    if (end == value.c_str() || !std::isfinite(number))
        number = 0.0;
    RouteEntry* entry = rows[row].entry;
    // Typed values are limited to the slider's range: 150 becomes a level of 1.0, and 30 dB
    // becomes 24 dB.
    if (rows[row].type == kRouteSend)
        entry->level = float(std::clamp(number / 100.0, 0.0, 1.0));
    else if (rows[row].type == kRouteGain)
        entry->flag.gain = std::pow(10.0f, float(std::clamp(number, -24.0, 24.0)) * 0.05f);
    else
        return;
    if (browser)
        browser->setDirty(true);
}

// ---- Modulation drops ------------------------------------------------------------------------

void CGenericRouteModuleData::dbOnDragMove(CDragContainer* drag, const CPoint& /*where*/, int32_t row,
                                           int32_t /*column*/, CDataBrowser* browser)
{
    const int32_t before = modDropRow;
    // Only send and gain rows have a value that can be modulated, so other rows are not marked.
    modDropRow = getDraggedModSource(drag) && row >= 0 && row <= lastRow &&
                         (rows[row].type == kRouteSend || rows[row].type == kRouteGain)
                     ? row
                     : -1;
    // Redraws when the marked row changes, not on every mouse move.
    if (before != modDropRow && browser)
        browser->setDirty(true);
}

bool CGenericRouteModuleData::dbOnDrop(CDragContainer* drag, const CPoint& where, int32_t row, int32_t /*column*/,
                                       CDataBrowser* browser)
{
    if (getDraggedModSource(drag) && row >= 0 && row <= lastRow && rows[row].entry &&
        (rows[row].type == kRouteSend || rows[row].type == kRouteGain) && targetOf(rows[row].entry) && browser) {
        // The browser has already found the row, so the target gets an area of two million units
        // each way, and the responder's own position test accepts the drop.
        setModTarget(targetOf(rows[row].entry), CRect(-1.0e6, -1.0e6, 1.0e6, 1.0e6));
        if (core)
            setModHandler(core->getModHandler());
        IModDragNDropResponderMulti::onDrop(drag, where);
        notifyModMatrixModified(browser);
    }
    // The highlight goes away whether or not the drop was used.
    modDropRow = -1;
    if (browser)
        browser->setDirty(true);
    return false;
}

void CGenericRouteModuleData::dbOnDragLeave(CDragContainer* /*drag*/, const CPoint& /*where*/, int32_t /*row*/,
                                            int32_t /*column*/, CDataBrowser* browser)
{
    modDropRow = -1;
    if (browser)
        browser->setDirty(true);
}

}  // namespace Merra
