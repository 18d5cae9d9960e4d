#pragma once

#include <cstdint>

#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_IController.h"
#include "platform/aax/AAX_IViewContainer.h"
#include "platform/aax/AAX_Types.h"

// The GUI side of one instance: the host attaches the controller and the instance's
// effect-parameters object, then hands over and takes back its view container. GUI calls come
// from the host's GUI thread.
class AAX_CEffectGUI {
public:
    AAX_CEffectGUI();
    virtual ~AAX_CEffectGUI();
    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    // The effect-parameters object may be null when the host has none for this instance.
    virtual AAX_Result Initialize(AAX_IController* controller, AAX_CEffectParameters* effectParameters);
    // A container creates the view and its contents; null deletes the view. A new container
    // replaces the old one, which is deleted first.
    AAX_Result SetViewContainer(AAX_IViewContainer* container);

    virtual AAX_Result GetViewSize(AAX_Point* size) const;
    virtual AAX_Result Draw(AAX_Rect* area);
    // The host's periodic call on the GUI thread.
    virtual AAX_Result TimerWakeup();

    AAX_IViewContainer* GetViewContainer() const { return container_; }
    AAX_CEffectParameters* GetEffectParameters() const { return effectParameters_; }
    AAX_IController* GetController() const { return controller_; }

protected:
    virtual void CreateViewContainer() {}
    virtual void CreateViewContents() {}
    virtual void DeleteViewContainer() {}

private:
    AAX_IController* controller_ = nullptr;
    AAX_CEffectParameters* effectParameters_ = nullptr;
    AAX_IViewContainer* container_ = nullptr;
};
