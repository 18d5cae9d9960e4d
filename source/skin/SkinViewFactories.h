#pragma once

// Views built from skin items: each factory makes one view and gives it the item's geometry,
// pictures and font. GUI thread.

#include <cstdint>

#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

class CControlListener;
class CPresetBrowser;
class CQuorvel;
class CQuorvelParam;
class IPresetBrowserInterface;
struct mod_target_t;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CControl;
class CCustomOptionMenu;
class CFrame;
class CLabelLayer;
class CModableKnob;
class CMuteSoloControl;
class CView;
class CViewContainer;
class Merra_ActionButton;
class Merra_TextEdit;

// A plain view carrying a modulation drop target.
using CModResponderView = CModResponderViewTemplate<CView, IModDragNDropResponderMulti, 0>;

// What the knob factories built.
struct modable_knob_result_t {
    CControl* dial = nullptr;       // shows and edits the parameter
    CModableKnob* knob = nullptr;   // null when a plain dial was built
    CView* view = nullptr;          // the view added to the container
};

// One label per valid entry of the first count, in the item's colour; not added anywhere.
CLabelLayer* createLabelLayer(const CSkinFile::label_item_t& item, const CRect& rect);
// The key's label item over the whole of the parent, added to it (a view container); null
// for a null parent or one that holds no views.
CLabelLayer* createLabelLayerFromSkin(const char* key, CView* parent);

// A modulation knob for a parameter of the core, else a plain dial: a film strip when the item
// asks for one and its picture exists, a macro dial otherwise. Added to the container, which
// must not be null.
modable_knob_result_t createModableKnob(CViewContainer* container, const CSkinFile::dialinfo_item_t& item, CQuorvel* core,
                                        Ostra::IPluginParameter* parameter, Ostra::IPluginParameter* secondParameter,
                                        CControl* readyDial);
modable_knob_result_t createModableKnobFromSkin(CViewContainer* container, const char* key, CQuorvel* core,
                                                Ostra::IPluginParameter* parameter,
                                                Ostra::IPluginParameter* secondParameter, CControl* readyDial);

// Transparent, in the editor font at the item's size, colour and face; not added.
CCustomOptionMenu* createCustomOptionMenu(const CSkinFile::textbox_item_t& item, CFrame* frame,
                                          CControlListener* listener, const char* const* entries, int32_t count);
// The same under the name the browsers use: over the item's rectangle with the listener and the
// entries, transparent, in the editor font at the item's size, colour and face. Not opened, not
// added.
CCustomOptionMenu* createCustomOptionMenuFromTextbox(const CSkinFile::textbox_item_t& item, CFrame* frame,
                                                     CControlListener* listener, const char* const* entries,
                                                     int32_t count);
// A momentary button from the item's strip; the second argument is not used. Not added.
Merra_ActionButton* createActionButton(const CSkinFile::bitmap_item_t& item, void* unused,
                                       Ostra::IPluginParameter* parameter);
// The font item's colour, face and size in the editor font.
text_style_t& createTextStyle(text_style_t& style, const CSkinFile::font_item_t& font);
// Transparent, in the editor font at the item's size, colour and face; the second argument is
// not used. Not added.
Merra_TextEdit* createTextEdit(const CSkinFile::textbox_item_t& item, void* unused, Ostra::IPluginParameter* parameter,
                               const char* text);

// A negative tag takes the item's. Not added.
CPresetBrowser* createPresetBrowser(const CSkinFile::browserinfo_item_t& item, CFrame* frame,
                                    IPresetBrowserInterface* presetInterface, int32_t tag);
// The tag goes to the browser as given, a negative one included.
CPresetBrowser* createPresetBrowserFromSkin(const char* key, CFrame* frame, IPresetBrowserInterface* presetInterface,
                                            int32_t tag);

// Over the union of the two button rectangles; not added.
CMuteSoloControl* createMuteSoloControl(const CRect& muteRect, const CRect& soloRect, CQuorvel* core, int32_t kindCode,
                                        int32_t slotIndex);

// A drop view on the key's ".pos" rectangle with one zone for the parameter's target in its
// core's matrix (no target when the matrix has none). Not added.
CModResponderView* createModResponderView(const char* key, CQuorvelParam* parameter);
// The same for a target; added to the editor when one is given. Null without a target.
CModResponderView* createModResponderViewForEditor(CViewContainer* editor, const char* key, mod_target_t* target);

}  // namespace Merra
