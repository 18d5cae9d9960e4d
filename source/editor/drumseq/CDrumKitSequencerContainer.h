#pragma once

// The drum sequencer page, the "DRM SQ" tab's content: the note grid in its zoom scroll view
// with the trigger keyboard and the edit-mode switch beside it, CLEAR, the four dials and the
// flam menu that edit the selected events, the sequencer's velocity amount, length, speed and
// the global shuffle; a right click on the free page opens saving the sequence and MIDI import
// and export. GUI thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/drumkit/CDrumFileSaver.h"

class CLambdaButton;
class CQuorvel;

namespace Merra {

class CCustomOptionMenu;
class CCustomOptionMenuModable;
class CDrumKitSeqeuncerMidiView;
class CDrumKitSequencerView;
class CDummyParameter;
class CEditModeControl;
class CFlamOptionMenu;
class CMenuItem;
class CZoomScrollView;

class CDrumKitSequencerContainer : public CViewContainer, public CControlListener {
public:
    static constexpr int32_t kSaveTag = 0x73617665;            // "save"
    static constexpr int32_t kSaveAsTag = 0x73616173;          // "saas"
    static constexpr int32_t kImportMidiTag = 0x73616174;      // "saat"
    static constexpr int32_t kExportMidiTag = 0x73616175;      // "saau"
    static constexpr int32_t kClearFlashMs = 500;
    static constexpr const char* kSpeedNames[8] = {"1/16", "1/8", "1/16T", "1/8T", "1/32", "1/4", "1/32T", "1/4T"};
    enum EventDial : int32_t { kVelocityDial, kPanDial, kPitchDial, kGateDial, kNumEventDials };

    CDrumKitSequencerContainer(const CRect& size, CFrame* frame, CQuorvel* core);
    CDrumKitSequencerContainer(const CDrumKitSequencerContainer& other);
    ~CDrumKitSequencerContainer() override;

    // The selection's messages set the dials; they go no further.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // A right click that no child took opens the page menu.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDrumKitSequencerContainer(*this); }
    const char* getClassName() const override { return "CDrumKitSequencerContainer"; }
    // A dial writes its value into the selected events.
    void valueChanged(CControl* control) override;

    void syncEventControls();
    // Null asks for a name. An existing file is only written after the user agreed.
    void saveSequence(const char* name);
    void onOverwriteConfirmed(int32_t button);
    void importMidi();
    void exportMidi();
    // Whether the page menu's "Save Sequence" is offered: the current name resolves to an
    // existing ".qvsq" file.
    bool canSaveCurrentSequence() const;

    CDrumKitSequencerView* getGrid() const { return grid_; }
    CDrumKitSeqeuncerMidiView* getTriggerKeyboard() const { return keyboard_; }
    CEditModeControl* getEditModeControl() const { return editMode_; }
    CZoomScrollView* getScrollView() const { return scroll_; }
    CControl* getEventDial(int32_t dial) const { return dial >= 0 && dial < kNumEventDials ? dials_[size_t(dial)] : nullptr; }
    CDummyParameter* getDummyParameter(int32_t dial) const;
    CFlamOptionMenu* getFlamMenu() const { return flamMenu_; }
    CCustomOptionMenuModable* getSpeedMenu() const { return speedMenu_; }
    CCustomOptionMenu* getPageMenu() const { return pageMenu_; }
    CLambdaButton* getClearButton() const { return clearButton_; }
    const CRect& getClearButtonRect() const { return clearRect_; }
    CAnimationTimer& getClearFlash() { return clearFlash_; }
    const std::string& getRememberedPath() const { return saver_.getRememberedPath(); }
    // The CLEAR text's colour now (fading from the active colour after a click).
    CColor clearTextColour();

private:
    // The path picked in a MIDI file dialog (mode 1 opens, 0 saves), empty when none.
    std::string chooseMidiFile(int32_t selectorMode);
    void build(CFrame* frame);
    void openPageMenu(const CPoint& where);
    void onPageMenuChosen(CMenuItem* item);
    void clearPattern();
    void drawClearButton(CDrawContext* context);
    void rebuildGridCells();

    CRect clearRect_;
    CAnimationTimer clearFlash_;
    CQuorvel* core_;
    CDrumKitSequencerView* grid_ = nullptr;
    CDrumKitSeqeuncerMidiView* keyboard_ = nullptr;
    CEditModeControl* editMode_ = nullptr;
    CZoomScrollView* scroll_ = nullptr;
    std::array<CControl*, kNumEventDials> dials_{};
    CFlamOptionMenu* flamMenu_ = nullptr;
    CCustomOptionMenuModable* speedMenu_ = nullptr;
    CLambdaButton* clearButton_ = nullptr;
    // Shared with copies, deleted with the last of them.
    std::shared_ptr<std::array<std::unique_ptr<CDummyParameter>, kNumEventDials>> parameters_;
    CCustomOptionMenu* pageMenu_ = nullptr;  // owned
    CDrumFileSaver saver_;
};

}  // namespace Merra

// Builds the page on the skin's page rectangle (the rectangle given is not used); null when it
// cannot be made.
Merra::CViewContainer* CreateDrumSequencerGUIModule(const Merra::CRect& pageRect, Merra::CViewContainer* frame,
                                                    CQuorvel* core);
