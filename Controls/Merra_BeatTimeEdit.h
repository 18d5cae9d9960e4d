#pragma once

#include <cstdint>

#include "Controls/Merra_TextEdit.h"

namespace Merra {

class CCustomOptionMenu;
class CMenuItem;

// A text field for a time parameter in milliseconds that also offers note values: a right click
// opens a menu of the divisions from 1/256 to 4/1, straight, dotted and triplet, whose lengths
// at the host's tempo lie in the parameter's range; the chosen one's length is written to the
// parameter. Typing and dragging are those of every text field. GUI thread only.
class Merra_BeatTimeEdit : public Merra_TextEdit {
public:
    static constexpr int32_t kDivisionCount = 11;
    // Tags of the menu's entries: the division's code, plus these for dotted and triplet ones.
    static constexpr int32_t kDottedTag = 100;
    static constexpr int32_t kTripletTag = 200;
    // Without a host or an editor.
    static constexpr float kDefaultTempo = 100.0f;

    Merra_BeatTimeEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text,
                       Ostra::IPluginParameter* parameter);
    // Deletes the menu outright, whoever else holds it, closing its pop-up first when the frame
    // keeps it open.
    ~Merra_BeatTimeEdit() override;

    // Exactly the right button with a bound parameter opens the division menu; anything else is
    // the text field's.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    // "4/1" for code 1 down to "1/256" for code 11; null outside.
    static const char* divisionLabel(int32_t code);
    // The length in ms of a menu tag's division at the tempo in beats per minute: straight below
    // 100, dotted from 100, triplet from 200 (a code outside 1..11 counts as a whole note), 1 from
    // 300 on; 0 at a tempo of 0.
    static float divisionLength(int32_t tag, float tempo);

    CCustomOptionMenu* getDivisionMenu() const { return divisionMenu_; }

private:
    // Rebuilds the menu for the range at the current tempo and pops it up at the field.
    void openDivisionMenu();
    void chooseDivision(const CMenuItem* item);
    float tempo() const;

    CCustomOptionMenu* divisionMenu_;
};

}  // namespace Merra
