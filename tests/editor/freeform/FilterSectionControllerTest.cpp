// The split strip through the fake window system: the grab distance, the drag to either end with
// its labels, and the drag as one edit gesture of the split parameter (one undo step).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FreeformFixtures.h"
#include "support/DisplayCanvas.h"

namespace {

using freeformtest::FreeformViewsTest;

class FilterSectionControllerTest : public FreeformViewsTest {
protected:
    // The handle's x in the frame.
    double handleX() const { return 100.0 + split->getHandle(); }
    void setSplit(double value)
    {
        splitParameter()->setNormalized(value, 4);
        split->updateFromParameter(splitParameter());
    }
    // Label pixels (bright, not the white handle line) of the strip drawn alone, by column.
    std::vector<int> labelColumns()
    {
        displaytest::AggCanvas canvas(720, 340);
        canvas.paint(Merra::CColor(0, 0, 0, 255));
        split->draw(canvas.context());
        canvas.finish();
        std::vector<int> columns;
        const int handle = int(handleX());
        for (int x = 103; x < 611; ++x) {
            if (std::abs(x - handle) <= 1)
                continue;
            for (int y = 312; y < 324; ++y) {
                const Merra::CColor c = canvas.at(x, y);
                if (int(c.red) + c.green + c.blue > 250) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }
    static bool anyBetween(const std::vector<int>& columns, int from, int to)
    {
        for (int x : columns)
            if (x >= from && x < to)
                return true;
        return false;
    }
};

TEST_F(FilterSectionControllerTest, DraggingToEitherEndSetsTheSplitAndHidesThatSidesLabel)
{
    setSplit(0.5);
    ASSERT_EQ(split->getHandle(), 256);
    const std::vector<int> both = labelColumns();
    EXPECT_TRUE(anyBetween(both, 200, 260)) << "\"A\" centred in the left part";
    EXPECT_TRUE(anyBetween(both, 460, 520)) << "\"B\" centred in the right part";

    struct EndCase {
        const char* name;
        double toX;
        double value;
        int32_t handle;
    };
    const std::vector<EndCase> cases = {
        {"fully left", 20.0, 0.0, 0},
        {"fully right", 700.0, 1.0, 513},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t steps = undoSteps();
        const double from = handleX();
        press(from, 318);
        EXPECT_TRUE(split->isDragging());
        moveTo((from + c.toX) / 2, 318);
        moveTo(c.toX, 318);
        release(c.toX, 318);
        EXPECT_FALSE(split->isDragging());
        EXPECT_EQ(split->getHandle(), c.handle);
        EXPECT_DOUBLE_EQ(splitParameter()->getNormalized(), c.value);
        ASSERT_EQ(undoSteps(), steps + 1) << "the drag is one edit gesture";
        EXPECT_EQ(lastStepName().rfind("param. change: ", 0), 0u) << lastStepName();

        const std::vector<int> labels = labelColumns();
        EXPECT_FALSE(labels.empty()) << "the other side's label";
        if (c.handle == 0)
            EXPECT_FALSE(anyBetween(labels, 103, 300)) << "no \"A\" at the left";
        else
            EXPECT_FALSE(anyBetween(labels, 400, 611)) << "no \"B\" at the right";
    }
}

TEST_F(FilterSectionControllerTest, APressFiveOrMorePixelsFromTheHandleStartsNothing)
{
    setSplit(0.5);
    const double handle = handleX();
    struct GrabCase {
        double offset;
        bool grabs;
    };
    const std::vector<GrabCase> cases = {{-5, false}, {5, false}, {40, false}, {-4, true}, {4, true}};
    for (const GrabCase& c : cases) {
        SCOPED_TRACE(c.offset);
        const int32_t steps = undoSteps();
        press(handle + c.offset, 318);
        EXPECT_EQ(split->isDragging(), c.grabs);
        release(handle + c.offset, 318);
        EXPECT_FALSE(split->isDragging());
        // A grab moves the handle to the pointer: one change, one step.
        EXPECT_EQ(splitParameter()->getNormalized() != 0.5, c.grabs);
        EXPECT_EQ(undoSteps(), steps + (c.grabs ? 1 : 0));
        setSplit(0.5);
    }

    // Hovering within reach of the handle is noticed without a button.
    send(gui::RawInput::kMotion, handle + 2, 318, 0, 0);
    EXPECT_TRUE(split->isHovering());
    send(gui::RawInput::kMotion, handle + 30, 318, 0, 0);
    EXPECT_FALSE(split->isHovering());
}

}  // namespace
