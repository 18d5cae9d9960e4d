/*
 * Gives option bar tests a live page to derive from, with mouse helpers that work in frame
 * coordinates. The constructor loads the skin, then SetUp brings the envelope and its two
 * parameters to a known state before the widgets are built on them, and attaches the input last.
 * Clicks run through send into the fake window system; choose joins them with the item rectangles
 * of the open pop-up and moves the shared fake clock in between. TearDown destroys the widgets
 * first and then resets the model they pointed to.
 */
#pragma once

// A test page of the envelope option bar: the bar over the first modulation envelope of a core
// (its enable and speed parameters, the speed and sync sections added), the product's envelope
// display under it, in a root frame whose window lives on the fake window system.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ModWidgetFixtures.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CControl.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/widgets/CEnvelopeOnOffControl.h"
#include "source/editor/widgets/CEnvelopeOptionBar.h"
#include "source/editor/widgets/CLoopModeControl.h"
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"
#include "source/editor/widgets/CTimeScaleControl.h"
#include "source/modmatrix/CModEnvelope.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"

namespace envbartest {

constexpr int kPageWidth = 600;
constexpr int kPageHeight = 240;
// Start of the bar's skin keys. barSkinText spells it out, and the position it gives there must
// agree with kBarOrigin.
const char* const kBarPrefix = "test.envbar";
// The bar at (10, 10), 480 x 18: every section rectangle below is the bar's plus (10, 10).
const Merra::CPoint kBarOrigin(10, 10);
// The display leaves the velocity dropper of the skin at (10, 150), 80 x 20, free.
const Merra::CRect kDisplayRect(10, 40, 410, 140);

const Merra::CColor kBrackets(96, 170, 230, 255);   // kDisplayColor4
const Merra::CColor kLabelInk(230, 150, 60, 255);   // kDisplayColor5
const Merra::CColor kValueInk(220, 224, 235, 255);  // kDisplayTextColor
// This ink and the next are in the skin only when barSkinText is asked for colours; they differ
// from the default inks, so a pixel tells which were used.
const Merra::CColor kSkinLabelInk(240, 40, 200, 255);
const Merra::CColor kSkinValueInk(40, 240, 90, 255);

inline std::string barSkinText(bool withColours)
{
    std::string text = modwidgettest::modSkinText() +
                       "kDisplayColor4=(96,170,230,255)\n"
                       "kDisplayColor5=(230,150,60,255)\n"
                       "kDisplayTextColor=(220,224,235,255)\n"
                       "test.envbar.pos=(10,10),(480,18)\n";
    if (withColours)
        text += "test.envbar.label_text_color=(240,40,200,255)\n"
                "test.envbar.value_text_color=(40,240,90,255)\n";
    return text;
}

// Writes down the sync menu's choices.
class SyncChoices : public CControlListener {
public:
    void valueChanged(Merra::CControl* control) override
    {
        // A control that is not a menu is recorded as -1, so a wrong sender shows up in the list.
        auto* menu = dynamic_cast<Merra::COptionMenu*>(control);
        chosen.push_back(menu ? menu->getCurrentIndex() : -1);
    }
    std::vector<int32_t> chosen;
};

class EnvelopeBarPage : public modwidgettest::ModWidgetTest {
protected:
    explicit EnvelopeBarPage(bool skinColours = false)
    {
        std::map<std::string, std::string> files = modwidgettest::modSkinFiles();
        // Replaces just the skin text and keeps the other files. A derived test picks the colours
        // through the constructor, as the skin has to be loaded before SetUp builds the bar.
        files["editor/skin.txt"] = barSkinText(skinColours);
        skin.load(files);
    }
    void SetUp() override
    {
        ModWidgetTest::SetUp();
        // A fixed start, set before the source is installed, so the first reading is already the
        // fake one.
        guitest::fakeTick = 500000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        modEnvelope = core->getModEnvelope(0);
        ASSERT_NE(modEnvelope, nullptr);
        envelope = &modEnvelope->getEnvelope();
        envelope->setMode(libFX::CNPointEnvelope::kModeOneShot);
        onOff = core->getModuleParam(kParamKindModEnvelope, 0, CModEnvelope::kEnabled);
        speed = core->getModuleParam(kParamKindModEnvelope, 0, CModEnvelope::kSpeed);
        ASSERT_NE(onOff, nullptr);
        ASSERT_NE(speed, nullptr);
        onOff->setNormalized(1.0, 2);
        speed->setNormalized(0.5, 2);
        frame = std::make_unique<CFrameHack>(Merra::CRect(0, 0, kPageWidth, kPageHeight), &hostWindow, &barEditor);
        bar = new Merra::CEnvelopeOptionBar(kBarPrefix, frame.get(), &barEditor, envelope, onOff);
        bar->createSpeedControl(speed);
        bar->createSyncControl(&syncChoices);
        frame->addView(bar);
        display = new Merra::CNPointEnvelopeDisplay(kDisplayRect, frame.get(), envelope, nullptr, false);
        frame->addView(display);
        ASSERT_TRUE(input.attach(*frame));
        // Comes last, so that calls made while the page was being built do not count in a test.
        host.calls.clear();
    }
    void TearDown() override
    {
        // Goes first: the widgets hold the envelope and parameters that are reset below. From here
        // on, bar and display must not be used.
        frame.reset();
        input.pump();
        clearModulation(onOff);
        clearModulation(speed);
        // A failed ASSERT in SetUp skips the test but still leads here, possibly with pointers
        // unset; hence the null checks here and in clearModulation.
        if (envelope)
            envelope->setMode(libFX::CNPointEnvelope::kModeOneShot);
        if (speed)
            speed->setNormalized(0.5, 2);
        Merra::installTickCountSource(nullptr);
        ModWidgetTest::TearDown();
    }

    // The amounts the matrix writes into a global target for its routes.
    static void modulate(CQuorvelParam* parameter, float scaled, float additive)
    {
        mod_target_t* target = Merra::findModTargetOfParameter(parameter);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->values, nullptr);
        target->values[0] = scaled;
        // Both pointers may name the same array. Writing the additive amount then would overwrite
        // the scaled one: with 0.25 and 0.1 the slot must keep 0.25.
        if (target->offsets && target->offsets != target->values)
            target->offsets[0] = additive;
    }
    static void clearModulation(CQuorvelParam* parameter)
    {
        if (mod_target_t* target = parameter ? Merra::findModTargetOfParameter(parameter) : nullptr) {
            if (target->values)
                target->values[0] = 0.0f;
            if (target->offsets)
                target->offsets[0] = 0.0f;
        }
    }

    // A rectangle of the bar in frame coordinates.
    static Merra::CRect inFrame(const Merra::CRect& r)
    {
        return Merra::CRect(r.left + kBarOrigin.x, r.top + kBarOrigin.y, r.right + kBarOrigin.x,
                            r.bottom + kBarOrigin.y);
    }
    static Merra::CPoint centreOf(const Merra::CRect& r)
    {
        // Whole numbers, so the cast to int in send changes nothing: (10, 10, 31, 28) gives (20,
        // 19), not 20.5.
        return Merra::CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
    }
    void send(gui::RawInput::Type type, const Merra::CPoint& at, uint32_t button = 0, uint32_t state = 0)
    {
        input.send(type, int(at.x), int(at.y), button, state);
    }
    void click(const Merra::CPoint& at, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonPress, at, button, 0);
        // The state of a release names the button still held just before it. Any button other than
        // 3 counts as left here.
        send(gui::RawInput::kButtonRelease, at, button,
             button == 3 ? testsupport::FakeWindowInput::kRightHeld : testsupport::FakeWindowInput::kLeftHeld);
    }
    // The frame coordinates of an entry of the open pop-up of the menu.
    static Merra::CPoint entryOf(Merra::CCustomOptionMenu* menu, const char* title)
    {
        // A closed pop-up and an unknown title both give (-1, -1), which choose tests by x. Of
        // equal titles the first one wins.
        Merra::CMenuContainer* container = menu->getOpenContainer();
        if (!container)
            return Merra::CPoint(-1, -1);
        auto* list = static_cast<Merra::MenuView*>(container->getView(0));
        for (const auto& column : list->getColumns())
            for (const auto& item : column.items)
                if (item->item && std::string(item->item->getTitle()) == title)
                    return centreOf(item->rect);
        return Merra::CPoint(-1, -1);
    }
    // Opens the pop-up of a menu with a click at the point and chooses the entry in it.
    bool choose(const Merra::CPoint& opener, Merra::CCustomOptionMenu* menu, const char* title, uint32_t button = 1)
    {
        click(opener, button);
        const Merra::CPoint entry = entryOf(menu, title);
        // The pop-up stays open when the title is missing, so a test that goes on has to close it.
        if (entry.x < 0)
            return false;
        guitest::fakeTick += 1000;  // past the opening click's release guard
        click(entry);
        return menu->getOpenContainer() == nullptr;
    }
    // Counts exact matches since the page was made; SetUp does not clear this list as it does the
    // host's calls.
    int notifiedCount(const char* message) const
    {
        return int(std::count(barEditor.notified.begin(), barEditor.notified.end(), std::string(message)));
    }

    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor barEditor{&host, kPageWidth, kPageHeight};
    SyncChoices syncChoices;
    CModEnvelope* modEnvelope = nullptr;
    libFX::CNPointEnvelope* envelope = nullptr;
    CQuorvelParam* onOff = nullptr;
    CQuorvelParam* speed = nullptr;
    std::unique_ptr<CFrameHack> frame;
    Merra::CEnvelopeOptionBar* bar = nullptr;
    Merra::CNPointEnvelopeDisplay* display = nullptr;
};

}  // namespace envbartest
