#pragma once

// A core's editor open in a fake window over the built factory skin, with a factory library in a
// scratch content location (so no installation guide covers the pages), for the tests of the
// centre tabs and the macro area: input is scripted as window events at frame points.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorResponseFixtures.h"
#include "TopBarFixtures.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/vector/NanoVG.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "support/ContentLocation.h"
#include "support/MessageRecorderView.h"
#include "support/PlainWindow.h"
#include "support/PngFile.h"

namespace centerareatest {

using MessageRecorderView = testsupport::MessageRecorderView;

// A view's rectangle in frame coordinates (a container's own rectangle is in its parent's).
inline Merra::CRect rectInFrame(const Merra::CView* view)
{
    const Merra::CRect& size = view->getViewSize();
    Merra::CPoint topLeft(size.left, size.top);
    if (auto* parent = dynamic_cast<const Merra::CViewContainer*>(view->getParentView()))
        parent->localToFrame(topLeft);
    return Merra::CRect(topLeft.x, topLeft.y, topLeft.x + size.getWidth(), topLeft.y + size.getHeight());
}

// The editor's OpenGL context on a CPU canvas, kept for the draws over one frame: its images of
// the skin's bitmaps are made once instead of per draw (they were most of a test that draws
// hundreds). Its fonts point into the case's font descriptions, so it never outlives a case.
class KeptCanvas {
public:
    explicit KeptCanvas(Merra::CFrame* frame) : owner(frame), context(frame, nullptr, nullptr) {}

    Merra::CFrame* frame() const { return owner; }

    // What paint draws, from a transparent canvas and the context's defaults, into the picture.
    void draw(double zoom, const std::function<void(Merra::CDrawContext&)>& paint, testsupport::RgbaImage& image)
    {
        image.width = int(owner->getViewSize().getWidth() * zoom);
        image.height = int(owner->getViewSize().getHeight() * zoom);
        // A frame of another size starts transparent: an empty one clears what the last draw left.
        nvg::nvgBeginFrame(nvg.get(), 0.0f, 0.0f, 1.0f);
        nvg::nvgCancelFrame(nvg.get());
        context.attachNVGContext(nvg.get());
        nvg::nvgBeginFrame(nvg.get(), float(image.width), float(image.height), 1.0f);
        nvg::nvgScale(nvg.get(), float(zoom), float(zoom));
        paint(context);
        nvg::nvgEndFrame(nvg.get());
        const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg.get());
        const size_t rowBytes = size_t(image.width) * 4;
        image.pixels.resize(rowBytes * size_t(image.height));
        for (int y = 0; y < image.height; ++y)
            std::memcpy(image.pixels.data() + size_t(y) * rowBytes, canvas.pixels + size_t(y) * size_t(canvas.stride),
                        rowBytes);
    }

private:
    Merra::CFrame* owner;
    // Declared before the context, which deletes its images in it.
    std::unique_ptr<nvg::NVGcontext, void (*)(nvg::NVGcontext*)> nvg{nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS),
                                                                     &nvg::nvgDeleteCPU};
    Merra::CDrawContext_GL context;
};

// The running case's kept canvas; a fixture that keeps none draws each time on a canvas of its own.
inline std::unique_ptr<KeptCanvas>*& caseCanvas()
{
    static std::unique_ptr<KeptCanvas>* slot = nullptr;
    return slot;
}

// What paint draws through the editor's OpenGL context on a CPU canvas of the frame's size at
// the zoom, into a picture whose pixels are reused: a fresh one of the window's size per drawing
// cost a sixth of a test that draws hundreds. On the case's kept canvas when there is one.
inline void drawOnCanvas(Merra::CFrame* frame, double zoom, const std::function<void(Merra::CDrawContext&)>& paint,
                         testsupport::RgbaImage& image)
{
    std::unique_ptr<KeptCanvas>* kept = caseCanvas();
    if (!kept) {
        KeptCanvas(frame).draw(zoom, paint, image);
        return;
    }
    // A reopened window has a frame of its own.
    if (!*kept || (*kept)->frame() != frame) {
        kept->reset();
        *kept = std::make_unique<KeptCanvas>(frame);
    }
    (*kept)->draw(zoom, paint, image);
}

inline testsupport::RgbaImage drawOnCanvas(Merra::CFrame* frame, double zoom,
                                           const std::function<void(Merra::CDrawContext&)>& paint)
{
    testsupport::RgbaImage image;
    drawOnCanvas(frame, zoom, paint, image);
    return image;
}

// The frame as the editor's OpenGL context draws it, at the zoom, on a CPU canvas.
inline testsupport::RgbaImage drawFrameOnCanvas(Merra::CFrame* frame, double zoom)
{
    return drawOnCanvas(frame, zoom, [frame](Merra::CDrawContext& context) {
        frame->setDirty(true);
        frame->draw(&context);
    });
}

// What paint draws through the software context into pixels of the frame's size, cleared
// first; the picture's pixels are reused.
inline void drawOnSoftware(Merra::CFrame* frame, const std::function<void(Merra::CDrawContext&)>& paint,
                           testsupport::RgbaImage& image)
{
    image.width = int(frame->getViewSize().getWidth());
    image.height = int(frame->getViewSize().getHeight());
    image.pixels.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    Merra::CAggRenderer renderer;
    renderer.attach(image.pixels.data(), uint32_t(image.width), uint32_t(image.height), image.width * 4);
    Merra::CDrawContext_AGG context(nullptr, nullptr, nullptr);
    context.setRenderer(&renderer);
    context.setClipRect(Merra::CRect(0, 0, image.width, image.height));
    paint(context);
}

inline testsupport::RgbaImage drawOnSoftware(Merra::CFrame* frame, const std::function<void(Merra::CDrawContext&)>& paint)
{
    testsupport::RgbaImage image;
    drawOnSoftware(frame, paint, image);
    return image;
}

// The frame as the software context draws it, into pixels of the frame's size.
inline testsupport::RgbaImage drawFrameOnSoftware(Merra::CFrame* frame)
{
    return drawOnSoftware(frame, [frame](Merra::CDrawContext& context) {
        frame->setDirty(true);
        frame->draw(&context);
    });
}

// With QUORVEL_TEST_PNG_DIR set, the frame at the zoom goes to "<dir>/<name>.png", to be looked at.
inline void writeFramePngIfAsked(Merra::CFrame* frame, const char* name, double zoom)
{
    if (const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR"))
        testsupport::writePng(std::string(folder) + "/" + name + ".png", drawFrameOnCanvas(frame, zoom));
}

class CenterAreaTest : public testing::Test {
protected:
    void SetUp() override
    {
        location.installFactoryLibrary();
        topbartest::loadBuiltFactorySkin(skin);
        std::unique_ptr<gui::FakeWindowSystem> system = makeWindowSystem();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        caseCanvas() = &canvas;
    }
    void TearDown() override
    {
        caseCanvas() = nullptr;
        canvas.reset();
        world.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }

    // The window system the editor opens on.
    virtual std::unique_ptr<gui::FakeWindowSystem> makeWindowSystem() { return std::make_unique<gui::FakeWindowSystem>(); }

    CQuorvel& core() { return world->core(); }
    CQuorvelEditor* editor() { return world->editor(); }
    Merra::CFrame* frame() { return world->frame(); }
    // The window opens again and the tabs are built anew.
    void reopen() { world->reopen(); }
    void click(const Merra::CPoint& at, uint32_t button = 1)
    {
        using gui::RawInput;
        const uint32_t mask = button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask;
        world->send(RawInput::kButtonPress, int(at.x), int(at.y), 0, button);
        world->send(RawInput::kButtonRelease, int(at.x), int(at.y), mask, button);
        fake->pump();
    }

    testsupport::ContentLocation location;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    // The canvas the case's draws share; gone before the editor and its skin.
    std::unique_ptr<KeptCanvas> canvas;
};

}  // namespace centerareatest
