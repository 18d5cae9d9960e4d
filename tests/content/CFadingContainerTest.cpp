// The fading container: shown and hidden as a whole, its children keep their own visibility;
// presses and moves reach the children and are answered handled even where no child is.
#include <gtest/gtest.h>

#include "lib/Merra_CView.h"
#include "source/content/CFadingContainer.h"

namespace {

// Counts what reaches it but answers not handled, so a handled answer in the test must come from
// the container.
class FadingContainerChild : public Merra::CView {
public:
    FadingContainerChild() : CView(Merra::CRect(10, 10, 30, 30)) {}
    Merra::CMouseEventResult onMouseDown(Merra::CPoint&, const Merra::CButtonState&) override
    {
        ++presses;
        return Merra::kMouseEventNotHandled;
    }
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint&, const Merra::CButtonState&) override
    {
        ++moves;
        return Merra::kMouseEventNotHandled;
    }
    int presses = 0;
    int moves = 0;
};

}  // namespace

TEST(CFadingContainer, HidesItselfAloneAndAnswersEveryPressAndMoveAsHandled)
{
    auto* container = new CFadingContainer(Merra::CRect(0, 0, 100, 100), nullptr);
    auto* child = new FadingContainerChild();
    container->addView(child);
    // It lies on the same rectangle as the first child and is added after it, so if a hidden view
    // still took presses, the first child's count could stay at 0.
    auto* hiddenChild = new FadingContainerChild();
    hiddenChild->setVisible(false);
    container->addView(hiddenChild);

    container->setVisible(false);
    EXPECT_FALSE(container->isVisible());
    EXPECT_TRUE(child->isVisible()) << "not recursive";
    container->setVisible(true);
    EXPECT_TRUE(container->isVisible());
    EXPECT_FALSE(hiddenChild->isVisible()) << "a hidden child stays hidden";

    // Both points lie inside the container, but (80, 80) is outside the children's 10 to 30, so
    // there the container has to answer for itself.
    Merra::CPoint onChild(20, 20), onNothing(80, 80);
    EXPECT_EQ(container->onMouseDown(onChild, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(child->presses, 1) << "the child had it first";
    // The press is ended before the next one, so that the second does not meet a container still
    // busy with the first.
    container->onMouseUp(onChild, Merra::kLButton);
    EXPECT_EQ(container->onMouseDown(onNothing, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(container->onMouseMoved(onChild, 0), Merra::kMouseEventHandled);
    EXPECT_GE(child->moves, 1);
    EXPECT_EQ(container->onMouseMoved(onNothing, 0), Merra::kMouseEventHandled);
    container->forget();
}
