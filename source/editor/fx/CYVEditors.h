#pragma once

#include <cstdint>

#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"

namespace Merra {

// The feedback phase switch of the vintage flanger: a ring crossed by a diagonal, bright and
// bold while on, faint while off.
class CPhaseButton : public CCommonFXButton {
public:
    CPhaseButton(const char* key, Ostra::IPluginParameter* parameter) : CCommonFXButton(key, parameter) {}
    ~CPhaseButton() override = default;

    void draw(CDrawContext* context) override;
    // Asks for a paint only when the state drawn is out of date.
    CMessageResult notify(CBaseObject* sender, const char* message) override;

private:
    int32_t drawnOn_ = -1;
};

// One control of a vintage editor's table.
struct YVControlRow {
    enum Kind : int32_t {
        kDial,         // dial and value box
        kSteppedDial,  // dial and value box, the dial dragged onto three steps
        kSnappingDial, // dial and value box, the dial catching at its centre
        kMenu,         // the rotary's speed menu over the text box key "<prefix>textbox.<name>"
        kMix,          // the mix pair
        kPhaseButton,  // "<prefix>button.<name>"
        kButton,       // an enable button, "<prefix>button.<name>"
        kRangeSlider,  // the phaser's "<prefix>slider.<name>" over two parameters, LOW and HIGH under it
    };
    Kind kind;
    const char* name;
    int32_t id;
    int32_t secondId = -1;  // the range slider's low parameter
};

// The vintage editor family: the six editors share one shape, built from their control table
// (preset browser first, then the labels, then the controls in table order) and one send mode.
class CYVEditorFamily : public CFXGenericEditor {
public:
    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }

protected:
    CYVEditorFamily(CInsertFX* effect, const char* prefix, const YVControlRow* rows, int32_t count);

private:
    void build();
    void addRow(const YVControlRow& row);

    CInsertFX* effect_;
    FXMixPair mix_;
    const char* prefix_;
    const YVControlRow* rows_;
    int32_t rowCount_;
};

class CYVRotaryEditor : public CYVEditorFamily {
public:
    explicit CYVRotaryEditor(CInsertFX* effect);
    const char* getClassName() const override { return "CYVRotaryEditor"; }
    CView* newCopy() const override { return new CYVRotaryEditor(*this); }
};

class CYVPhaserEditor : public CYVEditorFamily {
public:
    explicit CYVPhaserEditor(CInsertFX* effect);
    const char* getClassName() const override { return "CYVPhaserEditor"; }
    CView* newCopy() const override { return new CYVPhaserEditor(*this); }
};

class CYVFlangerEditor : public CYVEditorFamily {
public:
    explicit CYVFlangerEditor(CInsertFX* effect);
    const char* getClassName() const override { return "CYVFlangerEditor"; }
    CView* newCopy() const override { return new CYVFlangerEditor(*this); }
};

class CYVEnsembleEditor : public CYVEditorFamily {
public:
    explicit CYVEnsembleEditor(CInsertFX* effect);
    const char* getClassName() const override { return "CYVEnsembleEditor"; }
    CView* newCopy() const override { return new CYVEnsembleEditor(*this); }
};

class CYVEnsembleEditor2 : public CYVEditorFamily {
public:
    explicit CYVEnsembleEditor2(CInsertFX* effect);
    const char* getClassName() const override { return "CYVEnsembleEditor2"; }
    CView* newCopy() const override { return new CYVEnsembleEditor2(*this); }
};

class CYVChorusEditor : public CYVEditorFamily {
public:
    explicit CYVChorusEditor(CInsertFX* effect);
    const char* getClassName() const override { return "CYVChorusEditor"; }
    CView* newCopy() const override { return new CYVChorusEditor(*this); }
};

}  // namespace Merra
