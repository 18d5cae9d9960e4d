// The edit gestures a host hears from the controls of an editor window on the fake window system:
// each user action, however the control brackets it inside, reaches the host callback as one
// begin, any number of automations and one end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_BeatTimeEdit.h"
#include "Controls/Merra_CKnob.h"
#include "Controls/Merra_CTextEdit.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "support/FakeTextField.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"
#include "support/FilmStripPng.h"
#include "support/PlainWindow.h"
#include "support/TextEditFixtures.h"
#include "support/ViewTreeFixtures.h"

using Merra::CPoint;
using Merra::CRect;

namespace {

constexpr uint32_t kVkReturn = 0x0D;

// A 400 x 200 editor window: a knob, a text field that edits on a single click, a plain text
// field, a menu, a beat-time field and a button, each bound to a parameter of its own host index.
class ControlGestures : public testing::Test {
protected:
    // Each control has an index of its own, so a call made for the wrong parameter shows up in the
    // test as a wrong index.
    enum HostIndex : int32_t { kKnob = 1, kEntry = 2, kPlain = 3, kMenu = 4, kBeat = 5, kButton = 6 };

    // The fakes are installed before the frame is constructed, and the frame before the menu and
    // the button, whose constructors take its pointer. The host indices are set before any control
    // exists, as entry, beat and button are handed their parameters on construction.
    void SetUp() override
    {
        guitest::fakeTick = 500000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
        auto owned = std::make_unique<gui::FakeTextFields>();
        // The raw pointer has to be taken before the move, which leaves owned empty. Ownership
        // goes to installTextFieldMaker, and fields only serves to type into the maker.
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        strip = testsupport::filmStripBitmap(20, 20, testsupport::distinctColours(2));
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 400, 200), &hostWindow, &editor);

        knobParameter.hostIndex = kKnob;
        plainParameter.hostIndex = kPlain;
        menuParameter.hostIndex = kMenu;
        buttonParameter.hostIndex = kButton;
        entryTime.hostIndex = kEntry;
        beatTime.hostIndex = kBeat;

        knob = new Merra::CKnob(CRect(0, 0, 40, 40), nullptr, nullptr, 1, nullptr, nullptr);
        knob->setParameter(&knobParameter);
        frame->addView(knob);
        entry = new Merra::Merra_TextEdit(CRect(50, 0, 150, 20), 2, "", nullptr, 0, &entryTime);
        entry->editOptions = Merra::Merra_TextEdit::kEditOnSingleClick;
        frame->addView(entry);
        plain = new Merra::CTextEdit(CRect(160, 0, 240, 20), nullptr, 3, "text");
        plain->setParameter(&plainParameter);
        frame->addView(plain);
        menu = new Merra::CCustomOptionMenu(CRect(0, 50, 100, 70), frame.get(), nullptr, nullptr, 0);
        menu->addEntriesFromString("A|B|C");
        menu->setParameter(&menuParameter);
        frame->addView(menu);
        beat = new Merra::Merra_BeatTimeEdit(CRect(110, 50, 190, 70), nullptr, 5, "", &beatTime);
        frame->addView(beat);
        button = new Merra::Merra_ActionButton(CRect(200, 50, 220, 90), frame.get(), &buttonParameter, strip, 0,
                                               false, 1.0f);
        frame->addView(button);

        native = testsupport::fakeWindowOf(*frame);
        ASSERT_NE(native, nullptr);
    }
    void TearDown() override
    {
        // These three got their parameters through setParameter and are detached again here;
        // entry, beat and button took theirs in the constructor.
        for (Merra::CControl* control : {static_cast<Merra::CControl*>(knob), static_cast<Merra::CControl*>(plain),
                                         static_cast<Merra::CControl*>(menu)})
            if (control)
                control->setParameter(nullptr);
        // The frame goes first, while the fakes are still installed and the strip is still held.
        // The controls were added to it, and the test forgets none of them itself.
        frame.reset();
        strip->forget();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installTextFieldMaker(nullptr);
        gui::installWindowSystem(nullptr);
        Merra::installTickCountSource(nullptr);
    }

    void press(const CPoint& at, uint32_t state = 0, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonPress, at, state, button);
    }
    void move(const CPoint& at) { send(gui::RawInput::kMotion, at, gui::kXButton1Mask, 0); }
    void release(const CPoint& at, uint32_t button = 1)
    {
        // X reports the button state from just before the event, so the release of button 1 still
        // carries that button's mask.
        send(gui::RawInput::kButtonRelease, at, button == 1 ? gui::kXButton1Mask : 0, button);
    }
    void send(gui::RawInput::Type type, const CPoint& at, uint32_t state, uint32_t button)
    {
        events.send(*native, type, int(at.x), int(at.y), button, state);
    }
    // A click on the entry at the position of a menu's open pop-up, well after it opened.
    void chooseFromOpenMenu(Merra::CCustomOptionMenu* open, int32_t position)
    {
        Merra::CMenuContainer* container = open->getOpenContainer();
        ASSERT_NE(container, nullptr);
        auto* view = static_cast<Merra::MenuView*>(container->getView(0));
        const CRect& r = view->getColumns()[0].items[size_t(position)]->rect;
        const CPoint at(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
        guitest::fakeTick += 500;
        press(at);
        release(at);
        EXPECT_EQ(open->getOpenContainer(), nullptr) << "the choice closes the pop-up";
    }

    gui::FakeWindow* native = nullptr;
    gui::FakeTextFields* fields = nullptr;
    testsupport::FakeWindowEvents events;
    int hostWindow = 0;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, 400, 200};
    viewtree::FakeParameter knobParameter, plainParameter, menuParameter, buttonParameter;
    texteditfixtures::TimeParameter entryTime, beatTime{2000, 0};
    Merra::CBitmap* strip = nullptr;
    std::unique_ptr<Merra::CFrame> frame;
    Merra::CKnob* knob = nullptr;
    Merra::Merra_TextEdit* entry = nullptr;
    Merra::CTextEdit* plain = nullptr;
    Merra::CCustomOptionMenu* menu = nullptr;
    Merra::Merra_BeatTimeEdit* beat = nullptr;
    Merra::Merra_ActionButton* button = nullptr;
};

TEST_F(ControlGestures, EveryUserActionIsOneBeginAndOneEndAtTheHost)
{
    // The index is the one that each host call of the row must carry. With changesTheValue false
    // the automations go unchecked; it does not demand that there are none.
    struct Row {
        const char* name;
        int32_t index;
        bool changesTheValue;
        std::function<void()> act;
    };
    // The rows run in this order on one fixture, so what one row leaves in the controls is where
    // the next begins.
    const Row rows[] = {
        {"knob drag", kKnob, true,
         [&] {
             press(CPoint(20, 5));
             move(CPoint(25, 5));
             move(CPoint(35, 15));
             release(CPoint(35, 15));
         }},
        {"knob reset click", kKnob, true,
         [&] {
             // Knob and parameter are put at 0.8 so that the reset has a value to change. This
             // runs after host.calls was cleared, so a host call made by this preparation would
             // count against the row.
             knobParameter.value = 0.8;
             knob->setValue(0.8f);
             press(CPoint(20, 20), gui::kXControlMask);
             release(CPoint(20, 20));
         }},
        {"text entry", kEntry, true,
         [&] {
             // The press alone has to open the field, as entry has kEditOnSingleClick; Return then
             // commits the typed text.
             press(CPoint(100, 10));
             ASSERT_TRUE(fields->type("640"));
             ASSERT_TRUE(fields->press(kVkReturn));
         }},
        {"plain text field click, then the focus moves on", kPlain, false,
         [&] {
             press(CPoint(200, 10));
             release(CPoint(200, 10));
             // The end of the edit is looked for only after the focus has left the field, so the
             // mouse release need not bring it.
             frame->setFocusView(nullptr);
         }},
        {"menu choice", kMenu, true,
         [&] {
             press(CPoint(30, 60));
             release(CPoint(30, 60));
             chooseFromOpenMenu(menu, 2);
         }},
        {"beat-time choice", kBeat, true,
         [&] {
             press(CPoint(150, 60), 0, 3);
             release(CPoint(150, 60), 3);
             // The click lands in the pop-up of the division menu, yet the host must hear it under
             // the index of the beat-time field.
             chooseFromOpenMenu(beat->getDivisionMenu(), 1);
         }},
        {"button press", kButton, true,
         [&] {
             press(CPoint(210, 60));
             release(CPoint(210, 60));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.calls.clear();
        row.act();
        int32_t begins = 0, ends = 0, automations = 0;
        for (const auto& call : host.calls) {
            EXPECT_EQ(call.index, row.index) << call.kind << " for another parameter";
            // Each comparison adds 0 or 1. A call of some other kind stays out of the counts but
            // still has its index checked.
            begins += call.kind == "beginEdit";
            ends += call.kind == "endEdit";
            automations += call.kind == "automate";
        }
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(ends, 1);
        // front() and back() need a non-empty vector. This ASSERT returns from the whole test, so
        // the rows after it do not run.
        ASSERT_FALSE(host.calls.empty());
        // With one begin and one end counted above, a begin in front and an end at the back place
        // the automations between them.
        EXPECT_EQ(host.calls.front().kind, "beginEdit");
        EXPECT_EQ(host.calls.back().kind, "endEdit");
        if (row.changesTheValue) {
            EXPECT_GE(automations, 1) << "the host hears the new value";
        }
    }
}

}  // namespace
