// The macro area: three macro dials and two macro buttons, each under its name field, which is
// also the handle the macro is dragged from onto a modulation target.
#include "source/editor/CQuorvelEditor.h"

#include <cstdio>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CMacroSpecialButtonContainer.h"
#include "source/editor/CMakroTextBox.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/skin/SkinViewFactories.h"

namespace {

// The two groups share one zero-based macro numbering: dials are macros 0 to 2, buttons 3 and 4.
constexpr int32_t kMacroDials = 3;
constexpr int32_t kMacroButtons = 2;

// Puts n into a skin key: "macros.macrodial%i.dial" with 2 gives "macros.macrodial2.dial". A key
// longer than 63 characters is cut. Callers pass c_str() of the returned temporary, which lives
// until their full expression ends, so the pointer must not be stored for later.
std::string macroKey(const char* format, int32_t n)
{
    char key[64];
    std::snprintf(key, sizeof key, format, n);
    return key;
}

}  // namespace

// Without a frame nothing is built. Without a core the views are still made, and the dials get a
// null parameter.
void CQuorvelEditor::createMacroArea(CQuorvelEditor* /*editor*/, Merra::CFrame* frame, CQuorvel* core)
{
    if (!frame)
        return;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    auto* area = new Merra::CViewContainer(skin->getRect("macros.container.pos"), frame,
                                           skin->getBitmap("macros.container.bitmap_path"));
    frame->addView(area);

    for (int32_t n = 1; n <= kMacroDials; ++n) {
        // Skin keys and global parameters count from 1, macros from 0: the first dial uses
        // "macrodial1", parameter 1 and macro 0.
        const int32_t macro = n - 1;
        auto* box = new CMakroTextBox(skin->getTextBox(macroKey("macros.macrodial%i.textbox", n).c_str()), frame, core,
                                      macro);
        area->addView(box);
        Ostra::IPluginParameter* parameter = core ? core->getModuleParameter(kParamKindGlobal, 0, n) : nullptr;
        const Merra::CSkinFile::dialinfo_item_t dial = skin->getDialInfo(macroKey("macros.macrodial%i.dial", n).c_str());
        const Merra::modable_knob_result_t built = Merra::createModableKnob(area, dial, core, parameter, nullptr, nullptr);
        // The knob and the view are tested separately, as either may be null. The box learns its
        // knob before it is refreshed from the preset below.
        if (built.knob) {
            box->setKnob(built.knob);
            built.knob->calcModulatedValue(0);
        }
        box->refreshFromPreset();
        // Locating the macro flashes its knob; the knob's rectangle is in the area's coordinates.
        if (built.view)
            assignShowMod(findMacroSource(core, macro), built.view->getViewSize(), area);
    }

    for (int32_t n = 1; n <= kMacroButtons; ++n) {
        // Continues after the three dials: button 1 is macro 3, button 2 is macro 4.
        const int32_t macro = n + 2;
        auto* box = new CMakroTextBox(skin->getTextBox(macroKey("macros.macrobuttons%i.textbox", n).c_str()), frame,
                                      core, macro);
        box->setButtonBox(true);
        area->addView(box);
        auto* holder =
            new CMacroSpecialButtonContainer(macroKey("macros.macrobuttons%i.button", n).c_str(), frame, core, macro);
        area->addView(holder);
        assignShowMod(findMacroSource(core, macro), holder->getViewSize(), area);
    }
}
