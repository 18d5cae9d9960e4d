#pragma once

#include <cstdint>

namespace Merra {
class CViewContainer;
}

// The editor of one insert effect as the effect and the effect host reach it: the editor layer
// implements it (every effect editor is a CFXGenericEditor) and FXEditorRegistry makes it for
// the effect's kind. The effect holds the editor through its reference count and tells it of
// its changes; the effect host shows and hides it in a bus's view.
class IFXEditor {
public:
    virtual ~IFXEditor() = default;

    virtual void remember() = 0;
    virtual void forget() = 0;

    // Sizes itself to the container, joins it, keeps a reference on it and shows itself.
    virtual void attachToContainer(Merra::CViewContainer* container) = 0;
    // Leaves the container without being released and drops the reference on it.
    virtual void detachFromContainer() = 0;
    virtual Merra::CViewContainer* getContainer() const = 0;
    // Rebuilds the views from the skin.
    virtual void applySkinLayout() = 0;
    virtual void refreshDisplay() = 0;
    virtual void setSendMode(bool sendMode) = 0;
    virtual bool isSendMode() const = 0;
    virtual void showPresetName(const char* name) = 0;
    // The editor's own undo record, made by the editor itself.
    virtual void applyUndo(const void* data, int32_t size, bool undo) = 0;
    virtual void setVisible(bool visible) = 0;
    // Drops every child view, forgetting them when asked.
    virtual bool removeAll(bool withForget = true) = 0;
    // Marks the editor for painting again.
    virtual void setDirty(bool dirty = true) = 0;
    // The effect's whole state was replaced from outside (a stored chunk): every control follows.
    virtual void presetChanged() = 0;
    // The editor sits in an open window. Any thread.
    virtual bool hasOpenFrame() const = 0;

    // What single effects tell their own editors; the editors of other effects ignore it.
    // The delay: a note arrived (audio thread, only while isShownForNotes).
    virtual bool isShownForNotes() const { return false; }
    virtual void blinkIndicator() {}
    // The impulse: the loaded response (valid until the next load), its name, a refused file.
    virtual void updateScope(float* const* /*buffer*/, int32_t /*length*/, int32_t /*flags*/ = 0) {}
    virtual void setImpulseName(const char* /*name*/) {}
    virtual void showLoadError() {}
    // The master equaliser: the analyser has a full buffer (audio thread, only while isShown),
    // and the effect's place changed.
    virtual bool isShown() const { return false; }
    virtual void refreshCurve() {}
    virtual void notifyDisplay() {}
    // The tape stop: how far the stop has run (0..1).
    virtual void setStopPosition(double /*position*/) {}
    // The trance gate: the core's gates changed.
    virtual void refreshPatternMenu() {}
    // The waveshaper: the transfer curve changed.
    virtual void updateCurveDisplay() {}
    // The stereo shifter: frames processed at the rate (audio thread, only with an open frame).
    virtual void updateSpectrum(int32_t /*frames*/, float /*sampleRate*/) {}
};
