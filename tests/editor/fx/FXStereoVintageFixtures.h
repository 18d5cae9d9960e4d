#pragma once

// A core's effect host showing its editors in a 572 x 320 editor area of a frame in a fake
// window, over the built factory skin: effects are placed by assignEffect, so each editor is
// built, put into send mode on the send rack and shown the way the effect page shows it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../TopBarFixtures.h"
#include "framework/ParameterProperty.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CViewContainer.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FXEditorOf.h"
#include "support/FakeWindowInput.h"
#include "support/ScratchConfig.h"

namespace fxstereovintagetest {

constexpr int kAreaWidth = 572;
constexpr int kAreaHeight = 320;
constexpr int32_t kInsertBus = 1;
constexpr int32_t kSendRack = 7;
constexpr int32_t kSlot = 2;

class FXStereoVintageTest : public testing::Test {
protected:
    static void SetUpTestSuite() { core = new CQuorvel(nullptr); }
    static void TearDownTestSuite()
    {
        delete core;
        core = nullptr;
    }
    FXStereoVintageTest() { topbartest::loadBuiltFactorySkin(skin); }
    void SetUp() override
    {
        frame = std::make_unique<CFrameHack>(Merra::CRect(0, 0, kAreaWidth, kAreaHeight), &hostWindow, &recorder);
        ASSERT_TRUE(input.attach(*frame));
        for (int32_t bus : {kInsertBus, kSendRack}) {
            areas[bus] = new Merra::CViewContainer(Merra::CRect(0, 0, kAreaWidth, kAreaHeight));
            areas[bus]->setBackgroundColor(Merra::CColor(30, 33, 38, 255));
            fx().setListView(bus, areas[bus]);
        }
        // One area in the frame at a time: the send rack's comes in with its first effect.
        frame->addView(areas[kInsertBus]);
    }
    void TearDown() override
    {
        for (int32_t bus : {kInsertBus, kSendRack}) {
            fx().removeEffect(bus, kSlot);
            fx().setListView(bus, nullptr);
        }
        // The area out of the frame is ours to release.
        for (int32_t bus : {kInsertBus, kSendRack})
            if (!frame->isChild(areas[bus]))
                areas[bus]->forget();
        frame.reset();
        input.pump();
    }

    static CFXManager& fx() { return *core->getFXManager(); }
    // The effect of the id placed in the bus's slot, its editor shown in the bus's area.
    CInsertFX* place(int32_t bus, int32_t effectId)
    {
        showArea(bus);
        fx().assignEffect(bus, kSlot, effectId);
        return fx().getEffect(bus, kSlot);
    }
    // The bus's editor area in the frame in place of the other one, released to us.
    void showArea(int32_t bus)
    {
        const int32_t other = bus == kSendRack ? kInsertBus : kSendRack;
        if (frame->isChild(areas[bus]))
            return;
        frame->removeView(areas[other], false);
        frame->addView(areas[bus]);
    }
    // The editors rebuilt from the skin as the opening editor does, and the bus's shown again.
    void rebuildAndShow(int32_t bus)
    {
        fx().refreshEditors();
        showArea(bus);
        fx().selectEditorSlot(bus, kSlot);
    }
    CFXGenericEditor* editorOf(int32_t bus) const
    {
        return testsupport::fxEditorOf(fx().getEffect(bus, kSlot));
    }
    void idle() { frame->notify(nullptr, Notify::kOnEditorIdle); }

    void send(gui::RawInput::Type type, int x, int y, uint32_t button = 0, uint32_t state = 0, uint64_t gap = 700)
    {
        input.send(type, x, y, button, state, gap);
    }
    // A press at the point and a vertical move in steps of one pixel to the end row; the
    // parameter's normalised value after each step. Shift held when asked.
    std::vector<double> dragThrough(Ostra::IPluginParameter* parameter, int x, int fromY, int toY, bool shift = false)
    {
        const uint32_t held = shift ? testsupport::FakeWindowInput::kShiftHeld : 0;
        std::vector<double> values;
        send(gui::RawInput::kButtonPress, x, fromY, 1, held);
        const int step = toY < fromY ? -1 : 1;
        for (int y = fromY + step; y != toY + step; y += step) {
            send(gui::RawInput::kMotion, x, y, 0, testsupport::FakeWindowInput::kLeftHeld | held, 20);
            values.push_back(parameter->getNormalized());
        }
        send(gui::RawInput::kButtonRelease, x, toY, 1, testsupport::FakeWindowInput::kLeftHeld | held, 20);
        return values;
    }
    std::unique_ptr<displaytest::Canvas> paint()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, kAreaWidth, kAreaHeight);
        canvas->context()->setClipRect(Merra::CRect(0, 0, kAreaWidth, kAreaHeight));
        frame->setDirty(true);
        frame->draw(canvas->context());
        canvas->finish();
        return canvas;
    }

    static CQuorvel* core;
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    editortest::RecordingEditor recorder{nullptr, kAreaWidth, kAreaHeight, core};
    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    std::unique_ptr<CFrameHack> frame;
    Merra::CViewContainer* areas[8] = {};
};

inline CQuorvel* FXStereoVintageTest::core = nullptr;

// The id of the effect parameter a view is bound to; -1 for none.
inline int32_t boundId(Ostra::IPluginParameter* parameter)
{
    auto* property = dynamic_cast<Ostra::ParameterProperty*>(parameter);
    return property ? property->id : -1;
}

// The brightest channel sum inside the rectangle: how strong the ink drawn there is.
inline int brightestIn(const displaytest::Canvas& canvas, const Merra::CRect& r)
{
    int best = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const Merra::CColor c = canvas.at(x, y);
            best = std::max(best, int(c.red) + int(c.green) + int(c.blue));
        }
    return best;
}

// Views bound to the parameter id: dials, boxes and modulation knobs.
inline int viewsBoundTo(CFXGenericEditor* editor, int32_t id)
{
    Ostra::ParameterProperty* property = editor->getEffect()->getProperty(id);
    void* target = property ? property->getValueLabel(CFXManager::kTargetLabelKey) : nullptr;
    int count = 0;
    for (int32_t i = 0; i < editor->getNbViews(); ++i) {
        Merra::CView* view = editor->getView(i);
        if (auto* control = dynamic_cast<Merra::CControl*>(view))
            count += boundId(control->getParameter()) == id;
        if (auto* knob = dynamic_cast<Merra::CModableKnob*>(view))
            count += target && knob->getModTarget() == target;
    }
    return count;
}

// Where a label of the item is drawn: centred on its x, below its y.
inline Merra::CRect labelArea(const char* labelsKey, const char* text)
{
    const Merra::CSkinFile::label_item_t item = Merra::getSkinFile()->getLabelItem(labelsKey);
    for (int32_t i = 0; i < item.count; ++i)
        if (item.labels[size_t(i)].text == text)
            return Merra::CRect(item.labels[size_t(i)].x - 14, item.labels[size_t(i)].y,
                                item.labels[size_t(i)].x + 14, item.labels[size_t(i)].y + 12);
    ADD_FAILURE() << "no label " << text << " in " << labelsKey;
    return Merra::CRect();
}

// "dial:n box:n" for each id.
inline std::string dialBoxWords(std::initializer_list<int> ids)
{
    std::string out;
    for (int id : ids)
        out += (out.empty() ? "" : " ") + ("dial:" + std::to_string(id)) + " box:" + std::to_string(id);
    return out;
}

// The centre of the corona dial bound to the parameter id.
inline Merra::CPoint dialCentre(CFXGenericEditor* editor, int32_t id)
{
    for (int32_t i = 0; i < editor->getNbViews(); ++i)
        if (auto* dial = dynamic_cast<Merra::CCoronaDial*>(editor->getView(i)))
            if (boundId(dial->getParameter()) == id) {
                const Merra::CRect& r = dial->getViewSize();
                return Merra::CPoint(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
            }
    ADD_FAILURE() << "no dial of id " << id;
    return Merra::CPoint();
}

}  // namespace fxstereovintagetest
