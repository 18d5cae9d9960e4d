#pragma once

// Option-menu trees for the menu tests.

#include <memory>

#include "Controls/Merra_COptionMenu.h"

namespace menutest {

// [A, S1[x, y], B, S2[z]]: flat ids A 0, S1 1, B 2, S2 3, x 4, y 5, z 6. The sub-menus are held
// only by their entries.
inline void fillTree(Merra::COptionMenu& menu, Merra::CFrame* frame = nullptr)
{
    menu.addEntry("A");
    Merra::COptionMenu* s1 = menu.createSubMenu(frame);
    s1->addEntriesFromString("x|y");
    menu.addEntrySubMenu(s1, "S1");
    s1->forget();
    menu.addEntry("B");
    Merra::COptionMenu* s2 = menu.createSubMenu(frame);
    s2->addEntry("z");
    menu.addEntrySubMenu(s2, "S2");
    s2->forget();
}

inline std::unique_ptr<Merra::COptionMenu> makeTree()
{
    auto menu = std::make_unique<Merra::COptionMenu>(Merra::CRect(0, 0, 50, 20), nullptr, nullptr, 0);
    fillTree(*menu);
    return menu;
}

}  // namespace menutest
