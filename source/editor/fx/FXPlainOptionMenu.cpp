/*
 * Makes transparent option menus for effect editors from a text box item of the skin, which gives
 * both place and font, and fills a menu with the oversampling choices.
 */
#include "source/editor/fx/FXPlainOptionMenu.h"

#include "source/editor/EditorFonts.h"

namespace Merra {

void styleFXMenu(CCustomOptionMenu& menu, const CSkinFile::textbox_item_t& item)
{
    menu.setTransparency(true);
    menu.setFont(&kFontOswald, int32_t(item.font.size));
    menu.setFontColor(item.font.color);
    menu.setTextFace(item.font.face);
}

CCustomOptionMenu* addPlainFXOptionMenu(CFXGenericEditor& editor, const char* key, Ostra::IPluginParameter* parameter,
                                        const char* const* choices, int32_t count)
{
    const CSkinFile::textbox_item_t item = getSkinFile()->getTextBox(key);
    auto* menu = new CCustomOptionMenu(item.pos, editor.getFrame(), nullptr, choices, count);
    if (parameter)
        menu->setParameter(parameter);
    styleFXMenu(*menu, item);
    editor.addFramedView(menu, &editor);
    editor.addView(menu);
    return menu;
}

void addOversampleEntries(CCustomOptionMenu& menu)
{
    // In a menu that was empty, the entry's index is the choice: "OFF" is 0, "2" is 1, "4" is 2
    // and "8" is 3. Reordering the texts would change what a stored parameter value selects.
    for (const char* entry : {"OFF", "2", "4", "8"})
        menu.addEntry(entry, -1, 0);
    // Bound before the entries were there: the current one follows the parameter now.
    if (Ostra::IPluginParameter* parameter = menu.getParameter())
        menu.updateFromParameter(parameter);
}

}  // namespace Merra
