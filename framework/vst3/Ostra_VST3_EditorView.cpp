#include "framework/vst3/Ostra_VST3_EditorView.h"

#include <cstring>

#include "framework/IdleList.h"
#include "framework/vst3/Ostra_VST3.h"
#include "platform/gui/window/WindowSystem.h"
#include "platform/os/OsWindow.h"

namespace {

// The VST3 codes of the ASCII keys lie this far above the keys themselves.
constexpr int32_t kAsciiKeyCodeOffset = 80;
constexpr int32_t kFirstAsciiKeyCode = 128;

vst3::tresult answer(int32_t used) { return used ? vst3::kResultTrue : vst3::kResultFalse; }

}  // namespace

Ostra_VST3_EditorView::Ostra_VST3_EditorView(Ostra_VST3* controller_, const vst3::ViewRect& initial)
    : CPluginView(&initial), controller(controller_)
{
    controller->addRef();
    controller->addOpenView(this);
}

vst3::tresult EditorRunLoopTimer::queryInterface(const vst3::TUID iid, void** object)
{
    if (!object)
        return vst3::kNoInterface;
    *object = nullptr;
    if (vst3::FUnknown::iid.matches(iid))
        return vst3::answerInterface<vst3::ITimerHandler>(this, vst3::ITimerHandler::iid.toTUID(), object);
    return vst3::answerInterface<vst3::ITimerHandler>(this, iid, object);
}

void EditorRunLoopTimer::onTimer() { gui::activeWindowSystem().pump(); }

Ostra_VST3_EditorView::~Ostra_VST3_EditorView()
{
    stopRunLoopTimer();
    controller->removeOpenView(this);
    controller->release();
}

vst3::tresult Ostra_VST3_EditorView::isPlatformTypeSupported(vst3::FIDString type)
{
    const bool known =
        type && (std::strcmp(type, os::kWindowPlatformType) == 0 || std::strcmp(type, kX11EmbedWindowType) == 0);
    return known ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult Ostra_VST3_EditorView::attached(void* parent, vst3::FIDString type)
{
    if (!parent || isPlatformTypeSupported(type) != vst3::kResultTrue)
        return vst3::kResultFalse;
    if (Ostra::IPluginEditor* editor = controller->getEditor()) {
        editor->open(parent);
        editor->setOpenMode(0);
    }
    // Without a run loop the host calls nothing periodically; the idle list's own timer then
    // runs whenever something pumps the window system.
    stopRunLoopTimer();
    if (vst3::IRunLoop* loop = vst3::queryInterfaceOf<vst3::IRunLoop>(plugFrame)) {
        const auto interval = vst3::TimerInterval(Ostra::IdleList::instance().getInterval());
        if (loop->registerTimer(&runLoopTimer, interval) == vst3::kResultOk)
            runLoop = loop;
        else
            loop->release();
    }
    return CPluginView::attached(parent, type);
}

void Ostra_VST3_EditorView::stopRunLoopTimer()
{
    if (!runLoop)
        return;
    runLoop->unregisterTimer(&runLoopTimer);
    runLoop->release();
    runLoop = nullptr;
}

vst3::tresult Ostra_VST3_EditorView::removed()
{
    stopRunLoopTimer();
    if (Ostra::IPluginEditor* editor = controller->getEditor())
        editor->close();
    return CPluginView::removed();
}

vst3::tresult Ostra_VST3_EditorView::onWheel(float distance)
{
    Ostra::IPluginEditor* editor = controller->getEditor();
    return answer(editor ? editor->onWheel(distance) : 0);
}

vst3::tresult Ostra_VST3_EditorView::onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers)
{
    Ostra::IPluginEditor* editor = controller->getEditor();
    Merra::CKeyCode record = makeKeyCode(key, keyCode, modifiers);
    return answer(editor ? editor->onKeyDown(&record) : 0);
}

vst3::tresult Ostra_VST3_EditorView::onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers)
{
    Ostra::IPluginEditor* editor = controller->getEditor();
    Merra::CKeyCode record = makeKeyCode(key, keyCode, modifiers);
    return answer(editor ? editor->onKeyUp(&record) : 0);
}

Merra::CKeyCode Ostra_VST3_EditorView::makeKeyCode(char16_t key, int16_t keyCode, int16_t modifiers)
{
    const int32_t code = static_cast<uint16_t>(keyCode);
    int32_t character = key;
    if (character == 0 && code >= kFirstAsciiKeyCode)
        character = code - kAsciiKeyCodeOffset;
    Merra::CKeyCode record;
    // Only a key whose UTF-8 form is one byte is a character of the 8-bit record.
    record.character = character > 0 && character < 0x80 ? character : 0;
    record.virtualKey = static_cast<uint8_t>(code & 0xFF);
    if (modifiers & vst3::kShiftKey)
        record.modifiers |= Merra::CKeyCode::kModShift;
    if (modifiers & vst3::kAlternateKey)
        record.modifiers |= Merra::CKeyCode::kModAlt;
    if (modifiers & vst3::kCommandKey)
        record.modifiers |= Merra::CKeyCode::kModControl;
    if (modifiers & vst3::kControlKey)
        record.modifiers |= Merra::CKeyCode::kModVst3Control;
    return record;
}
