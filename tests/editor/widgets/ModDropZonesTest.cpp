// The drop zones of modulation-aware views: which zones a dragged source lights, where a drop
// goes, and what a disabled view, a container and a foreign payload do.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ModWidgetFixtures.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CMidiDragContainer.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/engine/CoreNotifications.h"

namespace moddropzonestest {

namespace {

using Merra::CPoint;
using Merra::CRect;
using DropView = Merra::CModResponderViewTemplate<Merra::CView, Merra::IModDragNDropResponderMulti, 0>;
using DropContainer = Merra::CModResponderViewTemplate<Merra::CViewContainer, Merra::IModDragNDropResponderMulti, 1>;

// A payload of one reference, released with the holder.
struct HeldDrag {
    // Takes over the one reference the payload is created with and adds none. The holder must not
    // be copied, since each copy would release that same reference.
    explicit HeldDrag(Merra::CDragContainer* drag) : drag(drag) {}
    ~HeldDrag() { drag->forget(); }
    Merra::CDragContainer* drag;
};

class ModDropZones : public modwidgettest::ModWidgetTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first: the frame, the source and the targets below are all asked
        // of it.
        ModWidgetTest::SetUp();
        frame = makeFrame();
        velocity = source("MMX_MIDI_VELO");
        ASSERT_NE(velocity, nullptr);
        first = macroTarget(1);
        second = macroTarget(2);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }
    // The view belongs to the frame, so the returned pointer is good only until the frame's views
    // are removed at the end of the row.
    DropView* addDropView(const CRect& rect)
    {
        auto* view = new DropView(rect, frame.get());
        frame->addView(view);
        return view;
    }
    // Each call makes a new payload for the same source; the caller's holder releases it at the
    // end of its scope.
    HeldDrag velocityDrag() { return HeldDrag(Merra::CModDragContainer::create(velocity, CPoint(1, 1))); }

    std::unique_ptr<CFrameHack> frame;
    mod_source_t* velocity = nullptr;
    mod_target_t* first = nullptr;
    mod_target_t* second = nullptr;
};

TEST_F(ModDropZones, EdgeCases)
{
    struct Row {
        const char* name;
        std::function<void()> check;
    };
    // The checks capture the fixture by reference and run one after another in the loop below,
    // which clears views and routes between them. Each row may therefore count slots from zero.
    const Row rows[] = {
        {"all four edges of a zone are inside, a point just beyond them is not",
         [&] {
             DropView* view = addDropView(CRect(10, 10, 50, 30));
             view->setModTarget(first, view->getViewSize());
             HeldDrag held = velocityDrag();
             // One point on each edge of the zone from (10, 10) to (50, 30). The right and bottom
             // edges count as inside too, unlike in a half-open rectangle.
             for (const CPoint& p : {CPoint(10, 20), CPoint(50, 20), CPoint(30, 10), CPoint(30, 30)}) {
                 view->onDragMove(held.drag, p);
                 EXPECT_TRUE(view->hasHighlightedZone()) << p.x << ", " << p.y;
             }
             // A tenth of a unit beyond each edge, so a test that rounds the point to whole pixels
             // first would fail.
             for (const CPoint& p : {CPoint(9.9, 20), CPoint(50.1, 20), CPoint(30, 9.9), CPoint(30, 30.1)}) {
                 view->onDragMove(held.drag, p);
                 EXPECT_FALSE(view->hasHighlightedZone()) << p.x << ", " << p.y;
             }
             view->onDragLeave(held.drag, CPoint(30, 30));
             // The drag has left, so nothing is lit any more: the drop has to find the zone from
             // its own point, here the bottom right corner.
             EXPECT_TRUE(view->onDrop(held.drag, CPoint(50, 30)));
             EXPECT_TRUE(routes(velocity, first));
         }},
        {"two overlapping zones both light, the highlight and the drop take the first",
         [&] {
             DropView* view = addDropView(CRect(10, 10, 100, 40));
             // Added first on purpose with the second target, so that the order of adding, not the
             // number of the target, decides who wins.
             view->addModTarget(second, CRect(10, 10, 60, 40));
             view->addModTarget(first, CRect(40, 10, 100, 40));
             HeldDrag held = velocityDrag();
             // x 50 lies in both zones, since the first ends at 60 and the other begins at 40.
             view->onDragMove(held.drag, CPoint(50, 20));
             ASSERT_EQ(view->getZones().size(), 2u);
             EXPECT_TRUE(view->getZones()[0].highlighted);
             EXPECT_TRUE(view->getZones()[1].highlighted);
             EXPECT_EQ(modwidgettest::rectText(view->getHighlightedZoneRect()), "(10, 10, 60, 40)");
             displaytest::AggCanvas canvas(120, 50);
             canvas.paint(modwidgettest::kBackdrop);
             // Painted straight to a canvas, without the frame. x 30 belongs to the first zone
             // alone and x 80 to the other alone, so the two pixels tell which highlight was
             // drawn.
             view->draw(canvas.context());
             EXPECT_FALSE(modwidgettest::sameColour(canvas.at(30, 25), modwidgettest::kBackdrop)) << "the first zone";
             EXPECT_TRUE(modwidgettest::sameColour(canvas.at(80, 25), modwidgettest::kBackdrop)) << "only the first";
             EXPECT_TRUE(view->onDrop(held.drag, CPoint(50, 20)));
             EXPECT_TRUE(routes(velocity, second));
             EXPECT_FALSE(routes(velocity, first));
         }},
        {"a source dropped again on a target it modulates keeps its one slot as it was",
         [&] {
             DropView* view = addDropView(CRect(10, 10, 50, 30));
             view->setModTarget(first, view->getViewSize());
             HeldDrag held = velocityDrag();
             EXPECT_TRUE(view->onDrop(held.drag, CPoint(20, 20)));
             ASSERT_EQ(matrix()->getNumSlots(), 1);
             // A depth set by hand after the first drop; a slot that was made again or reset would
             // lose it.
             matrix()->setSlotStrength(0, 0.6f);
             const int32_t uses = velocity->useCount;
             // The repeated drop still answers true, as the source and target are connected, but
             // neither the slot count nor the source's use count may grow.
             EXPECT_TRUE(view->onDrop(held.drag, CPoint(20, 20)));
             EXPECT_EQ(matrix()->getNumSlots(), 1) << "no duplicate slot";
             EXPECT_EQ(matrix()->getSlot(0)->strength, 0.6f) << "the route's depth is kept";
             EXPECT_EQ(velocity->useCount, uses);
             EXPECT_EQ(matrix()->getRouteTable()->routeCount, 1);
         }},
        {"a disabled view lights nothing and answers a drop as handled without a route",
         [&] {
             DropView* view = addDropView(CRect(10, 10, 50, 30));
             view->setModTarget(first, view->getViewSize());
             view->setEnabled(false);
             HeldDrag held = velocityDrag();
             view->onDragEnter(held.drag, CPoint(20, 20));
             EXPECT_FALSE(view->hasHighlightedZone());
             const int before = notifiedCount(Notify::ModMatrixModified);
             // True means handled, not routed: the slot count stays 0 and no message goes out. A
             // payload of the wrong kind gets false instead.
             EXPECT_TRUE(view->onDrop(held.drag, CPoint(20, 20)));
             EXPECT_EQ(matrix()->getNumSlots(), 0);
             EXPECT_EQ(notifiedCount(Notify::ModMatrixModified), before) << "no assign on a disabled view";
         }},
        {"a container's drop outside its zones reaches the child under the point",
         [&] {
             auto* container = new DropContainer(CRect(100, 100, 200, 160), frame.get());
             frame->addView(container);
             // Zones and children of a container are given in its own coordinates. With the corner
             // at (100, 100), this zone covers 100 to 120 both ways in the frame.
             container->setModTarget(first, CRect(0, 0, 20, 20));
             auto* child = new DropView(CRect(40, 20, 80, 40), frame.get());
             container->addView(child);
             child->setModTarget(second, child->getViewSize());
             HeldDrag held = velocityDrag();
             // Sent through the frame so that the point is converted on the way: (150, 130)
             // becomes (50, 30) in the container, which misses its zone but lies within the
             // child's 40 to 80 by 20 to 40.
             frame->onDragMove(held.drag, CPoint(150, 130));
             EXPECT_FALSE(container->hasHighlightedZone());
             EXPECT_TRUE(child->hasHighlightedZone()) << "the child sees the drag in the container's coordinates";
             EXPECT_TRUE(frame->onDrop(held.drag, CPoint(150, 130)));
             EXPECT_TRUE(routes(velocity, second));
             EXPECT_FALSE(routes(velocity, first));
             EXPECT_FALSE(child->hasHighlightedZone()) << "the drop ends with a leave";
             // (110, 110) becomes (10, 10), inside the container's own zone and outside the child,
             // so this time the container takes the drop.
             frame->onDragMove(held.drag, CPoint(110, 110));
             EXPECT_TRUE(container->hasHighlightedZone()) << "the container's zone is relative to its corner";
             EXPECT_TRUE(frame->onDrop(held.drag, CPoint(110, 110)));
             EXPECT_TRUE(routes(velocity, first));
         }},
        {"a payload other than a modulation source lights nothing and makes no route",
         [&] {
             DropView* view = addDropView(CRect(10, 10, 50, 30));
             view->setModTarget(first, view->getViewSize());
             HeldDrag midi(new Merra::CMidiDragContainer(7, CPoint(1, 1)));
             // The point is well inside the zone, so only the kind of payload can be the reason
             // for the refusal.
             view->onDragMove(midi.drag, CPoint(20, 20));
             EXPECT_FALSE(view->hasHighlightedZone());
             EXPECT_FALSE(view->onDrop(midi.drag, CPoint(20, 20)));
             // The plain base class, as a second kind of foreign payload: anything that is not a
             // modulation source has to be turned down.
             HeldDrag text(new Merra::CDragContainer());
             view->onDragMove(text.drag, CPoint(20, 20));
             EXPECT_FALSE(view->hasHighlightedZone());
             EXPECT_FALSE(view->onDrop(text.drag, CPoint(20, 20)));
             EXPECT_EQ(matrix()->getNumSlots(), 0);
         }},
        {"a macro dragged onto its own target lights nothing and makes no route",
         [&] {
             mod_source_t* macro = source("MMX_Macro 0");
             ASSERT_NE(macro, nullptr);
             // The source's name counts from 0 and the parameter from 1, so this macro belongs to
             // macroTarget(1). The refusal below depends on that match.
             ASSERT_EQ(macro->parameterId, 1);
             DropView* own = addDropView(CRect(10, 10, 50, 30));
             own->setModTarget(first, own->getViewSize());
             DropView* other = addDropView(CRect(60, 10, 100, 30));
             other->setModTarget(second, other->getViewSize());
             HeldDrag held(Merra::CModDragContainer::create(macro, CPoint(1, 1)));
             own->onDragMove(held.drag, CPoint(20, 20));
             EXPECT_FALSE(own->hasHighlightedZone());
             EXPECT_FALSE(own->onDrop(held.drag, CPoint(20, 20)));
             // The same payload over the neighbouring view, to show that the refusal concerns the
             // pair of source and target, not macros in general. Nothing is dropped here, so no
             // slot appears.
             other->onDragMove(held.drag, CPoint(70, 20));
             EXPECT_TRUE(other->hasHighlightedZone()) << "another macro's target takes it";
             EXPECT_EQ(matrix()->getNumSlots(), 0);
         }},
        {"a view without a matrix lights but routes nothing; no target gives no zone",
         [&] {
             DropView* view = addDropView(CRect(10, 10, 50, 30));
             // A copy of the record without its core. The view finds its matrix through the
             // target's core, so this target leaves it with none.
             mod_target_t loose = *first;
             loose.core = nullptr;
             view->setModTarget(&loose, view->getViewSize());
             EXPECT_EQ(view->getModHandler(), nullptr);
             HeldDrag held = velocityDrag();
             // The drop still counts as taken although there is no matrix to hold a route.
             EXPECT_TRUE(view->onDrop(held.drag, CPoint(20, 20)));
             EXPECT_EQ(matrix()->getNumSlots(), 0);
             // Clears the zone, and with it the view's pointer to the local copy, before that copy
             // goes out of scope.
             view->setModTarget(nullptr, view->getViewSize());
             EXPECT_TRUE(view->getZones().empty());
             // Going through the parameter finds the real target, whose core gives the view its
             // matrix back.
             view->setModTargetFromParameter(macroParameter(3), CRect(1, 2, 3, 4));
             ASSERT_EQ(view->getZones().size(), 1u);
             EXPECT_EQ(view->getZones()[0].target, macroTarget(3));
             EXPECT_EQ(view->getModHandler(), matrix());
             // For a target that already has a zone, this moves the zone to the new rectangle.
             view->setModTargetRect(macroTarget(3), CRect(5, 6, 7, 8));
             EXPECT_EQ(modwidgettest::rectText(view->getZones()[0].rect), "(5, 6, 7, 8)");
         }},
    };
    for (const Row& row : rows) {
        // Puts the row's name into the message of any failure, since all rows share one test.
        SCOPED_TRACE(row.name);
        row.check();
        // The views go first and their zones with them, then the slots. The table is rebuilt last,
        // because clearing the slots alone would leave it describing the old routes.
        frame->removeAll();
        matrix()->clearAllSlots();
        matrix()->rebuildRouteTable();
    }
}

TEST_F(ModDropZones, InstancesNameTheirBaseChainAndCopyTheirZones)
{
    // A local view without a frame: type names, zones and copying need no parent.
    DropView view(CRect(0, 0, 10, 10), nullptr);
    view.addModTarget(first, CRect(1, 1, 5, 5));
    // Set by hand, so that the copy can be checked for its matrix as well as its zones.
    view.setModHandler(matrix());
    EXPECT_STREQ(view.getClassName(), "CModResponderViewTemplate");
    EXPECT_TRUE(view.isTypeOf("CModResponderViewTemplate"));
    EXPECT_TRUE(view.isTypeOf("CView"));
    // The copy belongs to the caller, here to the unique_ptr, and is separate from the view it was
    // made from.
    std::unique_ptr<Merra::CView> copy(view.newCopy());
    // The copy comes back as a plain CView. The cast succeeds only if the whole template type was
    // copied and not just its base part.
    auto* copied = dynamic_cast<DropView*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->getZones().size(), 1u);
    EXPECT_EQ(copied->getZones()[0].target, first);
    EXPECT_EQ(copied->getModHandler(), matrix());

    // The template passes its arguments on to the constructor of whichever base it wraps, so each
    // of the views below is built with its base's own list.
    Merra::CModResponderViewTemplate<Merra::CCustomOptionMenu, Merra::IModDragNDropResponderMulti, 0> menu(
        CRect(0, 0, 10, 10), nullptr, nullptr, nullptr, 0);
    // The template's name comes first and the question then goes on to the base class, so code
    // that asks for a COptionMenu or a CControl still recognises the wrapped view.
    for (const char* name : {"CModResponderViewTemplate", "COptionMenu", "CParamDisplay", "CControl", "CView"})
        EXPECT_TRUE(menu.isTypeOf(name)) << name;
    Merra::CModResponderViewTemplate<Merra::Merra_TextEdit, Merra::IModDragNDropResponderMulti, 0> edit(
        CRect(0, 0, 10, 10), 0, nullptr, nullptr, 0u, nullptr);
    for (const char* name : {"CModResponderViewTemplate", "Merra_TextEdit", "CTextEdit", "CParamDisplay", "CControl", "CView"})
        EXPECT_TRUE(edit.isTypeOf(name)) << name;
    Merra::CModResponderViewTemplate<Merra::CControl, Merra::IModDragNDropResponderMulti, 0> control(
        CRect(0, 0, 10, 10), nullptr, nullptr, 0);
    control.addModTarget(second, CRect(0, 0, 10, 10));
    EXPECT_TRUE(control.isTypeOf("CControl"));
    std::unique_ptr<Merra::CView> controlCopy(control.newCopy());
    // Cast to the responder interface, which is how zones are reached without knowing which view
    // class is underneath.
    auto* copiedControl = dynamic_cast<Merra::IModDragNDropResponderMulti*>(controlCopy.get());
    ASSERT_NE(copiedControl, nullptr);
    // The zone travels with the copy for a control base too, not only for the plain view above.
    EXPECT_EQ(copiedControl->getZones().size(), 1u);
    Merra::CModResponderViewTemplate<Merra::Merra_ActionButton, Merra::IModDragNDropResponderMulti, 0> button(
        CRect(0, 0, 10, 10), nullptr, static_cast<CControlListener*>(nullptr), 0, nullptr, 0, false, 1.0f);
    EXPECT_TRUE(button.isTypeOf("CModResponderViewTemplate"));
    EXPECT_TRUE(button.isTypeOf("CControl"));
    DropContainer container(CRect(0, 0, 10, 10), nullptr);
    EXPECT_TRUE(container.isTypeOf("CViewContainer"));
    // The counter-check: a type outside the base chain must be denied, so the answers above are
    // not simply true for every name.
    EXPECT_FALSE(container.isTypeOf("CControl"));
}

}  // namespace

}  // namespace moddropzonestest
