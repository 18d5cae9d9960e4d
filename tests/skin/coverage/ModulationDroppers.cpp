// The main page's nine modulation source droppers as the keyboard area builds them, with a
// modulation-aware menu and text edit beside them, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/editor/widgets/Merra_TextEditModable.h"

namespace {

// One row supplies the skin key and caption of a dropper, and its last field decides which class
// gets built.
struct DropperRow {
    const char* key;
    const char* caption;
    // Zero or above is handed to the remappable class as its controller number, so 2 in the breath
    // row builds a remapping dropper for 2.
    int32_t remapController;  // -1: a plain dropper
};

const DropperRow kMainPageDroppers[] = {
    {"main.mod.pitchbend", "PITCH", -1},       {"main.mod.modwheel", "MOD.", -1},
    {"main.mod.velocity", "VELOCITY", -1},     {"main.mod.keytrack", "KEYTRACK", -1},
    {"main.mod.aftertouch", "AFTERTOUCH", 24948}, {"main.mod.breath", "BREATH CTRL.", 2},
    {"main.mod.exprpedal", "EXPR. PEDAL", 11}, {"main.mod.sustpedal", "SUST. PEDAL", 64},
    {"main.mod.random", "RANDOM", -1},
};

void buildModulationDroppers(Merra::CDrawContext& canvas)
{
    for (const DropperRow& row : kMainPageDroppers) {
        // Both branches yield the base pointer, so the calls below serve either class. The pitch
        // bend row holds -1 and takes the plain branch.
        Merra::CModulationSourceDropper* dropper =
            row.remapController < 0
                ? new Merra::CModulationSourceDropper(row.key, nullptr, nullptr, nullptr, true)
                : new Merra::CModulationSourceDropper_Remap(row.key, nullptr, nullptr, nullptr, row.remapController);
        // This compares pointers, not text. It holds because row refers to the table's own
        // element, so it is true for the second row alone; a copied string would not match.
        dropper->setShowRemapState(row.key == kMainPageDroppers[1].key);
        dropper->setText(row.caption);
        dropper->draw(&canvas);
        // No container takes the dropper, so the loop gives up its own reference here.
        dropper->forget();
    }
    const char* const entries[] = {"SAW", "SQUARE"};
    auto* menu = new Merra::CCustomOptionMenuModable(Merra::CRect(84, 990, 180, 1010), nullptr, nullptr, entries, 2);
    // The final 2 is the number of entries and has to follow the array's length.
    menu->draw(&canvas);
    menu->forget();
    auto* edit = new Merra::Merra_TextEditModable(Merra::CRect(186, 990, 282, 1010), 0, "50 %", nullptr, 0, nullptr);
    edit->draw(&canvas);
    edit->forget();
}

}  // namespace

QV_COVERAGE_PAGE("modulation source droppers", buildModulationDroppers);
