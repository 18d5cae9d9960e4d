#include "framework/aax/Ostra_AAX_Editor_Wrapper.h"

#include <new>

#include "framework/aax/Ostra_AAX_Wrapper.h"

namespace Ostra {

AAX_CEffectGUI* Ostra_AAX_Editor_Wrapper::create() { return new (std::nothrow) Ostra_AAX_Editor_Wrapper(); }

Ostra_AAX_Editor_Wrapper::~Ostra_AAX_Editor_Wrapper() { closeEditor(); }

AAX_Result Ostra_AAX_Editor_Wrapper::Initialize(AAX_IController* controller, AAX_CEffectParameters* effectParameters)
{
    const AAX_Result result = AAX_CEffectGUI::Initialize(controller, effectParameters);
    if (auto* wrapper = dynamic_cast<Ostra_AAX_Wrapper*>(GetEffectParameters()))
        core = wrapper->getCore();
    return result;
}

void Ostra_AAX_Editor_Wrapper::CreateViewContainer()
{
    sizePending = true;
    AAX_IViewContainer* container = GetViewContainer();
    if (container && container->GetType() == kAAX_ViewContainer_Window)
        openEditor(container->GetPtr());
}

void Ostra_AAX_Editor_Wrapper::openEditor(void* nativeWindow)
{
    if (!core)
        return;
    editor = core->getEditor();
    if (!editor)
        return;
    editor->setOpenMode(0);
    editor->open(nativeWindow);
}

void Ostra_AAX_Editor_Wrapper::closeEditor()
{
    if (editor)
        editor->close();
    editor = nullptr;
}

void Ostra_AAX_Editor_Wrapper::DeleteViewContainer()
{
    closeEditor();
    sizePending = true;
}

AAX_Result Ostra_AAX_Editor_Wrapper::GetViewSize(AAX_Point* size) const
{
    if (editor && size) {
        int32_t width = 0;
        int32_t height = 0;
        editor->getSize(width, height);
        size->vert = static_cast<float>(height);
        size->horz = static_cast<float>(width);
    }
    return kAAX_Success;
}

AAX_Result Ostra_AAX_Editor_Wrapper::Draw(AAX_Rect* /*area*/) { return kAAX_Success; }

AAX_Result Ostra_AAX_Editor_Wrapper::TimerWakeup()
{
    if (!sizePending)
        return kAAX_Success;
    sizePending = false;
    AAX_Point size;
    GetViewSize(&size);
    if (AAX_IViewContainer* container = GetViewContainer())
        container->SetViewSize(size);
    return kAAX_Success;
}

}  // namespace Ostra
