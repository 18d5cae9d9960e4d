#pragma once

#include <cstdint>
#include <string>

#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/ParameterProperty.h"
#include "source/editor/fx/CFXGenericEditor.h"

class CFXFilter;
class CFilterTypeSelector;

namespace Notify {
// Sent to the frame by the additional-mode control after the filter type changed.
extern const char FilterTypeChanged[];
}  // namespace Notify

namespace Merra {

// The filter type's additional mode: a drive / comb menu for the types with post-processing,
// else a fixed caption ("DRIVE", "BAND", "POLARITY", "VOWEL") with no entries. It follows the
// type parameter through the editor's parameter listening and tells the frame when the type
// changed. Its own listener. GUI thread.
class CFXFilterAddittionalModeSelector : public CCustomOptionMenu,
                                         public CControlListener,
                                         public Ostra::ParameterChangeListener {
public:
    CFXFilterAddittionalModeSelector(const char* key, CFXFilter* effect, Ostra::IPluginParameter* typeParameter);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    bool removed(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void valueChanged(CControl* control) override;
    using CCustomOptionMenu::valueChanged;
    void parameterChanged(Ostra::ParameterProperty* property) override;
    CView* newCopy() const override { return new CFXFilterAddittionalModeSelector(*this); }

    const std::string& getCaption() const { return caption_; }
    int32_t getModeKind() const { return modeKind_; }

private:
    // Entries and caption for a filter type.
    void fillForType(int32_t type);
    // The effect's mode as the current entry and the caption.
    void showEffectMode();

    int32_t modeKind_ = -1;
    Ostra::IPluginParameter* typeParameter_;
    std::string caption_;
    int32_t chosenMode_ = 0;
    CFXFilter* effect_;
};

// The trigger source menu: "ALL", the active oscillators (with their custom labels) and the
// active arpeggiators, refilled each time it opens; a choice sets the effect's trigger source.
class CFilterTriggerSelector : public CCustomOptionMenu {
public:
    static constexpr int32_t kAllTag = -1;
    static constexpr int32_t kOscillatorModule = 4;
    static constexpr int32_t kArpeggiatorModule = 7;

    CFilterTriggerSelector(const CRect& size, CFXFilter* effect);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    CView* newCopy() const override { return new CFilterTriggerSelector(*this); }

    void setEffect(CFXFilter* effect) { effect_ = effect; }
    void _populate();
    // The entry of the effect's source as the current one; unchanged when no entry has its tag.
    void selectCurrentSource();

private:
    CFXFilter* effect_;
};

// The filter effect's editor: cutoff, resonance, additional and key-track dials, the
// resonance-mode menu that follows the filter type (a "RESO" caption for types without modes),
// the filter-type menu, the additional-mode control and the trigger-source menu.
class CFXFilterEditor : public CFXGenericEditor {
public:
    explicit CFXFilterEditor(CFXFilter* effect);

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // Showing the editor shows every child: the menu or its caption is hidden again.
    void setVisible(bool visible) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXFilterEditor"; }
    CView* newCopy() const override { return new CFXFilterEditor(*this); }

    // Shows the menu or the caption for the current type and refills the menu when its list,
    // the type or an empty menu asks for it.
    void updateResoMode();

    CCustomOptionMenu* getResoModeMenu() const { return resoMenu_; }
    Merra_TextEdit* getResoCaption() const { return resoCaption_; }
    CFilterTypeSelector* getTypeMenu() const { return typeMenu_; }
    CFXFilterAddittionalModeSelector* getAdditionalModeSelector() const { return addMode_; }
    CFilterTriggerSelector* getTriggerMenu() const { return trigger_; }

private:
    void build();

    CFXFilter* filter_;
    CCustomOptionMenu* resoMenu_ = nullptr;  // children of the editor
    Merra_TextEdit* resoCaption_ = nullptr;
    CFilterTypeSelector* typeMenu_ = nullptr;
    Ostra::ParameterProperty* typeParameter_ = nullptr;
    int32_t lastListIndex_ = -1;
    int32_t lastTypeIndex_ = -1;
    CFXFilterAddittionalModeSelector* addMode_ = nullptr;
    CFilterTriggerSelector* trigger_ = nullptr;
};

}  // namespace Merra
