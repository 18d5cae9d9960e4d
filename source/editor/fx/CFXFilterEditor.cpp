/*
 * Keeps the filter effect's controls consistent with the chosen filter type. The type parameter
 * drives two paths: the additional-mode control refills itself and sends a message to the frame,
 * and the editor swaps its resonance-mode menu for a caption or fills it with the type's list. The
 * trigger menu works apart from this and packs a source's kind and bit into one entry tag. Both
 * paths may run for one change, so the editor's update can be called repeatedly and refills only
 * when needed.
 */
#include "source/editor/fx/CFXFilterEditor.h"

#include <cstring>
#include <string>

#include "Controls/Merra_TextEdit.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/panels/CFilterTypeSelector.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/filters/CFilterBank.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/fx/effects/CFXFilter.h"
#include "source/presets/CQuorvelPreset.h"

namespace Notify {
// Receivers compare this by address and not by text, so senders must pass this very array.
const char FilterTypeChanged[] = "flttypechanged";
}  // namespace Notify

namespace Merra {

namespace {

void styleFilterEditorView(CParamDisplay& view, const CSkinFile::font_item_t& font)
{
    view.setTransparency(true);
    view.setFont(&kFontOswald, int32_t(font.size));
    view.setFontColor(font.color);
    view.setTextFace(font.face);
}

// Read the menus' way (plain value + 0.02, truncated): a plain value back from its normalised
// form may lie just under the whole number it stands for.
int32_t typeIndexOf(Ostra::IPluginParameter* parameter) { return parameter ? filterTypeOfParameter(parameter) : -1; }

// Gives null when the frame, its editor or a plugin of the right class is missing. The trigger
// menu then lists every source, as it cannot ask which are active.
CQuorvel* coreOfFrame(CFrame* frame)
{
    CMerrabelEditor* editor = frame ? frame->getEditor() : nullptr;
    return editor ? dynamic_cast<CQuorvel*>(editor->getPlugin()) : nullptr;
}

}  // namespace

// ---- Additional mode ----------------------------------------------------------------------------

CFXFilterAddittionalModeSelector::CFXFilterAddittionalModeSelector(const char* key, CFXFilter* effect,
                                                                   Ostra::IPluginParameter* typeParameter)
    : CCustomOptionMenu(getSkinFile()->getRect((std::string(key) + ".pos").c_str()), nullptr, nullptr, nullptr, 0),
      typeParameter_(typeParameter), effect_(effect)
{
    const CSkinFile::font_item_t font = getSkinFile()->getFont((std::string(key) + ".font").c_str());
    setFont(&kFontOswald, int32_t(font.size));
    setTextFace(font.face);
    setFontColor(font.color);
    // As its own listener, the control gets the user's choice in valueChanged.
    setListener(this);
    fillForType(typeParameter_ ? filterTypeOfParameter(typeParameter_) : 0);
    showEffectMode();
}

void CFXFilterAddittionalModeSelector::showEffectMode()
{
    if (!effect_)
        return;
    // The mode number is used as an entry index here, which works because the entries carry the
    // tags 0, 1 and 2 in that same order.
    chosenMode_ = effect_->getAdditionalMode();
    setCurrent(chosenMode_);
    // Without a current entry the caption stays, which keeps the fixed word for types that have no
    // entries.
    if (CMenuItem* current = getCurrent())
        caption_ = current->getTitle();
}

void CFXFilterAddittionalModeSelector::fillForType(int32_t type)
{
    // Clamped into the table, so a type of -1 reads the first row and one past the end reads the
    // last.
    const int32_t t = type < 0 ? 0 : (type >= kNumFilterTypes ? kNumFilterTypes - 1 : type);
    modeKind_ = getFilterTypeTable()[t].additionalKind;
    removeAllEntries();
    switch (modeKind_) {
    // Only this kind has entries to choose from. The other known kinds leave the menu empty and
    // just set the word that is drawn.
    case 0:
        if (CMenuItem* item = addEntry("DRIVE"))
            item->setTag(0);
        if (CMenuItem* item = addEntry("DRIVE (oversampled)\nDRIVE-O"))
            item->setTag(1);
        if (CMenuItem* item = addEntry("COMB"))
            item->setTag(2);
        // The entries are new, so the effect's mode has to be selected again.
        showEffectMode();
        break;
    case 1: caption_ = "DRIVE"; break;
    case 2: caption_ = "BAND"; break;
    case 3: caption_ = "POLARITY"; break;
    case 4: caption_ = "VOWEL"; break;
    default: break;
    }
}

void CFXFilterAddittionalModeSelector::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != typeParameter_)
        return;
    fillForType(filterTypeOfParameter(parameter));
    setDirty(true);
    // Sent after the refill, so a receiver finds this control already showing the new type.
    // CFXFilterEditor answers by checking its resonance-mode menu.
    notifyFrame(this, Notify::FilterTypeChanged);
}

void CFXFilterAddittionalModeSelector::parameterChanged(Ostra::ParameterProperty* property)
{
    if (property && property == typeParameter_)
        updateFromParameter(property);
}

void CFXFilterAddittionalModeSelector::valueChanged(CControl* /*control*/)
{
    CMenuItem* chosen = getCurrent();
    if (!chosen)
        return;
    caption_ = chosen->getTitle();
    setDirty(true);
    // The effect gets the entry's tag. Without an effect the choice still shows in the caption.
    if (effect_)
        effect_->setAdditionalMode(chosen->getTag());
    chosenMode_ = chosen->getTag();
}

CMessageResult CFXFilterAddittionalModeSelector::notify(CBaseObject* sender, const char* message)
{
    // A preset can bring another mode, so it is read back from the effect before the base class
    // sees the message.
    if (message == Notify::PresetChanged)
        showEffectMode();
    return CCustomOptionMenu::notify(sender, message);
}

bool CFXFilterAddittionalModeSelector::removed(CView* parent)
{
    unregisterForParameter(typeParameter_);
    return CCustomOptionMenu::removed(parent);
}

void CFXFilterAddittionalModeSelector::draw(CDrawContext* context)
{
    if (context) {
        context->setFont(getFont(), double(getFontSize()), getTextFace());
        context->setFontColor(getFontColor());
        // Draws the stored caption and not the current entry, since the fixed words have no entry
        // behind them.
        context->drawString(caption_.c_str(), getViewSize(), true, kCenterText);
    }
    setDirty(false);
}

// ---- Trigger source -----------------------------------------------------------------------------

CFilterTriggerSelector::CFilterTriggerSelector(const CRect& size, CFXFilter* effect)
    : CCustomOptionMenu(size, nullptr, nullptr, nullptr, 0), effect_(effect)
{
}

// Builds the list anew and sets the choice callback again. It does not select the effect's source;
// selectCurrentSource does that and must run after it.
void CFilterTriggerSelector::_populate()
{
    removeAllEntries();
    if (CMenuItem* all = addEntry("ALL"))
        all->setTag(kAllTag);
    addSeparator();
    CQuorvel* core = coreOfFrame(getFrame());
    for (int32_t i = 0; i < 8; ++i) {
        std::string text = "OSC " + std::to_string(i + 1);
        // With a core, inactive oscillators are skipped but the others keep their numbers: if only
        // the third is active, the list shows "OSC 3".
        if (core) {
            COscillator* oscillator = core->getOscillator(i);
            if (!oscillator || !oscillator->isActive())
                continue;
            const std::string& label = core->getPresetHolder()->oscName[i];
            // A label equal to the default name is not repeated. For the third oscillator, "OSC 3"
            // stays as it is, while "Bass" gives "OSC 3-Bass".
            if (label != text)
                text += "-" + label;
        }
        // The tag is one bit per oscillator: 1 for the first, 128 for the eighth. All of them stay
        // below 256.
        if (CMenuItem* item = addEntry(text.c_str()))
            item->setTag(1 << i);
    }
    addSeparator();
    for (int32_t i = 0; i < 8; ++i) {
        if (core) {
            CBasicModule* arpeggiator = core->getArpeggiator(i);
            if (!arpeggiator || !arpeggiator->isActive())
                continue;
        }
        // The same bits moved up by eight, from 256 to 32768, so an arpeggiator's tag cannot equal
        // an oscillator's.
        if (CMenuItem* item = addEntry(("ARP " + std::to_string(i + 1)).c_str()))
            item->setTag((1 << i) << 8);
    }
    // The callback reads the effect when a choice is made, so an effect set after the list was
    // built is the one that gets the source.
    setSelectCallback([this](CMenuItem* item) {
        if (!item || !effect_)
            return;
        // Undoes the packing. The third arpeggiator has tag 1024, which is not below 256, so it is
        // sent as the arpeggiator module with flag 1024 >> 8 = 4. The negative tag of "ALL"
        // becomes -1 for both values.
        const int32_t tag = item->getTag();
        if (tag < 0)
            effect_->setTriggerSource(-1, -1);
        else if (tag < 256)
            effect_->setTriggerSource(kOscillatorModule, tag);
        else
            effect_->setTriggerSource(kArpeggiatorModule, tag >> 8);
    });
}

void CFilterTriggerSelector::selectCurrentSource()
{
    if (!effect_)
        return;
    int32_t type = -1;
    int32_t flag = -1;
    effect_->getTriggerSource(&type, &flag);
    // The reverse of the callback: flag 4 of an arpeggiator looks for tag 1024, flag 4 of an
    // oscillator for tag 4. If either value is negative, "ALL" is selected.
    if (type >= 0 && flag >= 0)
        setCurrentByTag(type == kArpeggiatorModule ? flag << 8 : flag);
    else
        setCurrentByTag(kAllTag);
}

bool CFilterTriggerSelector::attached(CView* parent)
{
    const bool result = CControl::attached(parent);
    // The frame may have been unknown when the list was first built. Now the core can be asked, so
    // inactive sources drop out.
    _populate();
    selectCurrentSource();
    return result;
}

CMouseEventResult CFilterTriggerSelector::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Rebuilt before the base class handles the click, because oscillators and arpeggiators may
    // have been switched on or off since.
    _populate();
    return CCustomOptionMenu::onMouseDown(where, buttons);
}

CMessageResult CFilterTriggerSelector::notify(CBaseObject* /*sender*/, const char* message)
{
    // A new preset can change the active sources, their labels and the effect's own source, so the
    // list comes first and the selection after it.
    if (message == Notify::PresetChanged) {
        _populate();
        selectCurrentSource();
    }
    return kMessageUnknown;
}

bool CFilterTriggerSelector::removed(CView* parent)
{
    unregisterForParameter(getParameter());
    return CCustomOptionMenu::removed(parent);
}

// ---- Editor -------------------------------------------------------------------------------------

CFXFilterEditor::CFXFilterEditor(CFXFilter* effect) : CFXGenericEditor(effect), filter_(effect)
{
    build();
}

void CFXFilterEditor::build()
{
    CSkinFile* skin = getSkinFile();
    auto property = [this](int32_t id) { return filter_ ? filter_->getProperty(id) : nullptr; };
    typeParameter_ = property(CFXFilter::kType);

    addLabelLayer("fx.insertfx.filter.labels");
    addDialWithTextBox(nullptr, "fx.insertfx.filter.dial_cutoff", "fx.insertfx.filter.textbox.cutoff",
                       property(CFXFilter::kCutoff));
    addDialWithTextBox(nullptr, "fx.insertfx.filter.dial_resonance", "fx.insertfx.filter.textbox.resonance",
                       property(CFXFilter::kResonance));
    addDialWithTextBox(nullptr, "fx.insertfx.filter.dial_additional", "fx.insertfx.filter.textbox.additional",
                       property(CFXFilter::kAdditional));

    // Made without entries, because they depend on the filter type. updateResoMode at the end of
    // this method fills them in.
    resoMenu_ = addOptionMenu("fx.insertfx.filter.textbox.resomode", property(CFXFilter::kResoMode), nullptr, 0);

    // The caption takes the menu's own rectangle and font. The two share one place, so only one of
    // them may be visible.
    const CSkinFile::textbox_item_t resoItem = skin->getTextBox("fx.insertfx.filter.textbox.resomode");
    resoCaption_ = new Merra_TextEdit(resoItem.pos, 0, "RESO", nullptr, 0, nullptr);
    styleFilterEditorView(*resoCaption_, resoItem.font);
    resoCaption_->setReadoutVisible(false);
    resoCaption_->setVisible(false);
    addView(resoCaption_);

    const CSkinFile::textbox_item_t typeItem = skin->getTextBox("fx.insertfx.filter.textbox.type");
    // There may be no frame yet at this point, which is why attached() hands the menu its frame
    // again.
    typeMenu_ = new CFilterTypeSelector(typeItem.pos, getFrame(), typeParameter_);
    styleFilterEditorView(*typeMenu_, typeItem.font);
    addFramedView(typeMenu_);
    addView(typeMenu_);

    addMode_ = new CFXFilterAddittionalModeSelector("fx.insertfx.filter.textbox.addmode", filter_, typeParameter_);
    addFramedView(addMode_);
    addView(addMode_);

    addDialWithTextBox(nullptr, "fx.insertfx.filter.dial_keytrack", "fx.insertfx.filter.textbox.keytrack",
                       property(CFXFilter::kKeytrack));

    const CSkinFile::textbox_item_t triggerItem = skin->getTextBox("fx.insertfx.filter.textbox.trigger");
    trigger_ = new CFilterTriggerSelector(triggerItem.pos, nullptr);
    styleFilterEditorView(*trigger_, triggerItem.font);
    trigger_->_populate();
    trigger_->setEffect(filter_);
    trigger_->_populate();
    // Needs both the entries and the effect: without an effect it returns at once, and without
    // entries there is no tag to find.
    trigger_->selectCurrentSource();
    addFramedView(trigger_);
    addView(trigger_);

    addPresetBrowser();
    // Last, because it shows, hides and fills controls created above.
    updateResoMode();
}

void CFXFilterEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    // No list or type matches -1 as a remembered value for a valid type, so the new menu is not
    // taken for one that is already filled.
    lastListIndex_ = -1;
    lastTypeIndex_ = -1;
    build();
}

bool CFXFilterEditor::removeAll(bool withForget)
{
    // Cleared before the views are removed, so a message arriving during the removal finds null
    // and not a view being destroyed.
    resoMenu_ = nullptr;
    resoCaption_ = nullptr;
    typeMenu_ = nullptr;
    addMode_ = nullptr;
    trigger_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

void CFXFilterEditor::updateResoMode()
{
    const int32_t type = typeIndexOf(typeParameter_);
    CMasterFilter* master = filter_ ? filter_->getMasterFilter() : nullptr;
    // Without a filter there is nothing to ask for the list, so the controls stay as they are.
    if (!master)
        return;
    const int32_t list = master->getModeListIndex(type);
    // Asked of the type itself: the filter takes a new type only after its listeners (this
    // editor among them) have heard of it, so its own answer would still be the old type's.
    const bool available =
        type >= 0 ? CFilterBank::typeOffersResoMode(::getFilterType(type).bankKey) : master->isResoModeAvailable();
    // The menu and the caption always get opposite visibility.
    if (resoMenu_)
        resoMenu_->setVisible(available);
    if (resoCaption_)
        resoCaption_->setVisible(!available);
    if (!resoMenu_)
        return;
    // Two types can share a list, so the type is compared as well. When neither has changed and
    // the menu has entries, repeated calls leave it alone.
    if (list != lastListIndex_ || type != lastTypeIndex_ || resoMenu_->getNbEntries() == 0) {
        resoMenu_->removeAllEntries();
        // The list of texts ends with a null pointer. A type without a list leaves the menu empty.
        if (const char* const* texts = getFilterModeOptions(list))
            for (int32_t i = 0; texts[i]; ++i)
                resoMenu_->addEntry(texts[i], -1, 0);
        lastListIndex_ = list;
        lastTypeIndex_ = type;
        // The bound value picks its entry again from the new list.
        if (Ostra::IPluginParameter* mode = resoMenu_->getParameter())
            resoMenu_->updateFromParameter(mode);
    }
}

bool CFXFilterEditor::attached(CView* parent)
{
    const bool result = CFXGenericEditor::attached(parent);
    if (parent) {
        if (typeMenu_)
            typeMenu_->setFrame(parent->getFrame());
        // The direct call after registering brings the controls up to the present type, which may
        // have changed while the editor was detached.
        registerForParameter(typeParameter_);
        updateFromParameter(typeParameter_);
    }
    return result;
}

bool CFXFilterEditor::removed(CView* parent)
{
    // A view that is not attached has nothing to undo, so a second removal ends here.
    if (!isAttached())
        return false;
    unregisterForParameter(typeParameter_);
    return CFXGenericEditor::removed(parent);
}

void CFXFilterEditor::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (parameter && parameter == typeParameter_)
        updateResoMode();
}

CMessageResult CFXFilterEditor::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::FilterTypeChanged)
        updateResoMode();
    return CFXGenericEditor::notify(sender, message);
}

void CFXFilterEditor::setVisible(bool visible)
{
    // The base call has to come first, as it would otherwise override the visibility chosen by
    // updateResoMode.
    CFXGenericEditor::setVisible(visible);
    if (visible)
        updateResoMode();
}

bool CFXFilterEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXFilterEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
