/*
 * Lays out the vinyl simulator's page as a preset strip with a scrolling panel beneath it, and
 * binds the panel's controls to the effect's parameters by number. build() makes the scroll view
 * and the panel first, since the dials, menus and labels that follow are placed in the panel.
 * Tables of skin keys and parameter ids drive most of the dials, while addVinylMenu() makes the
 * type menus. The constructor and a skin change both go through build(), and removeAll() forgets
 * the two container pointers.
 */
#include "source/editor/fx/CFXVinylSimulatorEditor.h"

#include <cstring>
#include <iterator>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/fx/effects/CFXVinylSimulator.h"

namespace Merra {

namespace {

// One row of a dial table: the skin keys for the dial and its value box, and the effect parameter
// that both show.
struct VinylDial {
    const char* dialKey;
    const char* textKey;  // null: a dial alone
    int32_t id;
};

// These arrays reach addVinylMenu() as bare pointers, so the count given there has to match the
// number of names here.
const char* const kVinylTypes[] = {"Type 1", "Type 2", "Type 3", "Type 4"};
const char* const kVinylEngineSpeeds[] = {"33 RPM", "45 RPM"};
const char* const kVinylHumTypes[] = {"60 Hz", "50 Hz"};
const char* const kVinylRumbleTypes[] = {"High", "Low"};

}  // namespace

CFXVinylSimulatorEditor::CFXVinylSimulatorEditor(CFXVinylSimulator* effect) : CFXGenericEditor(effect), vinyl_(effect)
{
    // vinyl_ has to be set by now, because build() looks up the dial and menu parameters through
    // it.
    build();
}

void CFXVinylSimulatorEditor::build()
{
    addPresetBrowser();

    CSkinFile* skin = getSkinFile();
    CRect display = skin->getRect("fx.display.pos");
    // Moved to the origin, the rectangle's right and bottom become the display's width and height
    // in the editor's own coordinates.
    display.moveTo(CPoint(0.0, 0.0));
    const CRect panel = skin->getRect("fx.insertfx.durovirev.container.pos");
    CRect content = panel;
    content.moveTo(CPoint(0.0, 0.0));
    // The visible part runs from the panel's top left corner to the display's bottom right, while
    // the content keeps the panel's full size. With a display of 400 by 300 and a panel at (0, 40)
    // that is 600 high, 260 show at a time and the rest is reached by scrolling.
    scrollView_ = new CScrollView(CRect(panel.left, panel.top, display.right, display.bottom), content, getFrame(),
                                  CScrollView::kVerticalScrollbar,
                                  double(skin->getInt("fx.insertfx.durovirev.container.scrollbar_width")));
    scrollView_->setTransparency(true);
    if (CScrollViewScrollbar* bar = scrollView_->getVerticalScrollbar())
        bar->setDrawer(getBrowserScrollBarDrawer());
    addView(scrollView_);

    // Uses the rectangle moved to the origin, since the panel's place in the editor is already
    // given by the scroll view around it.
    panel_ = new CViewContainer(content);
    panel_->setTransparency(true);
    scrollView_->addView(panel_);

    // Without an effect this yields null, so the page can still be built with controls that have
    // no parameter.
    auto property = [this](int32_t id) { return vinyl_ ? vinyl_->getProperty(id) : nullptr; };
    addLabelLayer("fx.insertfx.durovirev.labels", panel_);
    panel_->addView(new CCommonFXButton("fx.insertfx.durovirev.button.autooff", property(1)));

    static const VinylDial kFirstDials[] = {
        {"fx.insertfx.durovirev.dial_mix", "fx.insertfx.durovirev.textbox.mix", 0},
        {"fx.insertfx.durovirev.dial_tone", "fx.insertfx.durovirev.textbox.tone", 14},
        {"fx.insertfx.durovirev.dial_horn", "fx.insertfx.durovirev.textbox.horn", 15},
        {"fx.insertfx.durovirev.dial_age", "fx.insertfx.durovirev.textbox.age", 23},
        {"fx.insertfx.durovirev.dial_ageoffset", "fx.insertfx.durovirev.textbox.ageoffset", 24},
        {"fx.insertfx.durovirev.dial_distortion", "fx.insertfx.durovirev.textbox.distortion", 16},
        {"fx.insertfx.durovirev.dial_distvintage", "fx.insertfx.durovirev.textbox.distvintage", 17},
        {"fx.insertfx.durovirev.dial_crackle", "fx.insertfx.durovirev.textbox.crackle", 10},
        {"fx.insertfx.durovirev.dial_cracklehpf", nullptr, 11},
    };
    // A row without a text key gets a dial with no value box. Both branches name panel_ as the
    // parent, which makes the dials scroll with the rest.
    auto addDials = [&](const VinylDial* rows, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (rows[i].textKey)
                addDialWithTextBox(nullptr, rows[i].dialKey, rows[i].textKey, property(rows[i].id), panel_);
            else
                addDial(nullptr, rows[i].dialKey, property(rows[i].id), panel_);
        }
    };
    addDials(kFirstDials, std::size(kFirstDials));
    addVinylMenu("fx.insertfx.durovirev.textbox.crackletype", 12, kVinylTypes, 4);

    static const VinylDial kScratchDials[] = {
        {"fx.insertfx.durovirev.dial_scratch", "fx.insertfx.durovirev.textbox.scratch", 6},
        {"fx.insertfx.durovirev.dial_scratchhpf", nullptr, 7},
    };
    addDials(kScratchDials, std::size(kScratchDials));
    addVinylMenu("fx.insertfx.durovirev.textbox.scratchtype", 8, kVinylTypes, 4);

    static const VinylDial kNoiseAndEngineDials[] = {
        {"fx.insertfx.durovirev.dial_noise", "fx.insertfx.durovirev.textbox.noise", 18},
        {"fx.insertfx.durovirev.dial_noisecolor", nullptr, 19},
        {"fx.insertfx.durovirev.dial_engine", "fx.insertfx.durovirev.textbox.engine", 21},
    };
    addDials(kNoiseAndEngineDials, std::size(kNoiseAndEngineDials));
    addVinylMenu("fx.insertfx.durovirev.textbox.enginetype", 22, kVinylEngineSpeeds, 2);

    addDialWithTextBox(nullptr, "fx.insertfx.durovirev.dial_hum", "fx.insertfx.durovirev.textbox.hum", property(3),
                       panel_);
    addVinylMenu("fx.insertfx.durovirev.textbox.humtype", 4, kVinylHumTypes, 2);
    addDialWithTextBox(nullptr, "fx.insertfx.durovirev.dial_rumble", "fx.insertfx.durovirev.textbox.rumble",
                       property(25), panel_);
    addVinylMenu("fx.insertfx.durovirev.textbox.rumbletype", 26, kVinylRumbleTypes, 2);
}

void CFXVinylSimulatorEditor::addVinylMenu(const char* key, int32_t id, const char* const* choices, int32_t count)
{
    const CSkinFile::textbox_item_t item = getSkinFile()->getTextBox(key);
    auto* menu = new CCustomOptionMenu(item.pos, nullptr, nullptr, choices, count);
    // With no effect or no such parameter the menu is still added, but stays unbound.
    if (Ostra::ParameterProperty* parameter = vinyl_ ? vinyl_->getProperty(id) : nullptr)
        menu->setParameter(parameter);
    menu->setTransparency(true);
    // The cast drops any fraction of the skin's font size, so 11.5 becomes 11.
    menu->setFont(&kFontOswald, int32_t(item.font.size));
    menu->setFontColor(item.font.color);
    menu->setTextFace(item.font.face);
    addFramedView(menu, panel_);
    panel_->addView(menu);
}

void CFXVinylSimulatorEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

bool CFXVinylSimulatorEditor::removeAll(bool withForget)
{
    // Both point into the view tree that the base class is about to take down, so they are cleared
    // first and the getters return null afterwards.
    scrollView_ = nullptr;
    panel_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

void CFXVinylSimulatorEditor::setDirty(bool dirty)
{
    // The listener is told before the base class acts, and on every call, even when the state does
    // not change.
    tellListener(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

bool CFXVinylSimulatorEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXVinylSimulatorEditor") == 0) ||
           CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
