/*
 * Passes the non-null parameters one by one to the view's editor, so the list used to register can
 * be given again to unregister.
 */
#include "source/editor/ViewParameters.h"

#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CView.h"

void followParameters(Merra::CView& view, std::initializer_list<Ostra::IPluginParameter*> parameters, bool on)
{
    Merra::CMerrabelEditor* editor = view.getEditor();
    if (!editor)
        return;
    for (Ostra::IPluginParameter* parameter : parameters) {
        if (!parameter)
            continue;
        if (on)
            editor->registerView(&view, parameter);
        else
            editor->unregisterView(&view, parameter);
    }
}
