#pragma once

// The amplifier and filter panels over the built factory skin and a real core: the mixer's
// window fixture (a recording editor and host on the fake window system), a parameter with the
// type range for the menus, notes held through the engine and pages drawn on the CPU canvas.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "GUI_Mixer/MixerFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/DisplayCanvas.h"
#include "support/ViewTreeFixtures.h"
#include "support/engine/MidiRecords.h"

namespace paneltest {

// A plain parameter whose plain values run 0..47 linearly, as a filter type's do.
class TypeRangeParameter : public viewtree::FakeParameter {
public:
    double toNormalized(double plain) override { return plain / 47.0; }
    double fromNormalized(double normalized) override { return normalized * 47.0; }
    void setPlain(double plain) { value = plain / 47.0; }
};

inline double plainOf(Ostra::IPluginParameter* parameter)
{
    return parameter->fromNormalized(parameter->getNormalized());
}

// Sets a parameter of the core the way the host does and lets the editor's views follow.
inline void setPlain(Merra::CMerrabelEditor& editor, Ostra::IPluginParameter* parameter, double plain)
{
    parameter->setNormalized(parameter->toNormalized(plain), 1);
    editor.parameterChanged(parameter, nullptr);
}

// Every amplifier and voice filter switched on, so that each has its tab.
inline void activateAllPanelModules(CQuorvel& core)
{
    CModuleKeeper* keeper = core.getModuleKeeper();
    for (int32_t type : {kModuleAmp, kModuleFilter})
        for (int32_t i = 0; i < 4; ++i)
            keeper->setModuleActive(keeper->getModule(type, i), true);
}

// Renders blocks of 512 frames; holds middle C after the first when asked.
class NotePlayer {
public:
    explicit NotePlayer(CQuorvel& core) : core_(core) {}
    void noteOn(uint8_t key = 60, uint8_t velocity = 110)
    {
        Ostra::MidiList notes({enginetest::midi(0, 0x90, key, velocity)});
        core_.processMidi(notes);
    }
    void render(int32_t blocks)
    {
        for (int32_t b = 0; b < blocks; ++b)
            host.process(core_, 512);
    }
    // RMS of the main left output over the last block.
    double lastRms() const
    {
        double sum = 0.0;
        const std::vector<float>& left = host.channel(0);
        for (size_t i = 0; i < 512; ++i)
            sum += double(left[i]) * double(left[i]);
        return std::sqrt(sum / 512.0);
    }

    enginetest::HostBlocks host{512};

private:
    CQuorvel& core_;
};

// A view's rectangle in frame coordinates.
inline Merra::CRect rectInFrame(const Merra::CView* view)
{
    Merra::CRect r = view->getViewSize();
    Merra::convertRectToAncestor(nullptr, view, r);
    return r;
}

// The whole frame on a CPU canvas of its size, written as PNGs (zoom 1 and 0.5) when
// QUORVEL_TEST_PNG_DIR names a folder.
inline std::unique_ptr<displaytest::Canvas> drawFrame(Merra::CFrame* frame, const char* name)
{
    const Merra::CRect& size = frame->getViewSize();
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, int(size.getWidth()), int(size.getHeight()));
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    frame->setDirty(true);
    frame->drawRect(canvas->context(), size);
    canvas->finish();
    mixertest::writeCanvasPng(*canvas, name);
    mixertest::writeHalfZoomPng(frame, int(size.getWidth()), int(size.getHeight()), name);
    return canvas;
}

}  // namespace paneltest
