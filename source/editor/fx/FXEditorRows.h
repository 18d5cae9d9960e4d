#pragma once

#include <cstdint>

#include "lib/Merra_CRect.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

namespace Merra {
class CCommenFXSlider;
class CModableKnob;

// The preset bar's place in the editors built from control tables.
inline const CRect kFXPresetBarRect(2.0, 2.0, 184.0, 23.0);
// Label groups: the insert slot's captions, then the send rack's.
constexpr int32_t kFXInsertLabelGroup = 1;

// One control of an editor's table, its keys made from the editor's prefix and the name.
struct FXControlRow {
    enum Kind : int32_t {
        kDialWithBox,  // "<prefix>dial_<name>" and "<prefix>textbox.<name>"
        kMenu,         // "<prefix>textbox.<name>" with the entries, perColumn to a pop-up column
        kButton,       // an effect button "<prefix>button.<name>", unframed
        kMix,          // the mix pair on the dial and box keys of kDialWithBox
    };
    Kind kind;
    const char* name;
    int32_t id;
    const char* const* entries = nullptr;
    int32_t count = 0;
    int32_t perColumn = 4;
    bool transparent = false;
};

// The rows in order, bound to the effect's parameters of their ids; the mix row fills mix.
void addFXControlRows(CFXGenericEditor& editor, const char* prefix, const FXControlRow* rows, int32_t count,
                      FXMixPair& mix);

// A low and high cut range over 0 to 22050 Hz on a square-root scale, with the frequency scale
// and its ticks in "<key>.grid.pos" under it; added to the editor.
CCommenFXSlider* addFrequencyRange(CFXGenericEditor& editor, const char* key, Ostra::ParameterProperty* high,
                                   Ostra::ParameterProperty* low);

// The speed controls of the phaser and the flanger, which follow the effect's tempo sync: while
// synced they edit the synced speed, the dial dragged over 800 pixels in its steps, and the
// phase controls are enabled; while free-running they edit the free speed, the dial dragged
// continuously over 200 pixels, and the phase controls are disabled. GUI thread.
struct FXSyncedSpeedSection {
    static constexpr int32_t kSpeedSteps = 30;
    static constexpr float kSyncedDragRange = 800.0f;
    static constexpr float kFreeDragRange = 200.0f;

    int32_t freeId;
    int32_t syncedId;
    CControl* dial = nullptr;
    CModableKnob* overlay = nullptr;  // rebound with the dial when set
    Merra_TextEdit* textBox = nullptr;
    CView* phaseDial = nullptr;
    CView* phaseTextBox = nullptr;

    // The state of the sync value (above 0.5 is synced); every view bound to the speed that
    // applies shows its value at once.
    void follow(CInsertFX* effect, Ostra::ParameterProperty* sync);
    void clear();
};

}  // namespace Merra
