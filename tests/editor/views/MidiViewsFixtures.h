#pragma once

// A core and its editor open in a fake window over the built factory skin, with the factory
// library installed (no guide in front), the GUI tick standing still, and the two MIDI views of
// the status area: the learn display and the monitor. MIDI reaches the core as the host's
// events do, window input is scripted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

#include "editor/EditorResponseFixtures.h"
#include "editor/views/KeyZoneFixtures.h"
#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/vector/NanoVG.h"
#include "support/PngFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/views/CMidiControlerDisplay.h"
#include "source/editor/views/CMidiMonitor.h"
#include "source/engine/CQuorvel.h"
#include "support/ContentLocation.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/InEditorWindowFixtures.h"
#include "support/editor/RecordingEditorLayer.h"

namespace midiviewstest {

// A software canvas of the frame's size whose context knows the frame, so that a clip reset
// covers the whole editor as it does in the editor's window.
class FrameCanvas : public displaytest::Canvas {
public:
    explicit FrameCanvas(Merra::CFrame& frame) : ctx_(&frame, nullptr, nullptr)
    {
        width = int(frame.getViewSize().getWidth());
        height = int(frame.getViewSize().getHeight());
        pixels_.assign(size_t(width) * size_t(height) * 4, 0);
        renderer_.attach(pixels_.data(), uint32_t(width), uint32_t(height), width * 4);
        ctx_.setRenderer(&renderer_);
        ctx_.resetClipRect();
    }
    Merra::CDrawContext* context() override { return &ctx_; }
    Merra::CColor at(int x, int y) const override
    {
        const uint8_t* p = renderer_.pixel(x, y);
        return Merra::CColor(p[0], p[1], p[2], p[3]);
    }

private:
    std::vector<uint8_t> pixels_;
    Merra::CAggRenderer renderer_;
    Merra::CDrawContext_AGG ctx_;
};

// The whole frame painted (marked dirty first).
inline std::unique_ptr<displaytest::Canvas> paintWholeFrame(Merra::CFrame& frame)
{
    auto canvas = std::make_unique<FrameCanvas>(frame);
    frame.setDirty(true);
    frame.draw(canvas->context());
    return canvas;
}

// For looking at: the frame as the editor's window draws it at the zoom (the vector context on
// CPU pixels), the crop (in GUI units) written as "<name>_<percent>.png" into the folder
// $QV_VIEW_PNG_DIR names; nothing without it.
inline void writeZoomedPngIfAsked(Merra::CFrame& frame, double zoom, const Merra::CRect& crop, const std::string& name)
{
    const char* folder = std::getenv("QV_VIEW_PNG_DIR");
    if (!folder)
        return;
    const Merra::CRect& size = frame.getViewSize();
    const int width = int(size.getWidth() * zoom), height = int(size.getHeight() * zoom);
    nvg::NVGcontext* nvg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    {
        Merra::CDrawContext_GL context(&frame, nullptr, nullptr);
        nvg::nvgBeginFrame(nvg, float(width), float(height), 1.0f);
        nvg::nvgScale(nvg, float(zoom), float(zoom));
        context.attachNVGContext(nvg);
        context.setSurfaceSize(int(size.getWidth()), int(size.getHeight()));
        context.resetClipRect();
        frame.setDirty(true);
        frame.draw(&context);
        nvg::nvgEndFrame(nvg);
    }
    const nvg::NVGcanvas canvas = nvg::nvgCanvas(nvg);
    testsupport::RgbaImage image;
    const int left = std::max(0, int(crop.left * zoom)), top = std::max(0, int(crop.top * zoom));
    image.width = std::min(width, int(crop.right * zoom)) - left;
    image.height = std::min(height, int(crop.bottom * zoom)) - top;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = canvas.pixels + size_t(top + y) * size_t(canvas.stride) + size_t(left) * 4;
        image.pixels.insert(image.pixels.end(), row, row + size_t(image.width) * 4);
    }
    nvg::nvgDeleteCPU(nvg);
    testsupport::writePng(std::string(folder) + "/" + name + "_" + std::to_string(int(zoom * 100)) + ".png", image);
}

// Three bytes as the host sends them, decoded.
inline Ostra::MidiRecord midiBytes(uint8_t status, uint8_t data1, uint8_t data2)
{
    Ostra::MidiRecord record;
    record.bytes[0] = status;
    record.bytes[1] = data1;
    record.bytes[2] = data2;
    Ostra::MidiRecord* position = &record;
    Ostra::decodeMidiEvent(&position);
    return record;
}

class MidiViewsInEditor : public testing::Test {
protected:
    void SetUp() override
    {
        location.installFactoryLibrary();
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        ASSERT_EQ(frame()->getModalView(), nullptr);
    }
    void TearDown() override
    {
        world.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }

    CQuorvel& core() { return world->core(); }
    CQuorvelEditor* editor() { return world->editor(); }
    Merra::CFrame* frame() { return world->frame(); }
    void send(const Ostra::MidiRecord& record) { core().injectMidiEvent(record); }
    // What the editor's idle pass does for the views: the idle message to the whole tree.
    void idlePass() { frame()->notify(nullptr, Notify::kOnEditorIdle); }
    // One audio block of the host: queued key events reach the chord detection.
    void renderBlock(int32_t frames = 64)
    {
        std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(size_t(frames)));
        std::vector<float*> outputs;
        for (std::vector<float>& buffer : buffers)
            outputs.push_back(buffer.data());
        Ostra::CProcessContext context(nullptr, 0, outputs.data(), int32_t(outputs.size()), nullptr, frames);
        core().process(&context);
    }
    int32_t heard(const char* message) { return testsupport::editorCalls(*editor()).count(message); }

    // The open message box, or null.
    Merra::CBasicMessageBox* topBox()
    {
        const int32_t count = frame()->getNbViews();
        auto* box = count ? dynamic_cast<Merra::CBasicMessageBox*>(frame()->getView(count - 1)) : nullptr;
        return box && !box->isClosed() ? box : nullptr;
    }
    void click(const Merra::CPoint& p)
    {
        world->press(int(p.x), int(p.y));
        world->release(int(p.x), int(p.y));
        fake->pump();
    }
    void answer(Merra::CBasicMessageBox* box, const char* caption)
    {
        for (const Merra::CBasicMessageBox::Button& button : box->getButtons())
            if (std::string(button.text) == caption) {
                click(Merra::CPoint((button.rect.left + button.rect.right) / 2, (button.rect.top + button.rect.bottom) / 2));
                editortest::paintOnce(*frame());
                return;
            }
        ADD_FAILURE() << "no button " << caption;
    }

    testsupport::ContentLocation location;
    keyzonetest::FactorySkin skin;
    windowtest::FixedTick tick;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
};

}  // namespace midiviewstest
