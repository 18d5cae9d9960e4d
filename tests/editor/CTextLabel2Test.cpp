// The callback label: its five mouse operations answer what their callbacks answer, and without
// callbacks mouse down asks for no further events of the click.
#include "source/editor/widgets/CTextLabel2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Merra::CPoint;
using Merra::CRect;

TEST(CTextLabel2, WithoutCallbacksMouseDownAnswers3AndTheOthers1)
{
    Merra::CTextLabel2 label(CRect(0, 0, 40, 10), "x");
    CPoint where(5, 5);
    EXPECT_EQ(label.onMouseDown(where, Merra::kLButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(label.onMouseMoved(where, 0), Merra::kMouseEventHandled);
    EXPECT_EQ(label.onMouseUp(where, 0), Merra::kMouseEventHandled);
    EXPECT_EQ(label.onMouseExited(where, 0), Merra::kMouseEventHandled);
    EXPECT_EQ(label.onMouseEntered(where, 0), Merra::kMouseEventHandled);

    std::vector<std::string> calls;
    auto answer = [&](const char* name, Merra::CMouseEventResult result) {
        return [&calls, name, result](CPoint& at, const Merra::CButtonState&) {
            calls.push_back(std::string(name) + "@" + std::to_string(int(at.x)));
            return result;
        };
    };
    label.mouseDownCallback = answer("down", Merra::kMouseEventNotHandled);
    label.mouseMovedCallback = answer("moved", Merra::kMouseEventNotHandled);
    label.mouseUpCallback = answer("up", Merra::kMouseEventNotHandled);
    label.mouseExitedCallback = answer("exited", Merra::kMouseEventNotHandled);
    label.mouseEnteredCallback = answer("entered", Merra::kMouseEventNotHandled);
    EXPECT_EQ(label.onMouseDown(where, Merra::kLButton), Merra::kMouseEventNotHandled);
    EXPECT_EQ(label.onMouseMoved(where, 0), Merra::kMouseEventNotHandled);
    EXPECT_EQ(label.onMouseUp(where, 0), Merra::kMouseEventNotHandled);
    EXPECT_EQ(label.onMouseExited(where, 0), Merra::kMouseEventNotHandled);
    EXPECT_EQ(label.onMouseEntered(where, 0), Merra::kMouseEventNotHandled);
    EXPECT_EQ(calls, (std::vector<std::string>{"down@5", "moved@5", "up@5", "exited@5", "entered@5"}));
}

}  // namespace
