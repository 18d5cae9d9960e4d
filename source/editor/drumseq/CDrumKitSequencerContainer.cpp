/*
 * Builds the drum sequencer page from skin values and links its controls to the grid and the
 * engine. The grid's selected cells are the state the event dials work on: a selection message
 * runs syncEventControls, which copies the first selected event into the dials, and a turned dial
 * runs valueChanged, which writes back into the selected events. The other dials and the speed
 * menu are bound to module parameters of the core instead. Without a skin, build makes no child
 * views, so later methods test their pointers. CLEAR and MIDI import capture the pattern before
 * changing it and pass the capture to the undo handler afterwards.
 */
#include "source/editor/drumseq/CDrumKitSequencerContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "CORE/PathUtils.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/content/soundbrowser/CLambdaButton.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/editor/drumseq/CDrumKitSeqeuncerMidiView.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/editor/drumseq/CDummyParameter.h"
#include "source/editor/drumseq/CEditModeControl.h"
#include "source/editor/drumseq/CFlamOptionMenu.h"
#include "source/editor/drumseq/DrumSeqNotifications.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CZoomScrollView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr char kDisplayKey[] = "center.drumsq.display";
constexpr int32_t kScrollStyle = 10;
// The whole pitches from -12 to 12 inclusive.
constexpr int32_t kPitchSteps = 25;
constexpr int32_t kLengthSteps = 16;
constexpr float kCentreSnapWidth = 0.03f;
constexpr int32_t kSequencerModule = 1, kShuffleModule = 14;
constexpr int32_t kVelocityAmountIndex = 3, kLengthIndex = 1, kSpeedIndex = 2;

// Shared by every page; white until the first page reads the skin.
struct ClearButtonColours {
    CColor frame{255, 255, 255, 255};
    CColor active{255, 255, 255, 255};
    CColor inactive{255, 255, 255, 255};
};
ClearButtonColours clearButtonColours;

struct DummyRow {
    const char* name;
    int32_t kind;
    float minimum, maximum, value;
};
// Indexed by EventDial, as is kDialKeys below. build uses one index for the row, the skin key and
// the slot in dials_, so the three orders have to change together.
constexpr DummyRow kDummyRows[CDrumKitSequencerContainer::kNumEventDials] = {
    {"VELOCITY", CDummyParameter::kVelocity, 0.0f, 1.0f, 1.0f},
    {"PAN", CDummyParameter::kPan, -1.0f, 1.0f, 0.5f},
    {"PITCH", CDummyParameter::kPitch, -12.0f, 12.0f, 0.5f},
    {"GATE", CDummyParameter::kGate, 0.0f, 1.0f, 1.0f},
};
constexpr const char* kDialKeys[CDrumKitSequencerContainer::kNumEventDials] = {
    "center.drumsq.dials.velocity", "center.drumsq.dials.pan", "center.drumsq.dials.pitch", "center.drumsq.dials.gate"};

void styleMenu(COptionMenu* menu, const CSkinFile::textbox_item_t& item)
{
    menu->setTransparency(true);
    menu->setFont(&kFontOswald, int32_t(item.font.size));
    menu->setFontColor(item.font.color);
    menu->setTextFace(item.font.face);
}

// Null when the built dial is missing or is another kind of control. The callers then leave out
// snapping and steps, while the listener is still set on whatever dial there is.
Merra_AnimKnob* knobOf(const modable_knob_result_t& built) { return dynamic_cast<Merra_AnimKnob*>(built.dial); }

// A preview fires when the value crosses into a new whole percent that is a multiple of 5.
bool previewsAtFive(float now, float before)
{
    // The percent is cut off, not rounded, and the value has to land on the multiple: 0.73 to 0.75
    // gives 75 and fires, 0.74 to 0.76 jumps over it and stays silent. Negative pan values work
    // too, since -5 % 5 is 0 in C++. The n != o test keeps small movements inside one percent from
    // firing again.
    const int32_t n = int32_t(now * 100.0f), o = int32_t(before * 100.0f);
    return n != o && n % 5 == 0;
}

}  // namespace

CDrumKitSequencerContainer::CDrumKitSequencerContainer(const CRect& size, CFrame* frame, CQuorvel* core)
    : CViewContainer(size, frame), core_(core), saver_(CDrumFileSaver::kSequence, core)
{
    // The timer is brought to its end before the first draw, so CLEAR starts in the inactive
    // colour and does not fade without a click.
    clearFlash_.duration = kClearFlashMs;
    clearFlash_.finish();
    clearFlash_.getProgress();
    build(frame);
}

CDrumKitSequencerContainer::CDrumKitSequencerContainer(const CDrumKitSequencerContainer& other)
    : CViewContainer(other),
      CControlListener(other),
      clearRect_(other.clearRect_),
      clearFlash_(other.clearFlash_),
      core_(other.core_),
      grid_(other.grid_),
      keyboard_(other.keyboard_),
      editMode_(other.editMode_),
      scroll_(other.scroll_),
      dials_(other.dials_),
      flamMenu_(other.flamMenu_),
      speedMenu_(other.speedMenu_),
      clearButton_(other.clearButton_),
      parameters_(other.parameters_),
      pageMenu_(new CCustomOptionMenu(CRect(), other.getFrame(), nullptr, nullptr, 0)),
      saver_(other.saver_)
{
}

// The page menu is attached by hand and is not in the child list, so removeAll does not reach it
// and it is closed, detached and released here. removeAll is called explicitly because members
// such as parameters_ are destroyed before the base class destructor runs, and by then the dials
// have to be gone.
CDrumKitSequencerContainer::~CDrumKitSequencerContainer()
{
    if (pageMenu_) {
        if (pageMenu_->getOpenContainer())
            pageMenu_->closePopup();
        if (pageMenu_->getParentView() == this)
            pageMenu_->removed(this);
        pageMenu_->forget();
    }
    // The dials go before the parameters they show.
    removeAll();
}

bool CDrumKitSequencerContainer::isTypeOf(const char* className) const
{
    // A null name is replaced first, because a string_view must not be built from a null pointer.
    return std::string_view(className ? className : "") == "CDrumKitSequencerContainer" ||
           CViewContainer::isTypeOf(className);
}

CDummyParameter* CDrumKitSequencerContainer::getDummyParameter(int32_t dial) const
{
    // Null for an index out of range, and also while build has not made the array, which is the
    // case on a page without a skin.
    return parameters_ && dial >= 0 && dial < kNumEventDials ? (*parameters_)[size_t(dial)].get() : nullptr;
}

void CDrumKitSequencerContainer::build(CFrame* frame)
{
    CSkinFile* skin = getSkinFile();
    // The page then stays without children and with null pointers, which is why the handlers below
    // check grid_, the menus and the dials before use.
    if (!skin)
        return;
    createLabelLayerFromSkin("center.drumsq.labels", this);
    if (skin->hasKey("center.drumsq.bitmap_path"))
        setBackground(skin->getBitmap("center.drumsq.bitmap_path"));

    const CRect display = skin->getRect(kDisplayKey, ".pos");
    const double w = display.getWidth(), h = display.getHeight();
    const int32_t R = skin->getInt(kDisplayKey, ".rulerheight");
    const int32_t S = skin->getInt(kDisplayKey, ".scrollbarheight");
    const int32_t K = skin->getInt(kDisplayKey, ".midikeywidth");
    const int32_t V = skin->getInt(kDisplayKey, ".velocityareaheight");
    const int32_t E = skin->getInt(kDisplayKey, ".editbuttonheight");
    const int32_t N = skin->getInt(kDisplayKey, ".notesareaheight");
    clearButtonColours.frame = skin->getColor("center.drumsq.display.clear_button.frame_color");
    clearButtonColours.active = skin->getColor("center.drumsq.display.clear_button.font_color_active");
    clearButtonColours.inactive = skin->getColor("center.drumsq.display.clear_button.font_color_inactive");
    // Filled before the dial loop below, which hands raw pointers to these objects to the dials.
    // The array keeps the ownership.
    parameters_ = std::make_shared<std::array<std::unique_ptr<CDummyParameter>, kNumEventDials>>();
    for (int32_t i = 0; i < kNumEventDials; ++i) {
        const DummyRow& row = kDummyRows[i];
        (*parameters_)[size_t(i)] = std::make_unique<CDummyParameter>(row.name, row.kind, row.minimum, row.maximum, row.value);
    }

    // The keyboard, the edit switch and the scroll view are children of this area, so their
    // rectangles start at 0, 0 and not at the display's position on the page. The keyboard starts
    // at R to leave the ruler band free and so lines up with the grid's rows.
    auto* area = new CViewContainer(display, frame);
    area->setTransparency(true);
    addView(area);
    keyboard_ = new CDrumKitSeqeuncerMidiView(CRect(0, R, K, R + N), core_);
    area->addView(keyboard_);
    if (frame)
        frame->notify(keyboard_, Notify::SET_SEQUENCER_MIDI_VIEW);
    editMode_ = new CEditModeControl(CRect(0, h - 2.0 * E, K, h), nullptr);
    area->addView(editMode_);
    // The grid's full height is ruler, notes and velocity area; the scroll view is S higher to
    // make room for its bar. With R 20, N 240, V 60 and S 12, the content is 320 high and the
    // scroll view 332.
    const CRect content(0, 0, w - K, R + V + N);
    scroll_ = new CZoomScrollView(CRect(K, 0, w, R + S + V + N), content, frame, kScrollStyle, S);
    scroll_->setTransparency(true);
    if (CScrollViewScrollbar* bar = scroll_->getHorizontalScrollbar())
        bar->setDrawer(getBrowserScrollBarDrawer());
    grid_ = new CDrumKitSequencerView(content, frame, core_);
    scroll_->addView(grid_);
    area->addView(scroll_);
    // The switch was made before the grid existed, so it gets the grid here.
    editMode_->setGrid(grid_);

    for (int32_t i = 0; i < kNumEventDials; ++i) {
        const modable_knob_result_t built =
            createModableKnobFromSkin(this, kDialKeys[i], nullptr, getDummyParameter(i), nullptr, nullptr);
        dials_[size_t(i)] = built.dial;
        // Makes valueChanged run for these four dials. The engine dials further down get no
        // listener from this page.
        if (built.dial)
            built.dial->setListener(this);
        if (Merra_AnimKnob* knob = knobOf(built)) {
            // Pan and pitch have their neutral value in the middle: 0.5 maps to 0 in valueChanged
            // for both. The snap makes that exact value easy to hit.
            if (i == kPanDial || i == kPitchDial) {
                knob->setSnapValue(0.5f);
                knob->setSnapWidth(kCentreSnapWidth);
                knob->setSnapEnabled(true);
            }
            if (i == kPitchDial) {
                knob->setStepped(true);
                knob->setStepCount(kPitchSteps);
            }
        }
    }

    const CSkinFile::textbox_item_t roll = skin->getTextBox("center.drums.pldn.roll");
    flamMenu_ = new CFlamOptionMenu(roll.pos, frame);
    styleMenu(flamMenu_, roll);
    flamMenu_->setGrid(grid_);
    flamMenu_->setCore(core_);
    addView(flamMenu_);

    // Gives null without a core, so the page can still be built and its dials are merely unbound.
    const auto parameter = [this](int32_t kind, int32_t index) {
        return core_ ? core_->getModuleParameter(kind, 0, index) : nullptr;
    };
    createModableKnobFromSkin(this, "center.drumsq.dials.veloamount", core_,
                              parameter(kSequencerModule, kVelocityAmountIndex), nullptr, nullptr);
    const modable_knob_result_t length = createModableKnobFromSkin(
        this, "center.drumsq.dials.length", core_, parameter(kSequencerModule, kLengthIndex), nullptr, nullptr);
    if (Merra_AnimKnob* knob = knobOf(length)) {
        knob->setStepped(true);
        knob->setStepCount(kLengthSteps);
    }
    createModableKnobFromSkin(this, "center.drumsq.dials.shuffle", core_, parameter(kShuffleModule, 0), nullptr,
                              nullptr);

    const CSkinFile::textbox_item_t speed = skin->getTextBox("center.drums.pldn.speed");
    speedMenu_ = new CCustomOptionMenuModable(speed.pos, frame, parameter(kSequencerModule, kSpeedIndex), kSpeedNames,
                                              int32_t(std::size(kSpeedNames)));
    styleMenu(speedMenu_, speed);
    addView(speedMenu_);

    // Made once with an empty rectangle and no entries; openPageMenu fills and places it for each
    // click.
    pageMenu_ = new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0);
    syncEventControls();
    // Passes on the mode the switch starts with. The grid sets its edit mode from a message of
    // this kind and reads the mode from the sender, so the switch has to be the sender.
    CViewContainer::notify(editMode_, DrumSeqMessage::MouseEditModeChanged);

    // In page coordinates, since the button is a child of the page and not of the area: 36 wide
    // and R - 4 high, inside the ruler band above the keyboard.
    clearRect_ = CRect(display.left + 2, display.top + 2, display.left + 40 - 2, display.top + R - 2);
    clearButton_ = new CLambdaButton(clearRect_, frame);
    // Both callbacks capture this page. The button is the page's child and is removed in the
    // destructor, before the members they use are destroyed.
    clearButton_->mouseDownCallback = [this](CPoint&, CButtonState) {
        clearPattern();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    };
    clearButton_->drawCallback = [this](CDrawContext* context, CLambdaButton*) { drawClearButton(context); };
    addView(clearButton_);
}

// ---- CLEAR --------------------------------------------------------------------------------------

void CDrumKitSequencerContainer::clearPattern()
{
    // The flash starts before the checks, so a click is answered even when the pattern is already
    // empty.
    clearFlash_.start();
    if (clearButton_)
        clearButton_->setDirty(true);
    // An empty pattern leaves here and so adds no undo step.
    if (!grid_ || grid_->getCells().empty())
        return;
    CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr;
    // The state has to be captured before clearEvents. The grid holds the capture during the edit
    // and gives it back through takeUndoSnapshot; without an undo handler it is given null.
    grid_->setUndoSnapshot(undo ? undo->captureDrumSequence() : nullptr);
    grid_->clearEvents(CDrumKitSequencerView::kClearTag);
    if (DrumSequenceCapture* snapshot = grid_->takeUndoSnapshot())
        undo->drumSequenceEdited(snapshot, "clear drum sq pattern");
}

CColor CDrumKitSequencerContainer::clearTextColour()
{
    const float progress = clearFlash_.getProgress();
    if (clearFlash_.isFinished() || progress >= 1.0f)
        return clearButtonColours.inactive;
    // The weight of the active colour falls as the progress rises: all of it at progress 0, 75
    // percent at 0.25, none at 1, where the test above already returns the inactive colour.
    CColor colour;
    CColor::interpolate(colour, clearButtonColours.inactive, clearButtonColours.active, 1.0f - progress);
    return colour;
}

void CDrumKitSequencerContainer::drawClearButton(CDrawContext* context)
{
    context->setLineWidth(1.0);
    context->setFrameColor(clearButtonColours.frame);
    drawCornerBrackets(context, clearRect_, 4, 4);
    context->setFont(&standardFont, 9, 1);
    const CColor text = clearTextColour();
    context->setFontColor(text);
    context->drawString("CLEAR", clearRect_, true, kCenterText);
    // The fade repaints itself until it has ended.
    if (!clearFlash_.isFinished() && clearFlash_.getProgress() < 1.0f && clearButton_)
        clearButton_->setDirty(true);
}

// ---- Selection and dials ------------------------------------------------------------------------

void CDrumKitSequencerContainer::syncEventControls()
{
    if (!grid_)
        return;
    // With several events selected the controls show the first one in the grid's cell order. The
    // others keep their own values until a dial is turned.
    const DrumSeqEvent* first = nullptr;
    for (const CDrumKitSequencerView::EventCell& cell : grid_->getCells())
        if (cell.selected && cell.event) {
            first = cell.event.get();
            break;
        }
    // Sets the dummy parameter and the dial separately, because the two can differ: with no
    // selection the gate parameter gets 1 while the gate dial shows 0.
    const auto set = [this](int32_t dial, float parameterValue, float dialValue) {
        if (CDummyParameter* p = getDummyParameter(dial))
            p->setNormalized(parameterValue, 4);
        if (CControl* control = getEventDial(dial)) {
            control->setValue(dialValue);
            control->setDirty(true);
        }
    };
    // Events store pan as -1 to 1 and pitch as -12 to 12, while the dials run from 0 to 1. Pan
    // -0.5 becomes 0.25 and pitch 6 becomes 18 / 24 = 0.75; valueChanged applies the reverse. No
    // selection puts pan and pitch at their centre.
    if (!first) {
        set(kVelocityDial, 0.0f, 0.0f);
        set(kPanDial, 0.5f, 0.5f);
        set(kPitchDial, 0.5f, 0.5f);
        set(kGateDial, 1.0f, 0.0f);
        if (flamMenu_)
            flamMenu_->setValue(0.0f);
    } else {
        set(kVelocityDial, first->velocity, first->velocity);
        set(kPanDial, (first->pan + 1.0f) / 2.0f, (first->pan + 1.0f) / 2.0f);
        set(kPitchDial, (first->pitch + 12.0f) / 24.0f, (first->pitch + 12.0f) / 24.0f);
        set(kGateDial, first->gate, first->gate);
        if (flamMenu_)
            flamMenu_->setCurrentByTag(first->flam);
    }
    const bool enabled = first != nullptr;
    // Without a selection the dials are switched off, as valueChanged would find no event to write
    // to.
    for (CControl* dial : dials_)
        if (dial) {
            dial->setMouseEnabled(enabled);
            dial->setEnabled(enabled);
        }
    if (flamMenu_) {
        flamMenu_->setMouseEnabled(enabled);
        flamMenu_->setEnabled(enabled);
        flamMenu_->updateDisplayText();
        flamMenu_->setDirty(true);
    }
}

void CDrumKitSequencerContainer::valueChanged(CControl* control)
{
    int32_t which = -1;
    for (int32_t i = 0; i < kNumEventDials; ++i)
        if (control && control == dials_[size_t(i)])
            which = i;
    // The four values are read together before the loop, so one missing dial is enough to stop
    // here. A control that is not an event dial ends here as well, with a repaint of the grid.
    if (which < 0 || !grid_ || !flamMenu_ || std::find(dials_.begin(), dials_.end(), nullptr) != dials_.end()) {
        if (grid_)
            grid_->setDirty(true);
        return;
    }
    // Clamped before the mapping below, which keeps pan within -1 to 1 and pitch within -12 to 12
    // whatever the control reports.
    const auto clamped = [this](int32_t dial) { return std::clamp(float(dials_[size_t(dial)]->getValue()), 0.0f, 1.0f); };
    const float v = clamped(kVelocityDial), p = clamped(kPanDial), t = clamped(kPitchDial), g = clamped(kGateDial);
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    // Selected events take the dial's value as it is, not a change relative to their own, so a
    // mixed selection ends up equal in that one property. The cell holds a shared pointer, so the
    // write reaches the event itself.
    for (const CDrumKitSequencerView::EventCell& cell : grid_->getCells()) {
        if (!cell.selected || !cell.event)
            continue;
        DrumSeqEvent& e = *cell.event;
        bool preview = false;
        switch (which) {
        case kVelocityDial: {
            const float old = e.velocity;
            e.velocity = v;
            preview = previewsAtFive(v, old);
            break;
        }
        case kPanDial: {
            const float old = e.pan;
            // Dial 0.75 gives pan 0.5. The preview test looks at this mapped value, so it counts
            // percent of pan and not of dial travel.
            e.pan = p * 2.0f - 1.0f;
            preview = previewsAtFive(e.pan, old);
            break;
        }
        case kPitchDial: {
            const float old = e.pitch;
            e.pitch = t * 24.0f - 12.0f;
            // Pitch previews on a change of its whole part: 5.9 to 6.0 fires, 6.0 to 6.9 does not.
            // The cast cuts toward zero, so the values between -1 and 1 count as one.
            preview = int32_t(e.pitch) != int32_t(old);
            break;
        }
        default: {
            const float old = e.gate;
            e.gate = g;
            preview = previewsAtFive(g, old);
            break;
        }
        }
        // Fired after the write, so the preview is given the new value. Each selected event is
        // judged by its own old value, so one turn can sound some of them and not others.
        if (preview && sequencer)
            sequencer->fireEvent(&e);
    }
    grid_->setDirty(true);
}

CMessageResult CDrumKitSequencerContainer::notify(CBaseObject* sender, const char* message)
{
    // A velocity message from the velocity dial is left out, so the dial is not set again by its
    // own movement. It goes on to the base class instead.
    if (message == DrumSeqMessage::SelectedEventChanged ||
        (message == DrumSeqMessage::EventVelocityChanged && sender != dials_[kVelocityDial])) {
        syncEventControls();
        return kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

// ---- Page menu ----------------------------------------------------------------------------------

CMouseEventResult CDrumKitSequencerContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The children get the click first; a press that one of them handled returns here and never
    // opens the menu.
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
        return result;
    // Compares the whole button state, so a right click with a modifier key held does not open the
    // menu.
    if (buttons != kRButton)
        return result;
    openPageMenu(where);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CDrumKitSequencerContainer::canSaveCurrentSequence() const { return saver_.canSaveCurrent(); }

void CDrumKitSequencerContainer::openPageMenu(const CPoint& where)
{
    if (!pageMenu_)
        return;
    // The menu needs a parent although it is not a child in the container's list. It stays
    // attached after the first opening, hence the test.
    if (pageMenu_->getParentView() != this)
        pageMenu_->attached(this);
    // Set again for each opening, since the page can have been built with a null frame.
    pageMenu_->setFrame(getFrame());
    pageMenu_->setListener(nullptr);
    // The entries are rebuilt for each click, because whether "Save Sequence" is enabled depends
    // on the file state at that moment.
    pageMenu_->removeAllEntries();
    pageMenu_->setViewSize(CRect(where.x, where.y, where.x, where.y), false);
    const struct {
        const char* title;
        int32_t tag;
        bool enabled;
    } entries[] = {
        {"Save Sequence", kSaveTag, canSaveCurrentSequence()},
        {"Save Sequence as...", kSaveAsTag, true},
        {"-", 0, true},
        {"Import MIDI...", kImportMidiTag, true},
        {"Export to MIDI...", kExportMidiTag, true},
    };
    for (const auto& entry : entries) {
        // The separator row has to be caught before addEntry; its tag 0 is not used.
        if (std::strcmp(entry.title, "-") == 0) {
            pageMenu_->addSeparator();
            continue;
        }
        if (CMenuItem* item = pageMenu_->addEntry(entry.title, -1, entry.enabled ? 0 : CMenuItem::kDisabled))
            item->setTag(entry.tag);
    }
    pageMenu_->setSelectCallback([this](CMenuItem* item) { onPageMenuChosen(item); });
    // The click is in the parent's coordinates.
    CPoint at = where;
    if (CViewContainer* parent = dynamic_cast<CViewContainer*>(getParentView()))
        parent->localToFrame(at);
    pageMenu_->popupAt(at);
}

void CDrumKitSequencerContainer::onPageMenuChosen(CMenuItem* item)
{
    // A null item gives 0, which matches none of the tags, so nothing happens.
    const int32_t tag = item ? item->getTag() : 0;
    if (tag == kSaveTag) {
        saver_.saveCurrent(this);
    } else if (tag == kSaveAsTag) {
        saveSequence(nullptr);
    } else if (tag == kImportMidiTag) {
        importMidi();
    } else if (tag == kExportMidiTag) {
        exportMidi();
    }
}

// ---- Files --------------------------------------------------------------------------------------

void CDrumKitSequencerContainer::saveSequence(const char* name) { saver_.save(this, name); }

void CDrumKitSequencerContainer::onOverwriteConfirmed(int32_t button) { saver_.onOverwriteConfirmed(button); }

void CDrumKitSequencerContainer::rebuildGridCells()
{
    if (!grid_)
        return;
    CFrameLock lock(getFrame());
    grid_->rebuildCells();
    grid_->setDirty(true);
    // The cells were replaced, so the dials must stop showing an event from the old list.
    syncEventControls();
}

std::string CDrumKitSequencerContainer::chooseMidiFile(int32_t selectorMode)
{
    CFileSelector selector(getFrame());
    selector.addFileType(CFileSelector::file_type_t("MIDI file", 1, "mid"));
    // A cancelled dialog and an empty selection both come back as an empty path, which importMidi
    // and exportMidi take as a reason to do nothing.
    if (!selector.run(selectorMode))
        return {};
    std::vector<std::string> paths;
    selector.getSelectedPaths(paths);
    return paths.empty() ? std::string() : paths.front();
}

void CDrumKitSequencerContainer::importMidi()
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer)
        return;
    // The file is chosen before the capture is taken, so cancelling costs no snapshot and adds no
    // undo step.
    const std::string path = chooseMidiFile(1);
    if (path.empty())
        return;
    // One step, so that undo brings back the pattern the file replaced.
    CUndoHandler* undo = core_->getUndoHandler();
    DrumSequenceCapture* snapshot = undo ? undo->captureDrumSequence() : nullptr;
    sequencer->importFromMidiFile(path.c_str());
    rebuildGridCells();
    if (snapshot)
        undo->drumSequenceEdited(snapshot, nullptr);
}

void CDrumKitSequencerContainer::exportMidi()
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer)
        return;
    std::string path = chooseMidiFile(0);
    if (path.empty())
        return;
    // A typed name "beat" becomes "beat.mid", while "beat.mid" stays as it is.
    if (!Core::has_extension(path.c_str(), "mid"))
        path += ".mid";
    sequencer->exportToMidiFile(path.c_str());
    rebuildGridCells();
}

}  // namespace Merra

Merra::CViewContainer* CreateDrumSequencerGUIModule(const Merra::CRect& /*pageRect*/, Merra::CViewContainer* frame,
                                                    CQuorvel* core)
{
    // Without a skin the page gets an empty rectangle and, as build stops early, no controls.
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const Merra::CRect rect = skin ? skin->getRect("center.drumsq.container.pos") : Merra::CRect();
    // The cast gives null when the container passed in is not a CFrame; build accepts that and
    // skips its message to the frame.
    return new (std::nothrow) Merra::CDrumKitSequencerContainer(rect, dynamic_cast<Merra::CFrame*>(frame), core);
}
