// The effect editor base: copy and paste of settings between instances, the parameter
// listeners over repeated showing, parameter changes from other threads, the send marker,
// control frames and the send layout kept over a rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InsertFXTestSupport.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinTestSupport.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/presets/CInsertFXPresetInterface.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CFXBitcrusher.h"
#include "source/fx/effects/CFXClipper.h"
#include "source/skin/SkinOpening.h"
#include "support/DisplayCanvas.h"
#include "support/FXEditorOf.h"
#include "support/FXEditorOperationRecorder.h"

namespace {

using fxtest::EffectRef;

// Finds an entry by its exact label and returns null if there is none. The pointer leads into the
// editor's own list, so it holds just as long as that list is not changed.
const PresetMenuEntry* fxBaseMenuEntry(CFXGenericEditor* editor, const char* label)
{
    for (const PresetMenuEntry& entry : editor->getPresetInterface()->menuEntries)
        if (entry.label == label)
            return &entry;
    return nullptr;
}

// Counts the changes the base hands on to a bound control.
class FXBaseCountingControl : public Merra::CControl {
public:
    explicit FXBaseCountingControl(const Merra::CRect& size) : CControl(size, nullptr, nullptr, 0) {}
    void draw(Merra::CDrawContext* /*context*/) override {}
    CView* newCopy() const override { return nullptr; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override
    {
        // Counted before the value is passed on, and the base class still does its work, so a test
        // can check the number of calls and the resulting value.
        ++updates;
        CControl::updateFromParameter(parameter);
    }
    int updates = 0;
};

// An effect whose chunk can be switched off, to copy "nothing".
class FXBaseChunkEffect : public CInsertFX {
public:
    FXBaseChunkEffect()
    {
        // The order of the rows gives the indexes used in the tests: property(0) is Amount and
        // property(1) is Tone.
        const Ostra::EffectParameterRow rows[] = {
            {"Amount", "Amount", "Amt", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 0},
            {"Tone", "Tone", "Tn", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 1},
        };
        for (const auto& row : rows)
            propertyManager_.getProperty(row);
    }
    void createEditor() override
    {
        // A second call keeps the existing editor. Replacing it would lose the reference that the
        // destructor gives back.
        if (!editor)
            editor = new CFXGenericEditor(this);
    }
    CFXGenericEditor* getEditor() override { return editor; }
    int32_t getParameterCount() override { return propertyManager_.getNumProperties(); }
    const char* getName() override { return "Chunk Probe"; }
    float* getParameter(int32_t /*index*/) override { return nullptr; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    int32_t getChunk(void** data, int32_t* size) override
    {
        if (withChunk)
            return CInsertFX::getChunk(data, size);
        *data = nullptr;
        *size = 0;
        return 0;
    }
    Ostra::ParameterProperty* property(int32_t i) { return getProperty(i); }

    CFXGenericEditor* editor = nullptr;
    bool withChunk = true;

protected:
    // Protected because the effect is reference counted: tests hold it through EffectRef, and
    // neither a local variable nor a plain delete compiles.
    ~FXBaseChunkEffect() override
    {
        // The editor is made on demand, so an effect that was never asked for one has nothing to
        // give back.
        if (editor)
            editor->forget();
    }
};

class FXEditorBase : public fxtest::ContentLocationTest {
protected:
    // The clipboard is static and outlives the effects. Left filled, it would enable the paste
    // entry of the next test, which expects to start without one.
    ~FXEditorBase() override { FXSettingsClipboard::clear(); }
};

TEST_F(FXEditorBase, CopiedSettingsPasteIntoAnotherClipperOnly)
{
    // Both spellings give the same key, so the case of an effect's name does not matter for
    // matching.
    EXPECT_EQ(FXSettingsClipboard::keyOf("Clipper"), 3424493876u);
    EXPECT_EQ(FXSettingsClipboard::keyOf("CLIPPER"), 3424493876u);

    EffectRef<CFXClipper> source(new CFXClipper);
    EffectRef<CFXClipper> target(new CFXClipper);
    EffectRef<CFXBitcrusher> crusher(new CFXBitcrusher);
    // The casts give the list one element type, since a range over three different pointer types
    // would not compile.
    for (CInsertFX* effect : {static_cast<CInsertFX*>(source.get()), static_cast<CInsertFX*>(target.get()),
                              static_cast<CInsertFX*>(crusher.get())})
        effect->createEditor();

    const PresetMenuEntry* paste = fxBaseMenuEntry(testsupport::fxEditorOf(target.get()), "Paste Settings");
    ASSERT_NE(paste, nullptr);
    // This checks that a condition function is present, and the line below calls it. The condition
    // is evaluated at each call, so the same entry can change its answer once something has been
    // copied.
    ASSERT_TRUE(paste->isEnabled);
    EXPECT_FALSE(paste->isEnabled());

    source->getProperty(0)->setValue(-12.0f);
    source->getProperty(3)->setValue(0.25f);
    source->setPresetName("Warm Edge");
    const PresetMenuEntry* copy = fxBaseMenuEntry(testsupport::fxEditorOf(source.get()), "Copy settings");
    ASSERT_NE(copy, nullptr);
    // The copy entry carries no condition function, which means that it is available at any time.
    EXPECT_FALSE(copy->isEnabled);
    copy->onSelect();

    EXPECT_TRUE(paste->isEnabled());
    const PresetMenuEntry* crusherPaste = fxBaseMenuEntry(testsupport::fxEditorOf(crusher.get()), "Paste Settings");
    ASSERT_NE(crusherPaste, nullptr);
    // The clipboard is filled by now, but with a clipper's settings. Entries are kept per type of
    // effect, so the bitcrusher still has nothing to paste.
    EXPECT_FALSE(crusherPaste->isEnabled());

    paste->onSelect();
    EXPECT_FLOAT_EQ(target->getProperty(0)->getValue(), -12.0f);
    EXPECT_FLOAT_EQ(target->getProperty(3)->getValue(), 0.25f);
    EXPECT_STREQ(target->getPresetName(), "Warm Edge");
    // The name has to arrive in two places, in the effect and in the editor's display.
    EXPECT_EQ(testsupport::fxEditorOf(target.get())->getShownPresetName(), "Warm Edge");

    // The menu's three entries come last, the separator first.
    const auto& entries = testsupport::fxEditorOf(source.get())->getPresetInterface()->menuEntries;
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[entries.size() - 3].label, "-");
    EXPECT_EQ(entries[entries.size() - 2].label, "Copy settings");
    EXPECT_EQ(entries[entries.size() - 1].label, "Paste Settings");
}

TEST_F(FXEditorBase, CopyingAnEffectWithoutAChunkEmptiesItsTypesEntry)
{
    EffectRef<FXBaseChunkEffect> effect(new FXBaseChunkEffect);
    effect->createEditor();
    const PresetMenuEntry* copy = fxBaseMenuEntry(effect->editor, "Copy settings");
    const PresetMenuEntry* paste = fxBaseMenuEntry(effect->editor, "Paste Settings");
    ASSERT_TRUE(copy && paste);
    copy->onSelect();
    // An entry must exist before the chunk is switched off, or the check after the second copy
    // would pass without anything having been removed.
    ASSERT_TRUE(paste->isEnabled());

    effect->withChunk = false;
    // Copying nothing must remove the older entry. Kept, it would let a later paste bring back
    // settings from an earlier copy.
    copy->onSelect();
    EXPECT_FALSE(paste->isEnabled());
    // Paste without an entry changes nothing.
    effect->property(0)->setValue(0.9f);
    effect->setPresetName("Kept");
    // onSelect is called directly although the entry is disabled, so the handler itself has to
    // cope with the missing entry. The copied value was taken before 0.9 was set, so a paste would
    // show.
    paste->onSelect();
    EXPECT_FLOAT_EQ(effect->property(0)->getValue(), 0.9f);
    EXPECT_STREQ(effect->getPresetName(), "Kept");
}

TEST_F(FXEditorBase, ShowingTheSameEditorTwiceListensOnceAndGivesTheAreaBack)
{
    EffectRef<FXBaseChunkEffect> effect(new FXBaseChunkEffect);
    effect->createEditor();
    CFXGenericEditor* editor = effect->editor;
    auto* control = new FXBaseCountingControl(Merra::CRect(0, 0, 20, 20));
    control->setParameter(effect->property(1));
    editor->addView(control);

    Merra::CFrame frame(Merra::CRect(0, 0, 300, 200));
    auto* area = new Merra::CViewContainer(Merra::CRect(10, 10, 210, 110));
    frame.addView(area);
    // Taken before the first attach, as the reference that showing the editor holds on the area
    // must be returned by the last detach.
    const int32_t areaReferences = area->getReferenceCount();
    for (int pass = 0; pass < 2; ++pass) {
        // What selecting the slot does: hide, empty the area without releasing, attach.
        effect->detachEditor();
        // False takes the editor out of the area without releasing it. The effect goes on using
        // the same editor in the next line, so it must survive.
        area->removeAll(false);
        effect->attachEditorContext(area);
    }
    ASSERT_TRUE(area->isChild(editor));
    // Attaching may update the control as well, so the counter starts again here.
    control->updates = 0;
    effect->property(1)->setValue(0.75f);
    // Two passes that each added a listener would give 2.
    EXPECT_EQ(control->updates, 1);
    EXPECT_FLOAT_EQ(control->getValue(), 0.75f);

    effect->detachEditor();
    EXPECT_EQ(area->getReferenceCount(), areaReferences);
    control->updates = 0;
    effect->property(1)->setValue(0.25f);
    // After the detach the parameter no longer reaches the control, even though the control still
    // belongs to the editor.
    EXPECT_EQ(control->updates, 0);
}

TEST_F(FXEditorBase, AChangeFromAnotherThreadMovesItsControlAtTheNextIdlePass)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    // Which thread counts as the GUI thread decides whether a change is applied at once or put
    // off, so it has to be settled before a parameter moves.
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    {
        // The inner block makes sure that the effect, the editor and the frame are gone before the
        // window system they ran under is removed at the end.
        EffectRef<FXBaseChunkEffect> effect(new FXBaseChunkEffect);
        effect->createEditor();
        CFXGenericEditor* editor = effect->editor;
        auto* toneControl = new FXBaseCountingControl(Merra::CRect(0, 0, 20, 20));
        toneControl->setParameter(effect->property(1));
        auto* amountControl = new FXBaseCountingControl(Merra::CRect(20, 0, 40, 20));
        amountControl->setParameter(effect->property(0));
        editor->addView(toneControl);
        editor->addView(amountControl);
        Merra::CFrame frame(Merra::CRect(0, 0, 300, 200));
        auto* area = new Merra::CViewContainer(Merra::CRect(0, 0, 200, 100));
        frame.addView(area);
        effect->attachEditorContext(area);

        std::thread worker([&] { effect->property(1)->setValue(0.8f); });
        // Joining first means that the change has fully happened and that the checks below do not
        // race with the worker.
        worker.join();
        // The worker's change leaves the control alone and is noted as pending, because views are
        // not touched from other threads.
        EXPECT_EQ(toneControl->updates, 0);
        EXPECT_TRUE(editor->hasPendingParameterChanges());

        editor->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_EQ(toneControl->updates, 1);
        EXPECT_FLOAT_EQ(toneControl->getValue(), 0.8f);
        // The idle pass updates just the control whose parameter moved. One that refreshed the
        // whole editor would raise this count too.
        EXPECT_EQ(amountControl->updates, 0);
        EXPECT_FALSE(editor->hasPendingParameterChanges());
        // The first pass used up the pending change, so a second one finds nothing to do.
        editor->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_EQ(toneControl->updates, 1);

        // On the GUI thread the control follows at once.
        effect->property(0)->setValue(0.1f);
        EXPECT_EQ(amountControl->updates, 1);
        effect->detachEditor();
    }
    gui::installWindowSystem(nullptr);
}

TEST_F(FXEditorBase, RebuildingASendRackEffectKeepsItsSendLayout)
{
    testsupport::FXEditorOperationRecorder operations;
    struct Case {
        int32_t bus;
        // Bus 7 is the send rack. Its editor ends in the send layout whether or not it had it
        // before, so the bus decides and not the old state. Bus 2 keeps the normal layout.
        bool sendModeBefore;
        bool sendLayoutAfter;
    } const cases[] = {{7, true, true}, {7, false, true}, {2, false, false}};
    for (const Case& c : cases) {
        EffectRef<FXBaseChunkEffect> effect(new FXBaseChunkEffect);
        effect->setBusIndex(c.bus);
        effect->createEditor();
        if (c.sendModeBefore)
            effect->getEditor()->setSendMode(true);
        // Operations from creating the editor and from setSendMode above are dropped, so the order
        // below is that of the rebuild alone.
        operations.clear();
        effect->rebuildEditor();
        const auto& calls = operations.of(effect->getEditor());
        const auto layout = std::find(calls.begin(), calls.end(), "applySkinLayout");
        const auto send = std::find(calls.begin(), calls.end(), "setSendMode:1");
        ASSERT_NE(layout, calls.end()) << c.bus;
        EXPECT_EQ(send != calls.end(), c.sendLayoutAfter) << c.bus;
        if (c.sendLayoutAfter) {
            // The skin's layout has to be applied first and the send layout on top of it. Presence
            // of both calls would not prove that, so their positions are compared.
            EXPECT_LT(layout - calls.begin(), send - calls.begin()) << c.bus;
        }
        EXPECT_EQ(effect->getEditor()->isSendMode(), c.sendLayoutAfter) << c.bus;
    }
}

// ---- Pixels ---------------------------------------------------------------------------------------

class FXEditorBasePixels : public FXEditorBase {
protected:
    ~FXEditorBasePixels() override
    {
        // The loaded skin is shared by the whole process. Without going back to the factory skin,
        // later tests would draw with the colours set here. If the factory skin cannot be opened,
        // the current one stays.
        Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
        if (factory) {
            Merra::getSkinFile()->loadSkin(factory);
            factory->release();
        }
    }
    void useSkin(const std::string& text)
    {
        // The skin consists of a single text file held in memory. The local reference is released
        // once the skin has been loaded.
        auto* skin = new skintest::MemorySkinContainer(skintest::Files{{"editor/skin.txt", text}});
        Merra::getSkinFile()->loadSkin(skin);
        skin->release();
    }
    static bool sameColour(const Merra::CColor& a, const Merra::CColor& b)
    {
        // Edges are antialiased: a line on a pixel's border covers it by about half.
        auto near = [](int x, int y) { return std::abs(x - y) <= 16; };
        // Alpha is left out. A tolerance of 16 in 255 steps is small against the distance between
        // the colours used in these tests.
        return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
    }
};

TEST_F(FXEditorBasePixels, TheMarkerFillsOnlyInSendModeAndOnlyOnceSet)
{
    EffectRef<FXBaseChunkEffect> effect(new FXBaseChunkEffect);
    effect->createEditor();
    CFXGenericEditor* editor = effect->editor;
    editor->setViewSize(Merra::CRect(0, 0, 80, 40));
    editor->setBackgroundColor(Merra::CColor(200, 0, 0, 255));
    const Merra::CColor blue(0, 0, 200, 255);
    // Each call draws onto a new canvas filled with blue, so blue at a point means that the editor
    // painted nothing there and red means its background was filled.
    auto paintedAt = [&](int x, int y) {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware);
        canvas->paint(blue);
        editor->drawRect(canvas->context(), Merra::CRect(0, 0, 80, 40));
        canvas->finish();
        return canvas->at(x, y);
    };
    effect->setSendMode(true);
    // Send mode is on but no marker rectangle has been set. Two opposite corners and the centre
    // stand for the whole 80 by 40 area.
    for (const auto& point : {std::pair{0, 0}, std::pair{40, 20}, std::pair{79, 39}})
        EXPECT_TRUE(sameColour(paintedAt(point.first, point.second), blue)) << point.first;

    editor->setMarkerRect(Merra::CRect(10, 10, 30, 20));
    EXPECT_TRUE(sameColour(paintedAt(15, 15), Merra::CColor(200, 0, 0, 255)));
    EXPECT_TRUE(sameColour(paintedAt(40, 15), blue));
    // The marker rectangle is still set, so this shows that leaving send mode is enough to stop
    // the fill.
    editor->setSendMode(false);
    EXPECT_TRUE(sameColour(paintedAt(15, 15), blue));
}

TEST_F(FXEditorBasePixels, ControlFramesFollowTheDefaultTextBoxStyle)
{
    const Merra::CColor black(0, 0, 0, 255);
    Merra::CView wrapped(Merra::CRect(10, 10, 50, 30));
    // The frame takes over the rectangle of the view it wraps. It is built before a test skin is
    // loaded and painted under two of them, so the style has to be looked up while drawing.
    CBGView frameView(&wrapped);
    EXPECT_EQ(frameView.getViewSize().left, 10.0);
    EXPECT_EQ(frameView.getViewSize().bottom, 30.0);
    auto paint = [&]() {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware);
        canvas->paint(black);
        frameView.draw(canvas->context());
        canvas->finish();
        return canvas;
    };

    useSkin("fx.insertfx.default.textbox.style=1\n"
            "fx.insertfx.default.textbox.line_width=1\n"
            "fx.insertfx.default.textbox.frame_color=(0,255,0,255)\n"
            "fx.insertfx.default.textbox.fill_color=(0,0,255,255)\n"
            "kDisplayColor4=(255,0,0,255)\n");
    {
        auto canvas = paint();
        // Style 1 fills the box and draws a line around it. kDisplayColor4 is red in this skin and
        // must not appear, which the check for zero red on the edge confirms.
        EXPECT_TRUE(sameColour(canvas->at(30, 20), Merra::CColor(0, 0, 255, 255)));
        const Merra::CColor edge = canvas->at(30, 10);  // the one-pixel frame, half on this row
        // The line covers this row by about half, so green comes out near 127 and not at 255.
        EXPECT_GE(edge.green, 100);
        EXPECT_EQ(edge.red, 0);
        EXPECT_TRUE(sameColour(canvas->at(5, 5), black));
    }
    useSkin("fx.insertfx.default.textbox.style=0\nkDisplayColor4=(255,0,0,255)\n");
    {
        auto canvas = paint();
        // Style 0 draws just corner marks in kDisplayColor4. From the corner at (10, 10) they run
        // 7 pixels across and 4 down, so (15, 10) is still covered while (10, 16) is not.
        EXPECT_TRUE(sameColour(canvas->at(10, 10), Merra::CColor(255, 0, 0, 255)));
        EXPECT_TRUE(sameColour(canvas->at(15, 10), Merra::CColor(255, 0, 0, 255)));  // 7 across
        EXPECT_TRUE(sameColour(canvas->at(30, 10), black));                          // no edge between
        EXPECT_TRUE(sameColour(canvas->at(10, 16), black));                          // 4 down only
        EXPECT_TRUE(sameColour(canvas->at(30, 20), black));
    }
    wrapped.setVisible(false);
    {
        auto canvas = paint();
        // Hiding the wrapped view hides its frame too, though the frame itself was not told.
        EXPECT_TRUE(sameColour(canvas->at(10, 10), black));
    }
}

TEST_F(FXEditorBasePixels, SliderLabelsSitUnderTheirValuesClampedToTheSlidersRange)
{
    useSkin("fx.insertfx.test.slider.pos=(0,0),(200,20)\n"
            "fx_freq_slider_label_color=(255,0,255,255)\n"
            "fx_label_color=(0,255,0,255)\n"
            "kDefault_label_font.size=9\n");
    EffectRef<FXBaseChunkEffect> effect(new FXBaseChunkEffect);
    effect->createEditor();
    CFXGenericEditor* editor = effect->editor;
    editor->setViewSize(Merra::CRect(0, 0, 220, 60));
    // The slider is 200 pixels wide for a range of 20 to 20000, so 10000 falls in the middle, at x
    // = 100.
    auto* slider = new Merra::CCommenFXSlider("fx.insertfx.test.slider", effect->property(1), effect->property(0),
                                              20.0f, 20000.0f, false);
    editor->addView(slider);
    EXPECT_TRUE(sameColour(slider->getLabelColor(), Merra::CColor(255, 0, 255, 255)));
    // The list of texts ends with a null pointer, and the values carry no end mark of their own.
    // Both arrays must have one entry per label, and being static they stay valid until the labels
    // are drawn.
    static const char* const kTexts[] = {"LO", "MID", "HI", nullptr};
    static const float kValues[] = {-5.0f, 10000.0f, 99999.0f};
    editor->addSliderLabels(slider, Merra::CRect(0, 25, 200, 35), kTexts, kValues, true);

    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 220, 60);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    editor->drawBackgroundRect(canvas->context(), Merra::CRect(0, 0, 220, 60));
    canvas->finish();
    // Looks for a tick in the column at x and the one before, since a line on a pixel border is
    // spread over both. Row 30 is the middle of the label strip. High red and blue with little
    // green is the slider's own label colour.
    auto tickAt = [&](int x) {
        for (int column = std::max(x - 1, 0); column <= x; ++column) {
            const Merra::CColor c = canvas->at(column, 30);
            if (c.red >= 100 && c.blue >= 100 && c.green < 60)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(tickAt(0));    // below the minimum: at the minimum's place
    EXPECT_TRUE(tickAt(100));  // 10000 of 20000
    EXPECT_TRUE(tickAt(200));  // above the maximum: at the right edge
    EXPECT_FALSE(tickAt(50));
    // Text under the middle tick.
    bool text = false;
    // The shape of the letters depends on the font, so a small area is searched and one pixel is
    // enough. Requiring red shows that the text uses the slider's colour and not the green of
    // fx_label_color.
    for (int x = 90; x <= 110; ++x)
        for (int y = 37; y <= 44; ++y)
            text = text || canvas->at(x, y).red >= 100;
    EXPECT_TRUE(text);

    // A rebuild forgets the records with the views.
    editor->removeAll(true);
    // A new canvas is needed, as the old one still shows the ticks. The point checked lies on the
    // middle tick, so a label record that outlived its slider would show there.
    auto again = displaytest::makeCanvas(displaytest::Backend::kSoftware, 220, 60);
    again->paint(Merra::CColor(0, 0, 0, 255));
    editor->drawBackgroundRect(again->context(), Merra::CRect(0, 0, 220, 60));
    again->finish();
    EXPECT_TRUE(sameColour(again->at(100, 30), Merra::CColor(0, 0, 0, 255)));
}

TEST_F(FXEditorBase, RemovingAFramedViewNeedsItsExactRectangle)
{
    EffectRef<FXBaseChunkEffect> effect(new FXBaseChunkEffect);
    effect->createEditor();
    CFXGenericEditor* editor = effect->editor;
    auto* dial = new Merra::CView(Merra::CRect(5, 5, 25, 15));
    // The frame is added before the control, because later views are drawn on top.
    CBGView* frameView = editor->addFramedView(dial);
    editor->addView(dial);
    ASSERT_NE(frameView, nullptr);
    EXPECT_EQ(editor->getView(0), frameView);  // drawn under the control
    EXPECT_EQ(editor->getFramedViewCount(), 1);

    // The bottom edge is off by one, 16 instead of 15, and that is enough to leave the frame in
    // place.
    editor->removeFramedView(Merra::CRect(5, 5, 25, 16));
    EXPECT_EQ(editor->getFramedViewCount(), 1);
    EXPECT_EQ(editor->getNbViews(), 2);
    editor->removeFramedView(Merra::CRect(5, 5, 25, 15));
    EXPECT_EQ(editor->getFramedViewCount(), 0);
    EXPECT_EQ(editor->getNbViews(), 1);
    // Just the frame goes. The control it surrounded stays in the editor and has to be removed
    // separately.
    EXPECT_TRUE(editor->isChild(dial));
}

TEST_F(FXEditorBase, RemovedMixControlsLeaveNothingToPress)
{
    EffectRef<FXBaseChunkEffect> effect(new FXBaseChunkEffect);
    effect->createEditor();
    CFXGenericEditor* editor = effect->editor;
    Merra::CFrame frame(Merra::CRect(0, 0, 200, 100));
    auto* area = new Merra::CViewContainer(Merra::CRect(0, 0, 200, 100));
    frame.addView(area);
    effect->attachEditorContext(area);
    // This view lies outside the mix controls and is the control case: it has to stay reachable
    // after the removal.
    auto* keep = new Merra::CView(Merra::CRect(100, 10, 140, 50));
    editor->addView(keep);
    auto* dial = new Merra::CView(Merra::CRect(10, 10, 50, 50));
    // The overlay covers exactly the dial's rectangle and is added later, so it receives the press
    // at (30, 30). Removing it alone would uncover the dial, which is why the check below expects
    // no view there.
    auto* overlay = new Merra::CView(Merra::CRect(10, 10, 50, 50));
    auto* textBox = new Merra::CView(Merra::CRect(10, 55, 50, 65));
    editor->addView(dial);
    editor->addView(overlay);
    editor->addFramedView(textBox);
    editor->addView(textBox);
    ASSERT_EQ(editor->getViewAt(Merra::CPoint(30, 30)), overlay);

    editor->removeMixControls(dial, overlay, textBox);
    EXPECT_EQ(editor->getViewAt(Merra::CPoint(30, 30)), nullptr);
    EXPECT_EQ(editor->getViewAt(Merra::CPoint(30, 60)), nullptr);
    EXPECT_EQ(editor->getFramedViewCount(), 0);
    // Five views were in the editor: the kept one, the dial, the overlay, the text box and its
    // frame. Four of them are gone.
    EXPECT_EQ(editor->getNbViews(), 1);
    EXPECT_EQ(editor->getViewAt(Merra::CPoint(120, 30)), keep);
    // The editor is taken out of the area while the frame and the area still exist.
    effect->detachEditor();
}

}  // namespace
