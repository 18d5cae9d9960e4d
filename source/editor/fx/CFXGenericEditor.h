#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/fx/IFXEditor.h"
#include "source/skin/SkinViewFactories.h"

class CInsertFX;
class CInsertFXPresetInterface;
class CPresetBrowser;

namespace Merra {
class CCommenFXSlider;
class CCustomOptionMenu;
class CLabelLayer;
class Merra_TextEdit;
}  // namespace Merra

namespace Notify {
// Sent by an effect editor to itself when its effect's preset name changed.
extern const char FXPresetNameChanged[];
}  // namespace Notify

// The frame drawn under a control of an effect editor: the skin's style-1 box, or corner
// brackets. It keeps the wrapped view only to skip drawing while that view is hidden.
class CBGView : public Merra::CView {
public:
    explicit CBGView(Merra::CView* wrapped);
    void draw(Merra::CDrawContext* context) override;
    CView* newCopy() const override { return new CBGView(*this); }
    Merra::CView* getWrappedView() const { return wrapped_; }

private:
    Merra::CView* wrapped_;
};

namespace Merra {
// The control frame of a rectangle, as CBGView draws it, without its visibility test.
void drawControlFrame(CDrawContext* context, const CRect& rect);
}  // namespace Merra

// Base of every effect editor: a view container that shows one effect inside the bus editor's
// container. It carries the effect's preset interface with copy and paste of settings, listens
// to every effect parameter while attached and moves the bound controls, and frames the
// editor's own undo steps. An installed listener hears the operations the effect host calls.
// The effect and the effect host reach it as its IFXEditor.
class CFXGenericEditor : public Merra::CViewContainer,
                         public CControlListener,
                         public Ostra::ParameterChangeListener,
                         public IFXEditor {
public:
    explicit CFXGenericEditor(CInsertFX* effect);
    // Shares the effect, host container, label layer and preset browser; copies the lists'
    // entries (not their views) and the preset menu, whose own entries act on the copy.
    CFXGenericEditor(const CFXGenericEditor& other);
    ~CFXGenericEditor() override;
    CView* newCopy() const override { return new CFXGenericEditor(*this); }

    void remember() override { Merra::CViewContainer::remember(); }
    void forget() override { Merra::CViewContainer::forget(); }
    // Sizes itself to the container, joins it, keeps a reference on it and shows itself.
    void attachToContainer(Merra::CViewContainer* container) override;
    // Leaves the container without being released and drops the reference on it.
    void detachFromContainer() override;
    // Rebuilds the views from the skin; derived editors fill it.
    void applySkinLayout() override;
    void refreshDisplay() override;
    void setSendMode(bool sendMode) override;
    void showPresetName(const char* name) override;
    // The editor's own undo record; the base has none.
    void applyUndo(const void* data, int32_t size, bool undo) override;
    void setDirty(bool dirty = true) override { Merra::CViewContainer::setDirty(dirty); }
    // Told as the editor's own "Notify:PresetChanged".
    void presetChanged() override;
    bool hasOpenFrame() const override { return getFrame() != nullptr; }

    void setVisible(bool visible) override;
    bool removeAll(bool withForget = true) override;
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void drawRect(Merra::CDrawContext* context, const Merra::CRect& updateRect) override;
    bool attached(Merra::CView* parent) override;
    bool removed(Merra::CView* parent) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXGenericEditor"; }

    void valueChanged(Merra::CControl* control) override;
    // Any thread: off the GUI thread only the parameter's pending bit is set; its controls
    // follow at the next idle pass or drawing.
    void parameterChanged(Ostra::ParameterProperty* property) override;

    // Building blocks of the derived editors; the container defaults to the editor itself.
    // The label layer of the labels key over "fx.display.pos" (or the given container's area).
    Merra::CLabelLayer* addLabelLayer(const char* labelsKey, Merra::CViewContainer* container = nullptr);
    // The effect preset browser of "fx.insertfx.browser" over this editor's preset interface,
    // with its frame under it; the rectangle is the skin's, whatever is passed.
    CPresetBrowser* addPresetBrowser(const Merra::CRect& ignored = Merra::CRect());
    // A corona dial over the key's dial item, bound to the parameter, with double-click reset
    // to the default; over it a modulation knob when the parameter carries a modulation target.
    // Out: the dial, the knob or null, and the dial again.
    void addDial(Merra::modable_knob_result_t* out, const char* dialKey, Ostra::IPluginParameter* parameter,
                 Merra::CViewContainer* container = nullptr);
    // addDial, then the value text box of the text key.
    void addDialWithTextBox(Merra::modable_knob_result_t* out, const char* dialKey, const char* textKey,
                            Ostra::IPluginParameter* parameter, Merra::CViewContainer* container = nullptr);
    // A value box over the key's text box item with its frame under it: one that shows the
    // modulated value and takes dropped sources for an automatable parameter, else a plain one.
    Merra::Merra_TextEdit* addTextBox(const char* textKey, Ostra::IPluginParameter* parameter,
                                      Merra::CViewContainer* container = nullptr);
    // The same for a menu of the given choices (kept, not copied).
    Merra::CCustomOptionMenu* addOptionMenu(const char* key, Ostra::IPluginParameter* parameter,
                                            const char* const* choices, int32_t count,
                                            Merra::CViewContainer* container = nullptr);
    // A frame under an existing view, added to the container (the view is not).
    CBGView* addFramedView(Merra::CView* view, Merra::CViewContainer* container = nullptr);
    // Removes and releases the first frame of exactly that rectangle added to the editor itself.
    void removeFramedView(const Merra::CRect& rect);
    // Send mode: removes and releases a mix pair added to the editor itself: the text box's
    // frame, the dial, the modulation overlay on it (when there is one) and the text box.
    void removeMixControls(Merra::CView* dial, Merra::CView* overlay, Merra::CView* textBox);
    // Value labels under a slider, drawn with the background; the arrays are the caller's
    // (static tables), texts ending with a null.
    void addSliderLabels(Merra::CCommenFXSlider* slider, const Merra::CRect& area, const char* const* texts,
                         const float* values, bool ticks);
    void drawBackgroundRect(Merra::CDrawContext* context, const Merra::CRect& rect) override;
    void setFrame(Merra::CFrame* frame) override;
    Merra::CLabelLayer* getLabelLayer() const { return labelLayer_; }
    CPresetBrowser* getPresetBrowser() const { return presetBrowser_; }
    int32_t getFramedViewCount() const { return int32_t(framedViews_.size()); }

    // Records a kind-17 undo step of the editor's own state: bus, slot, size, then the data.
    // Nothing is recorded while the editor is in no frame.
    void recordUndoData(const void* data, int32_t size, const char* stepName);

    CInsertFX* getEffect() const { return effect_; }
    const char* getEffectName() const { return effectName_; }
    CInsertFXPresetInterface* getPresetInterface() const { return presetInterface_.get(); }
    Merra::CViewContainer* getContainer() const override { return container_; }
    bool isSendMode() const override { return sendMode_; }
    const std::string& getShownPresetName() const { return shownPresetName_; }
    void setMarkerRect(const Merra::CRect& rect) { marker_ = rect; }
    const Merra::CRect& getMarkerRect() const { return marker_; }
    // Off-thread parameter changes not yet passed on to the controls.
    bool hasPendingParameterChanges() const;
    // True on a thread other than the GUI thread, once the window system knows that thread.
    // Never opens a display: the audio thread asks too.
    static bool isOffGuiThread();
    // True only on the thread the window system knows as its GUI thread.
    static bool isOnKnownGuiThread();

    // Who hears every editor's operations as they run, each as its name with its text or flag
    // after a ':' (none: nothing is made or kept). Operations run on the GUI thread and on the
    // threads that load an effect's state, so a listener serialises what it keeps.
    class OperationListener {
    public:
        virtual ~OperationListener() = default;
        virtual void heard(const CFXGenericEditor* editor, const std::string& operation) = 0;
    };
    static void setOperationListener(OperationListener* listener);

    static constexpr int32_t kPresetNameTag = 0x704E616D;  // 'pNam'

protected:
    void tellListener(const char* operation, const std::string& text = {}) const;
    // Moves the controls of the parameters changed off the GUI thread. GUI thread.
    void flushPendingParameterChanges();
    // Where a parameter's change reaches the controls, on the GUI thread: at once or from the
    // pending bits. Editors whose layout follows a parameter hook in here.
    virtual void updateControlsOf(Ostra::ParameterProperty* property);

private:
    void addMenuEntries();
    void copySettings();
    void pasteSettings();
    bool canPasteSettings() const;
    bool markPending(Ostra::ParameterProperty* property);

    struct SliderLabels {
        Merra::CCommenFXSlider* slider;
        Merra::CRect area;
        bool ticks;
        const char* const* texts;
        const float* values;
    };

    Merra::CLabelLayer* labelLayer_ = nullptr;
    CInsertFX* effect_;
    char effectName_[64] = {};
    std::unique_ptr<CInsertFXPresetInterface> presetInterface_;
    CPresetBrowser* presetBrowser_ = nullptr;  // a child of the editor
    std::vector<CBGView*> framedViews_;        // children of their containers, not owned here
    std::vector<SliderLabels> sliderLabels_;
    Merra::CViewContainer* container_ = nullptr;  // one reference held
    bool sendMode_ = false;
    Merra::CRect marker_{-1.0, -1.0, -1.0, -1.0};
    std::string shownPresetName_;
    // One bit per parameter index; the last bit stands for every index beyond the others.
    static constexpr int32_t kPendingWords = 4;
    std::array<std::atomic<uint64_t>, kPendingWords> pending_{};
};

// Process-wide copies of effect settings, one per effect type (compared without letter case).
// Entries are refilled, never removed.
namespace FXSettingsClipboard {
// djb2 over the lower-cased type name.
uint32_t keyOf(const char* typeName);
// Replaces the type's entry; no data or a zero size leaves the entry empty.
void store(uint32_t key, const void* data, int32_t size, const char* presetName);
// Copies the entry out; false when the type has none with data.
bool fetch(uint32_t key, std::vector<uint8_t>* data, std::string* presetName);
bool hasData(uint32_t key);
// Frees every copy, as the module's unload does.
void clear();
}  // namespace FXSettingsClipboard
