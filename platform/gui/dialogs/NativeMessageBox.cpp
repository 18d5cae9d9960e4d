#include "platform/gui/dialogs/NativeMessageBox.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "platform/gui/vector/NanoVG.h"
#include "platform/gui/window/Utf8Text.h"
#include "platform/gui/window/WindowSystem.h"
#include "platform/os/OsWindow.h"

namespace gui {

namespace {

constexpr uint8_t kVirtualReturn = 0x0D;
constexpr uint8_t kVirtualEscape = 0x1B;

// The desktop's sans face (fonts-dejavu-core); without it the box draws no text.
const char* const kFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  "/usr/share/fonts/dejavu/DejaVuSans.ttf"};

std::vector<unsigned char> readFont()
{
    for (const char* path : kFontFiles) {
        std::FILE* file = std::fopen(path, "rb");
        if (!file)
            continue;
        std::vector<unsigned char> bytes;
        unsigned char buffer[16384];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(file);
        if (!bytes.empty())
            return bytes;
    }
    return {};
}

std::mutex observerMutex;
WindowMessageBox::Observer observer;

void notify(const WindowMessageBox::Shown& shown)
{
    WindowMessageBox::Observer copy;
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        copy = observer;
    }
    if (copy)
        copy(shown);
}

nvg::NVGcolor grey(unsigned char v) { return nvg::nvgRGBA(v, v, v, 255); }

}  // namespace

void WindowMessageBox::setObserver(Observer newObserver)
{
    std::lock_guard<std::mutex> lock(observerMutex);
    observer = std::move(newObserver);
}

WindowMessageBox::WindowMessageBox(WindowSystem& system, MessageBoxMetrics metrics)
    : system_(system), metrics_(metrics)
{
}

WindowMessageBox::~WindowMessageBox()
{
    window_.reset();
    if (canvas_)
        nvg::nvgDeleteCPU(canvas_);
}

float WindowMessageBox::textWidth(const std::string& text)
{
    if (!canvas_ || font_ < 0 || text.empty())
        return 0.0f;
    nvg::nvgBeginFrame(canvas_, 1, 1, 1.0f);
    nvg::nvgFontFaceId(canvas_, font_);
    nvg::nvgFontSize(canvas_, metrics_.fontSize);
    const float width = nvg::nvgTextBounds(canvas_, 0, 0, text.c_str(), nullptr, nullptr);
    nvg::nvgCancelFrame(canvas_);
    return width;
}

int32_t WindowMessageBox::present(const os::MessageBoxRequest& request)
{
    canvas_ = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    if (!canvas_)
        return os::headlessMessageBoxAnswer(request);
    fontBytes_ = readFont();
    if (!fontBytes_.empty())
        font_ = nvg::nvgCreateFontMem(canvas_, "message", fontBytes_.data(), int(fontBytes_.size()), 0);
    caption_ = utf8FromUtf16(request.caption);
    layout_ = layoutMessageBox(caption_, utf8FromUtf16(request.text), request.style,
                               [this](const std::string& text) { return textWidth(text); }, metrics_);

    uintptr_t owner = 0;
    os::WindowInfo info;
    if (request.owner && os::getWindowInfo(request.owner, info))
        owner = info.nativeId;
    window_ = system_.createDialog(owner, layout_.width, layout_.height, caption_);
    if (!window_)
        return os::headlessMessageBoxAnswer(request);
    window_->setEventHandler([this](const GuiEvent& event) { onEvent(event); });
    draw();
    window_->takeFocus();
    notify({window_->handle(), layout_, true});
    NativeWindow* ours = window_.get();
    system_.runModal([this] { return done_; }, [ours](NativeWindow* window) { return window == ours; });
    notify({window_->handle(), layout_, false});
    window_.reset();
    return answer_;
}

void WindowMessageBox::finish(int32_t answer)
{
    answer_ = answer;
    done_ = true;
}

void WindowMessageBox::draw()
{
    if (!canvas_ || !window_)
        return;
    const float width = float(layout_.width), height = float(layout_.height);
    const int m = metrics_.margin;
    nvg::NVGcontext* c = canvas_;
    nvg::nvgBeginFrame(c, width, height, 1.0f);
    nvg::nvgBeginPath(c);
    nvg::nvgRect(c, 0, 0, width, height);
    nvg::nvgFillColor(c, grey(240));
    nvg::nvgFill(c);
    nvg::nvgBeginPath(c);
    nvg::nvgRect(c, 0, 0, width, float(metrics_.captionHeight));
    nvg::nvgFillColor(c, grey(210));
    nvg::nvgFill(c);
    if (font_ >= 0) {
        nvg::nvgFontFaceId(c, font_);
        nvg::nvgFontSize(c, metrics_.fontSize);
        nvg::nvgTextAlign(c, nvg::NVG_ALIGN_LEFT | nvg::NVG_ALIGN_MIDDLE);
        nvg::nvgFillColor(c, grey(0));
        nvg::nvgText(c, float(m), float(metrics_.captionHeight) * 0.5f, caption_.c_str(), nullptr);
        for (size_t i = 0; i < layout_.lines.size(); ++i) {
            const float middle = float(layout_.textTop) + (float(i) + 0.5f) * float(metrics_.lineHeight);
            if (middle > float(layout_.buttons.front().top - m / 2))
                break;
            nvg::nvgText(c, float(m), middle, layout_.lines[i].c_str(), nullptr);
        }
    }
    for (size_t i = 0; i < layout_.buttons.size(); ++i) {
        const MessageBoxButtonBox& b = layout_.buttons[i];
        const float x = float(b.left), y = float(b.top), w = float(b.right - b.left), h = float(b.bottom - b.top);
        const bool down = int(i) == pressed_ && int(i) == hover_;
        nvg::nvgBeginPath(c);
        nvg::nvgRect(c, x, y, w, h);
        nvg::nvgFillColor(c, i == 0 ? nvg::nvgRGBA(0, 120, 215, 255) : grey(120));
        nvg::nvgFill(c);
        nvg::nvgBeginPath(c);
        const float inset = i == 0 ? 2.0f : 1.0f;
        nvg::nvgRect(c, x + inset, y + inset, w - 2 * inset, h - 2 * inset);
        nvg::nvgFillColor(c, grey(down ? 196 : int(i) == hover_ ? 235 : 225));
        nvg::nvgFill(c);
        if (font_ >= 0) {
            nvg::nvgTextAlign(c, nvg::NVG_ALIGN_CENTER | nvg::NVG_ALIGN_MIDDLE);
            nvg::nvgFillColor(c, grey(0));
            nvg::nvgText(c, x + w * 0.5f, y + h * 0.5f, b.text.c_str(), nullptr);
        }
    }
    nvg::nvgEndFrame(c);
    const nvg::NVGcanvas pixels = nvg::nvgCanvas(c);
    if (pixels.pixels)
        window_->putImage(0, 0, pixels.width, pixels.height, pixels.pixels, pixels.stride);
}

void WindowMessageBox::onEvent(const GuiEvent& event)
{
    if (done_)
        return;
    switch (event.kind) {
    case EventKind::kPaint:
        // A window manager maps the window later than we ask; focus once it shows.
        if (!focused_) {
            window_->takeFocus();
            focused_ = true;
        }
        draw();
        break;
    case EventKind::kMouseMove: {
        const int under = messageBoxButtonAt(layout_, event.x, event.y);
        if (under != hover_) {
            hover_ = under;
            draw();
        }
        break;
    }
    case EventKind::kMouseDown:
        if (event.buttons & kButtonLeft) {
            hover_ = pressed_ = messageBoxButtonAt(layout_, event.x, event.y);
            draw();
        }
        break;
    case EventKind::kMouseUp: {
        const int under = messageBoxButtonAt(layout_, event.x, event.y);
        if (pressed_ >= 0 && under == pressed_) {
            finish(layout_.buttons[size_t(under)].answer);
            return;
        }
        pressed_ = -1;
        draw();
        break;
    }
    case EventKind::kKeyDown:
        if (event.virtualKey == kVirtualReturn)
            finish(layout_.buttons.front().answer);
        else if (event.virtualKey == kVirtualEscape)
            finish(layout_.escapeAnswer);
        break;
    case EventKind::kClose:
        finish(layout_.escapeAnswer);
        break;
    default:
        break;
    }
}

// The responder --------------------------------------------------------------------------------

namespace {

// Never destroyed: windows systems forget themselves here during static destruction.
std::mutex& boundMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
WindowSystem* boundSystem = nullptr;

// One request from another thread, answered once: by the box on the GUI thread, or headless
// when the posted work is dropped unrun (its system went away).
struct PendingAnswer {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    int32_t answer = 0;

    void complete(int32_t value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (done)
            return;
        answer = value;
        done = true;
        answered.notify_all();
    }
    int32_t wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        answered.wait(lock, [this] { return done; });
        return answer;
    }
};

struct PostedRequest {
    std::shared_ptr<PendingAnswer> pending;
    os::MessageBoxRequest request;
    ~PostedRequest() { pending->complete(os::headlessMessageBoxAnswer(request)); }
};

int32_t nativeResponder(const os::MessageBoxRequest& request)
{
    std::unique_lock<std::mutex> lock(boundMutex());
    WindowSystem* system = boundSystem;
    if (!system || !system->hasGuiThread())
        return os::headlessMessageBoxAnswer(request);
    if (system->onGuiThread()) {
        lock.unlock();
        return WindowMessageBox(*system).present(request);
    }
    auto pending = std::make_shared<PendingAnswer>();
    auto posted = std::make_shared<PostedRequest>();
    posted->pending = pending;
    posted->request = request;
    // Posted under the lock, so that the system cannot be forgotten and destroyed meanwhile.
    // The work holds the only reference: dropped unrun, it answers headless.
    system->post([posted = std::move(posted), system] {
        posted->pending->complete(WindowMessageBox(*system).present(posted->request));
    });
    lock.unlock();
    return pending->wait();
}

}  // namespace

void installNativeMessageBoxes(WindowSystem& system, bool replace)
{
    {
        std::lock_guard<std::mutex> lock(boundMutex());
        boundSystem = &system;
    }
    if (replace)
        os::installMessageBoxResponder(&nativeResponder);
    else
        os::installMessageBoxResponderIfNone(&nativeResponder);
}

void forgetNativeMessageBoxes(WindowSystem& system)
{
    std::lock_guard<std::mutex> lock(boundMutex());
    if (boundSystem == &system)
        boundSystem = nullptr;
}

}  // namespace gui
