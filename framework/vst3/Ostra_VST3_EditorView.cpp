/*
 * Connects the host's view calls to the core's editor: opening, closing, sizes, wheel and keys.
 * While attached, the view may register a timer and the event descriptors with the host's run
 * loop; both handlers run the idle work and then deliver the controller's pending notices. The run
 * loop is held from startRunLoop to stopRunLoop, which attaching again, removal and destruction
 * all go through. The last known window size is kept so that onSize can tell a real resize from
 * the echo of the plug-in's own request.
 */
#include "framework/vst3/Ostra_VST3_EditorView.h"

#include <cstring>

#include "framework/HostEventLoop.h"
#include "framework/IdleList.h"
#include "framework/vst3/Ostra_VST3.h"
#include "platform/os/OsWindow.h"

namespace {

// The VST3 codes of the ASCII keys lie this far above the keys themselves.
constexpr int32_t kAsciiKeyCodeOffset = 80;
// Codes from here on stand for characters: 128 less 80 is 48, the digit 0, and 145 gives 65, the
// letter A.
constexpr int32_t kFirstAsciiKeyCode = 128;

vst3::tresult answer(int32_t used) { return used ? vst3::kResultTrue : vst3::kResultFalse; }

}  // namespace

// The reference keeps the controller alive as long as the view, which the handlers' plain owner
// pointers rely on. Being listed in openViews is what lets resizeWindow reach this view.
Ostra_VST3_EditorView::Ostra_VST3_EditorView(Ostra_VST3* controller_, const vst3::ViewRect& initial)
    : CPluginView(&initial), controller(controller_)
{
    runLoopTimer.owner = controller;
    runLoopEvents.owner = controller;
    controller->addRef();
    controller->addOpenView(this);
}

vst3::tresult EditorRunLoopTimer::queryInterface(const vst3::TUID iid, void** object)
{
    if (!object)
        return vst3::kNoInterface;
    *object = nullptr;
    // A request for the base interface is answered with this object's ITimerHandler side.
    if (vst3::FUnknown::iid.matches(iid))
        return vst3::answerInterface<vst3::ITimerHandler>(this, vst3::ITimerHandler::iid.toTUID(), object);
    return vst3::answerInterface<vst3::ITimerHandler>(this, iid, object);
}

void EditorRunLoopTimer::onTimer()
{
    // Idle work comes first, so notices it raises can go out in the same tick.
    Ostra::HostEventLoop::idleFromHost();
    if (owner)
        owner->deliverNotices();
}

vst3::tresult EditorRunLoopEvents::queryInterface(const vst3::TUID iid, void** object)
{
    if (!object)
        return vst3::kNoInterface;
    *object = nullptr;
    if (vst3::FUnknown::iid.matches(iid))
        return vst3::answerInterface<vst3::IEventHandler>(this, vst3::IEventHandler::iid.toTUID(), object);
    return vst3::answerInterface<vst3::IEventHandler>(this, iid, object);
}

void EditorRunLoopEvents::onFDIsSet(vst3::FileDescriptor /*fd*/)
{
    // Which descriptor is ready does not matter, as one idle pass serves them all.
    Ostra::HostEventLoop::idleFromHost();
    if (owner)
        owner->deliverNotices();
}

Ostra_VST3_EditorView::~Ostra_VST3_EditorView()
{
    // The order matters: the host's loop must let go of the handlers before they are destroyed
    // with the view, and the controller is released last because it is still needed to take the
    // view off its list.
    stopRunLoop();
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
    // Drops the registrations of an earlier attach, so a second one does not leave two timers
    // running.
    stopRunLoop();
    // Without a run loop only our own window type opens: its caller pumps the window system.
    vst3::IRunLoop* loop = vst3::queryInterfaceOf<vst3::IRunLoop>(plugFrame);
    const bool embedded = std::strcmp(type, kX11EmbedWindowType) == 0;
    if (embedded && !loop)
        return vst3::kResultFalse;
    Ostra::IPluginEditor* editor = controller->getEditor();
    if (editor) {
        editor->open(parent);
        editor->setOpenMode(0);
        editor->getSize(windowWidth, windowHeight);
    }
    // The loop is started for either window type, but a failure undoes the opening only for an
    // embedded window, which has no other source of idle calls.
    if (loop && !startRunLoop(loop) && embedded) {
        if (editor)
            editor->close();
        windowWidth = windowHeight = 0;
        return vst3::kResultFalse;
    }
    return CPluginView::attached(parent, type);
}

// Takes over the caller's reference to the loop: kept in runLoop on success, released here when
// the timer is refused.
bool Ostra_VST3_EditorView::startRunLoop(vst3::IRunLoop* loop)
{
    const auto interval = vst3::TimerInterval(Ostra::IdleList::instance().getInterval());
    if (loop->registerTimer(&runLoopTimer, interval) != vst3::kResultOk) {
        loop->release();
        return false;
    }
    runLoop = loop;
    // The timer alone would do: a descriptor the host refuses (another view of the process
    // watches it already) only makes input wait for the next tick.
    for (const int fd : Ostra::HostEventLoop::eventDescriptors())
        if (loop->registerEventHandler(&runLoopEvents, fd) == vst3::kResultOk)
            runLoopEvents.watched.push_back(fd);
    return true;
}

// Does nothing without a loop, so it may be called repeatedly. The event handler is unregistered
// only if the host accepted it for at least one descriptor, and a single call covers them all.
void Ostra_VST3_EditorView::stopRunLoop()
{
    if (!runLoop)
        return;
    if (!runLoopEvents.watched.empty())
        runLoop->unregisterEventHandler(&runLoopEvents);
    runLoopEvents.watched.clear();
    runLoop->unregisterTimer(&runLoopTimer);
    runLoop->release();
    runLoop = nullptr;
}

vst3::tresult Ostra_VST3_EditorView::removed()
{
    // Stopped before the editor closes, so the run loop's ticks end first.
    stopRunLoop();
    if (Ostra::IPluginEditor* editor = controller->getEditor())
        editor->close();
    windowWidth = windowHeight = 0;
    return CPluginView::removed();
}

// resizeWindow calls this before it asks the host to resize. When the host answers with onSize for
// the same size, say 800 by 600, the sizes match and the editor is not resized again.
void Ostra_VST3_EditorView::noteRequestedSize(int32_t width, int32_t height)
{
    if (systemWindow) {
        windowWidth = width;
        windowHeight = height;
    }
}

vst3::tresult Ostra_VST3_EditorView::onSize(vst3::ViewRect* newSize)
{
    const vst3::tresult stored = CPluginView::onSize(newSize);
    if (stored != vst3::kResultOk)
        return stored;
    const int32_t width = newSize->right - newSize->left, height = newSize->bottom - newSize->top;
    Ostra::IPluginEditor* editor = controller->getEditor();
    // The answer to our own request, or a host that resizes before attaching: nothing to do.
    if (!editor || !systemWindow || !editor->isOpen() || width <= 0 || height <= 0 ||
        (width == windowWidth && height == windowHeight))
        return vst3::kResultOk;
    // Stored before setSize, so an onSize with the same size that arrives during that call is
    // taken as already done.
    windowWidth = width;
    windowHeight = height;
    editor->setSize(width, height);
    return vst3::kResultOk;
}

// The host cannot choose the size: the corner stays and the editor's size replaces the rest. With
// an 800 by 600 editor, a wish of (10, 20, 500, 400) becomes (10, 20, 810, 620). Without an editor
// the view's present size is used.
vst3::tresult Ostra_VST3_EditorView::checkSizeConstraint(vst3::ViewRect* wanted)
{
    if (!wanted)
        return vst3::kInvalidArgument;
    int32_t width = 0, height = 0;
    if (Ostra::IPluginEditor* editor = controller->getEditor())
        editor->getSize(width, height);
    else
        width = rect.right - rect.left, height = rect.bottom - rect.top;
    wanted->right = wanted->left + width;
    wanted->bottom = wanted->top + height;
    return vst3::kResultTrue;
}

vst3::tresult Ostra_VST3_EditorView::onWheel(float distance)
{
    Ostra::IPluginEditor* editor = controller->getEditor();
    // Without an editor the answer is kResultFalse, meaning the input was not used.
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
    // Going through uint16_t keeps a negative key code from being sign-extended: -1 becomes 65535.
    const int32_t code = static_cast<uint16_t>(keyCode);
    int32_t character = key;
    // The code is consulted only when the host sent no character of its own.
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
    // In VST3 the command flag means the Ctrl key on Windows and Linux, so it becomes kModControl;
    // the separate control flag gets its own bit.
    if (modifiers & vst3::kCommandKey)
        record.modifiers |= Merra::CKeyCode::kModControl;
    if (modifiers & vst3::kControlKey)
        record.modifiers |= Merra::CKeyCode::kModVst3Control;
    return record;
}
