/*
 * Keeps the pointers the host attaches and drives the view hooks when its container changes; the
 * size, draw and timer calls here do nothing but report success.
 */
#include "platform/aax/AAX_CEffectGUI.h"

#include "platform/aax/AAX_CModule.h"

AAX_CEffectGUI::AAX_CEffectGUI() { AAX_CModule::ObjectCreated(); }

AAX_CEffectGUI::~AAX_CEffectGUI() { AAX_CModule::ObjectDestroyed(); }

AAX_Result AAX_CEffectGUI::Initialize(AAX_IController* controller, AAX_CEffectParameters* effectParameters)
{
    if (!controller)
        return kAAX_ErrorNullObject;
    controller_ = controller;
    effectParameters_ = effectParameters;
    return kAAX_Success;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container)
{
    if (container_) {
        // The delete hook runs while container_ still holds the old container, so it can reach it.
        DeleteViewContainer();
        container_ = nullptr;
    }
    if (!container)
        return kAAX_Success;
    container_ = container;
    // The container is stored before the create hooks run, so GetViewContainer already returns it
    // there.
    CreateViewContainer();
    CreateViewContents();
    return kAAX_Success;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point* /*size*/) const { return kAAX_Success; }

AAX_Result AAX_CEffectGUI::Draw(AAX_Rect* /*area*/) { return kAAX_Success; }

AAX_Result AAX_CEffectGUI::TimerWakeup() { return kAAX_Success; }
