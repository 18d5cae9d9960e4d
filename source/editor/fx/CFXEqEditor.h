#pragma once

#include <atomic>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CViewContainer.h"

class CInsertFX;

namespace Merra {

class CEQDisplay;
class CFFTRenderer;
class CFXSmallEqEditor;
class Merra_TextEdit;

// The EQ window's editor: a title naming the bus and slot, a close box, its own curve display
// over a spectrum, and frequency, width, gain and type controls for each band. It belongs to the
// small EQ editor that made it and lives as long as that one. GUI thread, except for the
// parameter changes it hears while shown, which may come from any thread.
class CFXEqEditor : public CViewContainer, public Ostra::ParameterChangeListener {
public:
    static constexpr int32_t kNumTypes = 5;
    static const char* const kTypeNames[kNumTypes];

    CFXEqEditor(CInsertFX* effect, CFXSmallEqEditor* owner);
    // Takes the fields as they are; only the original frees the renderer.
    CFXEqEditor(const CFXEqEditor& other);
    ~CFXEqEditor() override;

    // Every control again from the skin; the renderer of an earlier run is freed.
    void buildContent();
    // "EQ: SendFX n" in the send rack, else "EQ: <bus> - Slot n".
    void updateTitle();

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setFrame(CFrame* frame) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    // The band controls follow their parameters at once on the GUI thread; a change from another
    // thread reaches them at the next idle notice or draw.
    void parameterChanged(Ostra::ParameterProperty* property) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXEqEditor"; }
    CView* newCopy() const override { return new CFXEqEditor(*this); }

    CEQDisplay* getDisplay() const { return display_; }
    CFFTRenderer* getRenderer() const { return renderer_; }
    Merra_TextEdit* getTitle() const { return title_; }
    const CRect& getDisplayRect() const { return displayRect_; }
    CFXSmallEqEditor* getOwner() const { return owner_; }

private:
    void updateControlsOf(Ostra::ParameterProperty* property);
    void updateControlsIfStale();
    void listenToEffect(bool listen);

    CInsertFX* effect_;
    CEQDisplay* display_ = nullptr;    // a child
    CFFTRenderer* renderer_ = nullptr;  // owned
    Merra_TextEdit* title_ = nullptr;  // a child
    CRect displayRect_;
    CFXSmallEqEditor* owner_;
    bool ownsRenderer_ = true;
    std::atomic<bool> controlsStale_{false};
};

// Draws the container's background picture, then the renderer's spectrum clipped to the display
// rectangle, inside the update rectangle; the children come on top.
void drawSpectrumBackground(CViewContainer& container, CDrawContext* context, const CRect& update,
                            CFFTRenderer* renderer, const CRect& display);

}  // namespace Merra
