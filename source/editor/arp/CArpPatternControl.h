#pragma once

// The pattern strip above an arpeggiator's pattern display: the pattern-play switch, the four
// pattern slots "A" to "D" (which one the display edits and the arpeggiator plays, which take
// part in pattern play, which one plays and how far it has got), the pattern-index modulation
// offset, drop zones for modulation sources, and a menu with copy, paste and clear of the shown
// pattern and the single-pattern arpeggiator presets that can be loaded into it. GUI thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CControl.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"
#include "source/engine/arpeggiator/ArpPatternEvent.h"
#include "source/engine/arpeggiator/ArpPresetSummary.h"

class CPatternArpeggiator;
class CQuorvel;

namespace Merra {

class CCustomOptionMenu;
class CMenuItem;
class CPatternArpDisplay;

// One single-pattern arpeggiator preset offered by the strip's menu.
struct ArpPatternPresetEntry {
    static constexpr size_t kTitleBytes = 255;
    static constexpr size_t kPathBytes = 2048;
    static constexpr size_t kMenuPathBytes = 1024;

    std::string title;     // the file's name without folder and extension
    std::string path;      // the full path
    std::string menuPath;  // relative to the preset folder: folder part and title, no leading "/"
    ArpPresetSummary contents;
};

// The events the copy commands took, shared by every strip of the process.
const std::vector<ArpPatternEvent>& arpPatternClipboard();
bool isArpPatternClipboardEmpty();
void clearArpPatternClipboard();

class CArpPatternControl : public CModResponderViewTemplate<CControl, IModDragNDropResponderMulti, 0> {
public:
    using Template = CModResponderViewTemplate<CControl, IModDragNDropResponderMulti, 0>;

    // Menu tags of the commands.
    static constexpr int32_t kTagCopy = -97;
    static constexpr int32_t kTagPaste = -96;
    static constexpr int32_t kTagCopyFirstHalf = -95;
    static constexpr int32_t kTagCopySecondHalf = -94;
    static constexpr int32_t kTagPasteFirstHalf = -93;
    static constexpr int32_t kTagPasteSecondHalf = -92;
    static constexpr int32_t kTagClear = -91;
    static constexpr int32_t kFlashMs = 200;
    static constexpr uint32_t kPlayGlyph = 0x25B6;
    static constexpr uint32_t kMenuGlyph = 0xE005;

    CArpPatternControl(const char* key, CFrame* frame, CQuorvel* core, int32_t arpIndex, CPatternArpDisplay* display);
    // The copy builds a menu and a preset list of its own.
    CArpPatternControl(const CArpPatternControl& other);
    ~CArpPatternControl() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    int32_t onKeyDown(CKeyCode& key) override;
    int32_t onKeyUp(CKeyCode& key) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CArpPatternControl"; }
    CView* newCopy() const override { return new CArpPatternControl(*this); }

    // From the editor's idle pass: the playing slot, its progress and the flash; marks the strip
    // dirty only when what it draws has changed.
    void refresh();
    // Rebuilds the menu and opens it over the menu cell.
    void handle_context();
    // Builds the menu's entries (the commands, then the presets) without opening it.
    void buildMenu();
    void onMenuSelect(CMenuItem* item);
    void collectPatternPresets();

    int32_t getSelectedPattern() const { return selectedPattern; }
    int32_t getLastPlayingPattern() const { return lastPlayingPattern; }
    const std::vector<ArpPatternPresetEntry>& getPresetList() const { return presetList; }
    CCustomOptionMenu* getMenu() const { return menu; }
    const CRect& getPlayCell() const { return playCell; }
    const CRect& getMenuCell() const { return menuCell; }
    const CRect& getPatternCells() const { return patternCells; }
    float getCellWidth() const { return cellWidth; }
    // Cell i, as drawn: one pixel narrower than the cell pitch.
    CRect cellRect(int32_t i) const;
    bool isFlashing();

private:
    CPatternArpeggiator* arpeggiator() const;
    // The playing slot (-1 without held notes); a change or a wrap restarts the flash.
    void followPlayingSlot();
    void copyRange(double start, double end);
    void paste(int32_t start, int32_t end, bool secondHalf);
    void clearPattern();
    // The selected pattern as rewrite leaves a copy of it, as one replacement.
    void rewriteSelectedPattern(const std::function<void(std::vector<ArpPatternEvent*>&)>& rewrite);
    void loadPreset(size_t entry);
    // Applies the length, tells the panel and the display, restarts the flash.
    void finishEdit();
    void createMenu();
    void computeLayout();

    float cellWidth = 0.0f;
    int32_t selectedPattern = 0;
    int32_t lastPlayingPattern = -1;
    CQuorvel* core = nullptr;
    int32_t arpIndex = 0;
    CPatternArpDisplay* display = nullptr;
    CAnimationTimer flashTimer;
    CRect playCell;
    CRect menuCell;
    CRect patternCells;
    CCustomOptionMenu* menu = nullptr;
    CColor fontColour{255, 255, 255, 255};
    float fontSize = 12.0f;
    int32_t fontFace = 0;
    CColor playBackgroundOn{255, 255, 255, 255};
    CColor playBackgroundOff{255, 255, 255, 255};
    CColor playIconOn{255, 255, 255, 255};
    CColor playIconOff{255, 255, 255, 255};
    CColor patternBackgroundOn{255, 255, 255, 255};
    CColor patternBackgroundOff{255, 255, 255, 255};
    CColor selectedBorder{255, 255, 255, 255};
    std::vector<ArpPatternPresetEntry> presetList;

    // What the last refresh or draw showed, so that an unchanged strip asks for no paint.
    struct Shown {
        int32_t playing = -1;
        int32_t progressPixels = -1;
        bool flashing = false;
        bool playSwitch = false;
        bool playOn = false;
        int32_t offset = 0;
        uint8_t marks = 0;
        int32_t selected = -1;
        bool operator==(const Shown&) const = default;
    } shown_;
    Shown currentLook();
};

}  // namespace Merra
