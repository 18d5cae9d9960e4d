// Labels: the growing text buffer, null texts, copies, the multi-line layout on its ink rows,
// the framework label's parameter name, and the class names and type chains.
#include "lib/Merra_CTextLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/DisplayCanvas.h"
#include "support/ViewTreeFixtures.h"

using Merra::CRect;
using Merra::CTextLabel;
using Merra::CTextLabelMultiLine;
using Merra::Merra_Label;

TEST(CTextLabel, TheBufferGrowsToTwiceATextThatDoesNotFitAndNeverShrinks)
{
    // 300 characters do not fit the starting capacity of 255, so the buffer is replaced by one of
    // 2 * 300 = 600.
    CTextLabel label(CRect(0, 0, 50, 20), std::string(300, 'a').c_str());
    EXPECT_EQ(label.getCapacity(), 600);
    EXPECT_EQ(std::string(label.getText()), std::string(300, 'a'));
    const char* buffer = label.getText();
    // Ten characters fit in 600, so the text goes into the buffer already there and the pointer
    // taken above must still match.
    label.setText("0123456789");
    EXPECT_EQ(label.getCapacity(), 600);
    EXPECT_EQ(label.getText(), buffer) << "the same buffer";
    EXPECT_STREQ(label.getText(), "0123456789");
    // One character more than the capacity forces a new buffer of 2 * 601 = 1202. The pointer kept
    // in buffer belongs to the old one and must not be read after this.
    label.setText(std::string(601, 'b').c_str());
    EXPECT_EQ(label.getCapacity(), 1202);
    EXPECT_EQ(std::string(label.getText()), std::string(601, 'b'));

    CTextLabel fresh(CRect(0, 0, 50, 20));
    EXPECT_EQ(fresh.getCapacity(), 255);
    EXPECT_STREQ(fresh.getText(), "");
    EXPECT_TRUE(fresh.isDirty());
}

TEST(CTextLabel, ANullTextKeepsTheTextAndMarksDirty)
{
    CTextLabel label(CRect(0, 0, 50, 20), "Drive");
    // The flag is cleared first because a new label starts dirty, which would hide whether setText
    // sets it.
    label.setDirty(false);
    label.setText(nullptr);
    EXPECT_STREQ(label.getText(), "Drive");
    EXPECT_TRUE(label.isDirty());
}

TEST(CTextLabel, ACopyHoldsTheTextInABufferOfTwiceItsLength)
{
    CTextLabelMultiLine label(CRect(0, 0, 50, 20), "one\ntwo");
    // Size 14 differs from the default, so the 10 expected of the copy shows that the size is not
    // carried over.
    label.setFont(label.getFont(), 14);
    std::unique_ptr<Merra::CView> view(label.newCopy());
    auto* copy = dynamic_cast<CTextLabelMultiLine*>(view.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getText(), "one\ntwo");
    EXPECT_NE(copy->getText(), label.getText());
    // The text counts 7 characters with its line break, so 2 * 7 = 14. The copy is sized from the
    // text and does not start at 255; the font size 14 above has no part in it.
    EXPECT_EQ(copy->getCapacity(), 14);
    EXPECT_EQ(copy->getFontSize(), 10);
    EXPECT_TRUE(copy->isDirty());
}

namespace {

// Writes down each line the multi-line drawing hands on, and draws it.
class LineRecorder : public Merra::CDrawContext_AGG {
public:
    LineRecorder() : CDrawContext_AGG(nullptr, nullptr, nullptr) {}
    // Recording before handing on keeps the real drawing, so one run gives both the boxes asked
    // for and the ink they leave.
    float drawString(const char* text, const CRect& rect, bool useFontColour, Merra::CTextAlignment alignment) override
    {
        lines.push_back(text);
        boxes.push_back(rect);
        return CDrawContext_AGG::drawString(text, rect, useFontColour, alignment);
    }
    std::vector<std::string> lines;
    std::vector<CRect> boxes;
};

struct MultiLineRun {
    std::vector<std::string> lines;
    std::vector<CRect> boxes;
    int inkTop = -1;
    std::vector<int> inkRows;
};

// A label 35 pixels high at font size 10 on a black buffer, white ink.
MultiLineRun drawMultiLine(const char* text)
{
    // The buffer goes on ten rows below the label, which ends at 40, so ink past its bottom edge
    // has rows to show up in.
    constexpr int width = 60, height = 50;
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 0);
    Merra::CAggRenderer renderer;
    renderer.attach(pixels.data(), width, height, width * 4);
    LineRecorder context;
    context.setRenderer(&renderer);
    context.resetClipRect();
    context.clear(Merra::CColor(0, 0, 0, 255));
    CTextLabelMultiLine label(CRect(0, 5, 60, 40), text, nullptr, Merra::kNoFrame);
    label.draw(&context);
    EXPECT_FALSE(label.isDirty());
    MultiLineRun run{context.lines, context.boxes, -1, {}};
    for (int y = 0; y < height; ++y) {
        bool inked = false;
        // One byte of each four-byte pixel is enough because the ink is white on black; the
        // threshold of 64 drops the faint edge pixels.
        for (int x = 0; x < width; ++x)
            inked = inked || pixels[(size_t(y) * width + x) * 4] > 64;
        if (inked) {
            run.inkRows.push_back(y);
            if (run.inkTop < 0)
                run.inkTop = y;
        }
    }
    // standardFont is shared by the labels that use it, so its size is put back for the tests that
    // run later in the process.
    Merra::standardFont.setSize(Merra::CFontDesc::kDefaultSize);
    return run;
}

}  // namespace

TEST(CTextLabelMultiLine, FourLinesShowTheFirstThreeFromTheTopAndTwoLinesAreCentred)
{
    // Lines are 10 apart, so the tops are 5, 15 and 25. A fourth would run from 35 to 45, past the
    // bottom at 40, and is left out.
    const MultiLineRun four = drawMultiLine("I\nI\nI\nI");
    EXPECT_EQ(four.lines, (std::vector<std::string>{"I", "I", "I"}));
    ASSERT_EQ(four.boxes.size(), 3u);
    EXPECT_DOUBLE_EQ(four.boxes[0].top, 5.0);
    EXPECT_DOUBLE_EQ(four.boxes[1].top, 15.0);
    EXPECT_DOUBLE_EQ(four.boxes[2].top, 25.0);
    ASSERT_FALSE(four.inkRows.empty());
    EXPECT_LT(four.inkRows.back(), 40) << "nothing below the label";

    const MultiLineRun two = drawMultiLine("I\nI");
    EXPECT_EQ(two.lines, (std::vector<std::string>{"I", "I"}));
    ASSERT_EQ(two.boxes.size(), 2u);
    // Two lines take 20 of the 35 pixels; half of the remaining 15 goes above them, giving 5 + 7.5
    // = 12.5.
    EXPECT_DOUBLE_EQ(two.boxes[0].top, 12.5) << "7.5 below the top";
    EXPECT_DOUBLE_EQ(two.boxes[1].top, 22.5);
    // The same glyph in a box 7.5 lower inks 7 or 8 rows lower.
    ASSERT_GE(four.inkTop, 0);
    ASSERT_GE(two.inkTop, 0);
    EXPECT_NEAR(two.inkTop - four.inkTop, 7.5, 1.0);
}

TEST(Merra_Label, ShowsTheBoundParametersNameAfterItsUpdateAndOnlyRedrawsForOthers)
{
    viewtree::FakeParameter cutoff("Cutoff");
    viewtree::FakeParameter resonance("Resonance");
    // Binding alone does not fetch the name: the label holds its own text until an update arrives
    // for its parameter.
    Merra_Label label(CRect(0, 0, 80, 16), "label", nullptr, 0, &cutoff);
    EXPECT_EQ(label.getParameter(), &cutoff);
    EXPECT_EQ(label.getHoriAlign(), Merra::kLeftText);
    EXPECT_EQ(label.getFontSize(), 10);
    EXPECT_EQ(label.getFont(), &Merra::standardFont);

    label.setDirty(false);
    // resonance is not the bound parameter, so its name is not taken over, yet the label still
    // asks to be redrawn.
    label.updateFromParameter(&resonance);
    EXPECT_STREQ(label.getText(), "label");
    EXPECT_TRUE(label.isDirty());
    label.setDirty(false);
    label.updateFromParameter(nullptr);
    EXPECT_STREQ(label.getText(), "label");
    EXPECT_TRUE(label.isDirty());
    label.updateFromParameter(&cutoff);
    EXPECT_STREQ(label.getText(), "Cutoff");
}

TEST(CTextLabel, ClassNamesAndTypeChains)
{
    CTextLabel label(CRect(0, 0, 10, 10));
    CTextLabelMultiLine multi(CRect(0, 0, 10, 10));
    Merra_Label own(CRect(0, 0, 10, 10));
    EXPECT_STREQ(label.getClassName(), "CTextLabel");
    EXPECT_STREQ(multi.getClassName(), "CTextLabelMultiLine");
    EXPECT_STREQ(own.getClassName(), "Merra_Label");
    for (const char* name : {"CTextLabel", "CParamDisplay", "CControl", "CView"}) {
        EXPECT_TRUE(label.isTypeOf(name)) << name;
        EXPECT_TRUE(multi.isTypeOf(name)) << name;
        EXPECT_TRUE(own.isTypeOf(name)) << name;
    }
    EXPECT_TRUE(multi.isTypeOf("CTextLabelMultiLine"));
    EXPECT_TRUE(own.isTypeOf("Merra_Label"));
    EXPECT_FALSE(label.isTypeOf("CTextLabelMultiLine"));
    EXPECT_FALSE(multi.isTypeOf("Merra_Label"));
    EXPECT_FALSE(own.isTypeOf("CTextLabelMultiLine"));
}
