#pragma once

#include <cstdint>

#include "framework/IPluginBase.h"
#include "framework/IPluginEditor.h"
#include "platform/aax/AAX_CEffectGUI.h"

namespace Ostra {

// Opens the core's editor in the view an AAX host provides. It draws nothing itself; the
// editor lives in the core and is reused by every opening. Only a window of our window layer
// is accepted as the host's view.
class Ostra_AAX_Editor_Wrapper : public AAX_CEffectGUI {
public:
    // Null when the allocation fails.
    static AAX_CEffectGUI* create();

    Ostra_AAX_Editor_Wrapper() = default;
    ~Ostra_AAX_Editor_Wrapper() override;

    AAX_Result Initialize(AAX_IController* controller, AAX_CEffectParameters* effectParameters) override;
    // Without an editor the size is left as it was.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result Draw(AAX_Rect* area) override;
    // The first call after an opening or closing pushes the editor's size to the container.
    AAX_Result TimerWakeup() override;

    void openEditor(void* nativeWindow);

    IPluginBase* getCore() const { return core; }
    IPluginEditor* getEditor() const { return editor; }
    bool isSizePending() const { return sizePending; }

protected:
    void CreateViewContainer() override;
    void CreateViewContents() override {}
    void DeleteViewContainer() override;

private:
    void closeEditor();

    IPluginBase* core = nullptr;
    IPluginEditor* editor = nullptr;
    bool sizePending = true;
};

}  // namespace Ostra
