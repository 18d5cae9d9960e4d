/*
 * Shows a plug-in's editor in a window of the host's own and saves the picture as a PNG file, by
 * one entry point for VST2 and one for VST3. Both open the window, attach the editor, make the
 * clicks while a callback keeps the editor running, note the child windows, close the editor and
 * only then judge the result. They share the capture loop, the PNG writer and the check for
 * windows left behind, and differ in how the editor is driven and closed. Failures come back as
 * false with the message in error.
 */
#include "tools/quorvel-host/EditorScreenshot.h"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/window/HostTopLevel.h"
#include "tools/quorvel-host/Vst3Host.h"
#include "tools/quorvel-host/Vst3RunLoop.h"
#include "tools/quorvel-host/VstHost.h"

namespace quorvelhost {

namespace {

// The editor paints on its idle calls; these bound the wait for a still picture.
constexpr int kIdleIntervalMs = 5;
// Counted anew in each call of captureStillPicture, so a run with two clicks waits at least three
// times, 600 ms in all.
constexpr int kSettleMs = 200;
// The message for a picture that does not settle spells this out as 5 s, so the two change
// together.
constexpr int kLongestWaitMs = 5000;
// The parent type a Linux VST3 host offers.
constexpr char kX11EmbedType[] = "X11EmbedWindowID";

// Borrows what it points to: the file stays open and the pixels stay alive until writeRows
// returns. rgba holds width * height * 4 bytes without padding between rows.
struct PngJob {
    FILE* file;
    int width, height;
    const uint8_t* rgba;
};

// Only plain pointers live across libpng's error return.
bool writeRows(png_structp png, png_infop info, const PngJob* job)
{
    // libpng reports an error by jumping back to this point, where setjmp then returns nonzero.
    // The jump runs no destructors, so nothing that needs one may be created below.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, job->file);
    png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows lie back to back at 4 bytes a pixel: with a width of 100, row 2 starts at byte 800.
    for (int y = 0; y < job->height; ++y)
        png_write_row(png, job->rgba + size_t(y) * size_t(job->width) * 4);
    png_write_end(png, info);
    return true;
}

// An existing file is truncated as soon as it is opened, and the file is not removed when a later
// step fails.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write the screenshot '" + path + "'";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const PngJob job{file, width, height, rgba.data()};
    const bool written = png && info && writeRows(png, info, &job);
    // Runs after success and failure alike, with null for whatever could not be created. libpng
    // leaves the file open, so closing it is done here.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may be written only now, so a full disk can first show in this result.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write the screenshot '" + path + "'";
        return false;
    }
    return true;
}

// Pumps the editor until its picture holds still; false with the error when it does not or
// the window cannot be read.
bool captureStillPicture(gui::HostTopLevel& window, const std::function<void()>& pumpOnce, int& width, int& height,
                         std::vector<uint8_t>& shot, std::string& error)
{
    std::vector<uint8_t> previous;
    const auto start = std::chrono::steady_clock::now();
    bool exposed = false;
    for (;;) {
        pumpOnce();
        window.sync();
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (elapsed < kSettleMs)
            continue;
        // The picture is the one a whole repaint gives, as after the host's window was uncovered,
        // not what the partial repaints of the opening left.
        if (!exposed) {
            // The continue that follows gives the editor another pump to answer the expose before
            // the first capture.
            window.exposeChildren();
            exposed = true;
            continue;
        }
        // Keeps the last capture for the comparison. In the first call shot starts empty, so two
        // captures are needed at least; after a click it still holds the earlier picture, and a
        // click that changes nothing matches at once.
        previous.swap(shot);
        if (!window.capture(width, height, shot)) {
            error = "the editor's window cannot be read";
            return false;
        }
        if (shot == previous)
            return true;
        // Tested after the comparison, so a picture that settles late still counts; an editor that
        // keeps animating ends here.
        if (elapsed > kLongestWaitMs) {
            error = "the editor's picture did not settle within 5 s";
            return false;
        }
    }
}

// Once the editor has closed, failed or not: its display connection goes, its GL driver must
// not, or the exit calls into an unloaded driver.
void settleAfterClose(gui::HostTopLevel& window)
{
    window.sync();
    gui::keepLoadedGlDrivers();
}

// After the editor closed: the picture, the sizes of the windows it had made, and that none is
// left.
bool finishScreenshot(gui::HostTopLevel& window, const std::vector<gui::HostTopLevel::ChildSize>& shown,
                      const std::string& path, int width, int height, const std::vector<uint8_t>& shot,
                      std::ostream& out, std::string& error)
{
    // Needs the editor closed already: a child window still present fails the run before a PNG is
    // written.
    const size_t left = window.children().size();
    if (left != 0) {
        error = "closing the editor left " + std::to_string(left) + " window(s) in the host's window";
        return false;
    }
    if (!writePng(path, width, height, shot, error))
        return false;
    for (const gui::HostTopLevel::ChildSize& child : shown)
        out << "The editor's window: " << child.width << " x " << child.height << "\n";
    out << "Wrote the editor's picture to " << path << " (" << width << " x " << height << ")\n";
    return true;
}

// The still picture after each click in turn.
bool clickThenCapture(gui::HostTopLevel& window, const std::function<void()>& pumpOnce,
                      const std::vector<EditorClick>& clicks, int& width, int& height, std::vector<uint8_t>& shot,
                      std::string& error)
{
    if (!captureStillPicture(window, pumpOnce, width, height, shot, error))
        return false;
    // Each click meets a settled picture, and shot ends up with the one after the last click.
    for (const EditorClick& click : clicks) {
        if (!window.click(click.x, click.y)) {
            error = "no editor window at the click (" + std::to_string(click.x) + ", " + std::to_string(click.y) + ")";
            return false;
        }
        if (!captureStillPicture(window, pumpOnce, width, height, shot, error))
            return false;
    }
    return true;
}

}  // namespace

// Once effEditOpen has succeeded there is no return before effEditClose: the outcome of the clicks
// is held in still and looked at afterwards.
bool takeEditorScreenshot(VstHost& host, const std::string& path, const std::vector<EditorClick>& clicks,
                          std::ostream& out, std::string& error)
{
    AEffect* effect = host.getEffect();
    if (!(effect->flags & effFlagsHasEditor)) {
        error = "the plug-in has no editor";
        return false;
    }
    // The plug-in answers by pointing this at a rectangle of its own; null afterwards means that
    // it gave none.
    ERect* rect = nullptr;
    host.dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect) {
        error = "the plug-in reports no editor size";
        return false;
    }
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    std::unique_ptr<gui::HostTopLevel> window = gui::HostTopLevel::open(width, height, "Quorvel Test Host", error);
    if (!window)
        return false;
    if (host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window->id())) == 0) {
        error = "the editor did not open";
        return false;
    }
    int shotWidth = 0, shotHeight = 0;
    std::vector<uint8_t> shot;
    const auto idle = [&host] {
        host.dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleIntervalMs));
    };
    const bool still = clickThenCapture(*window, idle, clicks, shotWidth, shotHeight, shot, error);
    // Noted while the editor is open, since its windows should be gone by the time
    // finishScreenshot prints the sizes.
    const std::vector<gui::HostTopLevel::ChildSize> shown = window->children();
    host.dispatch(effEditClose);
    settleAfterClose(*window);
    // When still is false, finishScreenshot is skipped and the message from the clicks stays in
    // error.
    if (!still || !finishScreenshot(*window, shown, path, shotWidth, shotHeight, shot, out, error))
        return false;
    out << "Closing the editor left no window\n";
    return true;
}

bool takeVst3EditorScreenshot(Vst3Host& host, const std::string& path, const std::vector<EditorClick>& clicks,
                              std::ostream& out, std::string& error)
{
    vst3::IPlugView* view = host.createEditorView();
    if (!view) {
        error = "the plug-in has no editor";
        return false;
    }
    // Early exits give up the view here. The frame is cleared first because the run loop it may
    // point to is a local of this function.
    const auto fail = [&](const std::string& message) {
        view->setFrame(nullptr);
        view->release();
        error = message;
        return false;
    };
    if (view->isPlatformTypeSupported(kX11EmbedType) != vst3::kResultTrue)
        return fail("the editor does not embed in an X11 window");
    vst3::ViewRect rect{};
    if (view->getSize(&rect) != vst3::kResultOk || rect.right <= rect.left || rect.bottom <= rect.top)
        return fail("the plug-in reports no editor size");
    std::unique_ptr<gui::HostTopLevel> window =
        gui::HostTopLevel::open(rect.right - rect.left, rect.bottom - rect.top, "Quorvel Test Host", error);
    // open has already put its reason in error; fail then assigns the string to itself, which
    // changes nothing.
    if (!window)
        return fail(error);
    // Has to outlive the view's use of it, so the paths below call setFrame(nullptr) before they
    // return.
    Vst3RunLoop loop;
    view->setFrame(&loop);
    if (view->attached(reinterpret_cast<void*>(window->id()), kX11EmbedType) != vst3::kResultOk)
        return fail("the editor did not open");
    int shotWidth = 0, shotHeight = 0;
    std::vector<uint8_t> shot;
    // Here the run loop takes the place of idle calls and sleeping: it runs for 5 ms per pump.
    const bool still = clickThenCapture(
        *window, [&loop] { loop.runFor(kIdleIntervalMs); }, clicks, shotWidth, shotHeight, shot, error);
    const std::vector<gui::HostTopLevel::ChildSize> shown = window->children();
    const int64_t timerCalls = loop.timerDispatches(), descriptorCalls = loop.descriptorDispatches();
    view->removed();
    // Read between removed and setFrame(nullptr), so the counts show what the editor itself
    // unregistered.
    const size_t handlers = loop.eventHandlerCount(), timers = loop.timerCount();
    view->setFrame(nullptr);
    view->release();
    settleAfterClose(*window);
    if (!still || !finishScreenshot(*window, shown, path, shotWidth, shotHeight, shot, out, error))
        return false;
    // The references are read only now, after the release, because the view may hold the run loop
    // until then.
    if (handlers != 0 || timers != 0 || loop.references() != 0) {
        error = "closing the editor left " + std::to_string(handlers) + " descriptor handler(s), " +
                std::to_string(timers) + " timer(s) and " + std::to_string(loop.references()) +
                " reference(s) with the run loop";
        return false;
    }
    out << "The run loop called the editor's timer " << timerCalls << " and its descriptor handler "
        << descriptorCalls << " time(s)\n";
    out << "Closing the editor left no window, descriptor handler or timer\n";
    return true;
}

}  // namespace quorvelhost
