// The envelope preview: its time label at the host tempo, its stage widths, its placement for
// amplifier and filter envelopes, and the red mark of a voice in sustain, on a CPU canvas.
#include <gtest/gtest.h>

#include <string>

#include "ShaperPanelFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CSkinFile.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"

namespace analogenvelopepreviewtest {

using Merra::CAnalogEnvelopePreview;
using Merra::CColor;
using Merra::CRect;
using shaperpaneltest::brightness;

// One row of the label table: a stage time in milliseconds, the normalized value that sets how far
// it may lie from a note length, the tempo, and the expected text.
struct TimeLabelCase {
    int32_t ms;
    float normalized;
    float tempo;
    const char* text;
};

// The rows pair equal times with different normalized values because the tolerance grows with that
// value. At 120 BPM a quarter is 500 ms, so 500 is named at 0.3, while 700 lies too far from both
// 500 and 1000 and stays plain.
TEST(EnvelopeTimeLabel, NamesTheNoteLengthWithinItsTolerance)
{
    const TimeLabelCase cases[] = {
        {500, 0.3f, 120.0f, "~1/4 (500 ms)"},
        {1000, 0.3f, 120.0f, "~1/2 (1000 ms)"},
        {700, 0.3f, 120.0f, "700 ms"},
        // 480 ms is 882 samples from a quarter note: named once the tolerance passes 882.
        {480, 0.0f, 120.0f, "480 ms"},
        {480, 0.50f, 120.0f, "480 ms"},
        {480, 0.502f, 120.0f, "~1/4 (480 ms)"},
        {480, 1.0f, 120.0f, "~1/4 (480 ms)"},
        {62, 0.0f, 120.0f, "~1/32 (62 ms)"},
        {8000, 0.0f, 120.0f, "~4/1 (8000 ms)"},
        {250, 0.0f, 240.0f, "~1/4 (250 ms)"},
        // No tempo from the host counts as 120.
        {500, 0.0f, 0.0f, "~1/4 (500 ms)"},
        {0, 0.0f, 120.0f, "0 ms"},
    };
    for (const TimeLabelCase& c : cases) {
        char text[64];
        Merra::formatEnvelopeTime(text, sizeof text, c.ms, c.normalized, c.tempo);
        EXPECT_STREQ(text, c.text) << c.ms << " ms at n " << c.normalized << ", " << c.tempo << " BPM";
    }
}

// Begins and ends edits through the open editor, so the pop-up is reached the way a control
// reaches it.
class EnvelopePopUp : public shaperpaneltest::ShaperPanelInEditor {
protected:
    CQuorvelParam* envelopeParameter(int32_t index, int32_t envelope = 0)
    {
        return core().getModuleParam(kParamKindAnalogEnvelope, envelope, index);
    }
    // The value stays as it is; the begin and end alone bring up the pop-up for this parameter. It
    // is still visible after the end, so tests can inspect it afterwards.
    void edit(CQuorvelParam* parameter)
    {
        editor()->beginEdit(parameter);
        editor()->endEdit(parameter);
    }
    // Bright pixels in the time label's rectangle.
    int labelInk(const displaytest::Canvas& canvas)
    {
        // The rectangle is anchored to the display's top right corner, 75 pixels wide and 12 high,
        // so a curve running through that corner would be counted as ink too.
        const CRect d = envelopePopUp->getDisplayRect();
        int ink = 0;
        for (int y = int(d.top) + 3; y < int(d.top) + 15; ++y)
            for (int x = int(d.right) - 78; x < int(d.right) - 3; ++x)
                ink += brightness(canvas.at(x, y)) > 450;
        return ink;
    }
};

TEST_F(EnvelopePopUp, TimeEditsShowTheLabelCurveAndSustainEditsShowNone)
{
    // With sustain at zero the curve stays low on the right side, out of the label's rectangle;
    // otherwise the zero count below could fail on the curve itself.
    envelopeParameter(CAnalogEnvelopeBase::kSustain)->setNormalized(0.0, 1);
    edit(envelopeParameter(CAnalogEnvelopeBase::kDecay));
    EXPECT_TRUE(envelopePopUp->isVisible());
    EXPECT_GT(labelInk(*drawAlone(envelopePopUp, "envelope-decay")), 10);
    for (int32_t index : {CAnalogEnvelopeBase::kDecayCurve, CAnalogEnvelopeBase::kSustain}) {
        edit(envelopeParameter(index));
        EXPECT_EQ(labelInk(*drawAlone(envelopePopUp, "envelope-no-label")), 0) << "parameter " << index;
    }
}

// Stage s runs from point s to point s + 1. With no time to show, attack and hold shrink to
// nothing, while decay, sustain and release keep 10, 24 and 20.
TEST_F(EnvelopePopUp, AllTimesAtZeroLeaveTheFixedWidths)
{
    for (int32_t index : {CAnalogEnvelopeBase::kAttack, CAnalogEnvelopeBase::kHold, CAnalogEnvelopeBase::kDecay,
                          CAnalogEnvelopeBase::kRelease})
        envelopeParameter(index)->setNormalized(0.0, 1);
    edit(envelopeParameter(CAnalogEnvelopeBase::kAttack));
    const CAnalogEnvelopePreview::Shape shape = envelopePopUp->computeShape();
    const float widths[5] = {0, 0, 10, 24, 20};
    for (int32_t s = 0; s < 5; ++s)
        EXPECT_FLOAT_EQ(shape.widths[s], widths[s]) << "stage " << s;
    const CRect d = envelopePopUp->getDisplayRect();
    // Two stages of zero width put the ends of attack and hold on the left edge, on top of each
    // other.
    EXPECT_DOUBLE_EQ(shape.points[1].x, d.left);
    EXPECT_DOUBLE_EQ(shape.points[2].x, d.left);
    EXPECT_NEAR(shape.points[5].x, d.right, 1e-3);
    drawAlone(envelopePopUp, "envelope-zero-times");
}

TEST_F(EnvelopePopUp, AmplifierAndFilterEnvelopesHaveTheirOwnPlaces)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // Envelope 1 stands for the amplifier kind and envelope 5 for the filter kind; the same pop-up
    // moves between the two places.
    edit(envelopeParameter(CAnalogEnvelopeBase::kRelease, 1));
    EXPECT_EQ(shaperpaneltest::rectText(envelopePopUp->getViewSize()),
              shaperpaneltest::rectText(skin->getRect("popup.envelope.amp.pos")));
    EXPECT_TRUE(envelopePopUp->isAmplifierEnvelope());
    edit(envelopeParameter(CAnalogEnvelopeBase::kRelease, 5));
    EXPECT_EQ(shaperpaneltest::rectText(envelopePopUp->getViewSize()),
              shaperpaneltest::rectText(skin->getRect("popup.envelope.filter.pos")));
    EXPECT_FALSE(envelopePopUp->isAmplifierEnvelope());
    CRect display = skin->getRect("popup.envelope.display.pos");
    // The skin gives the display relative to the pop-up, so it is shifted by the pop-up's corner
    // before the comparison.
    display.offset(Merra::CPoint(envelopePopUp->getViewSize().left, envelopePopUp->getViewSize().top));
    EXPECT_EQ(shaperpaneltest::rectText(envelopePopUp->getDisplayRect()), shaperpaneltest::rectText(display));
    drawAlone(envelopePopUp, "envelope-filter");
}

TEST_F(EnvelopePopUp, AHeldVoiceInSustainShowsTheRedSustainLine)
{
    // Zero times let the voice reach sustain within the 12 blocks of 256 samples, 3072 in all,
    // rendered below.
    for (int32_t index : {CAnalogEnvelopeBase::kAttack, CAnalogEnvelopeBase::kHold, CAnalogEnvelopeBase::kDecay})
        envelopeParameter(index)->setNormalized(0.0, 1);
    envelopeParameter(CAnalogEnvelopeBase::kSustain)->setNormalized(0.5, 1);
    // The edit stays open while the note sounds and is ended only after the last drawing.
    editor()->beginEdit(envelopeParameter(CAnalogEnvelopeBase::kSustain));
    const CAnalogEnvelopePreview::Shape shape = envelopePopUp->computeShape();
    // Halfway between points 3 and 4 lies the middle of the sustain stage. The pixel is fixed
    // before the note, and the same one is read with and without a voice.
    const int x = int((shape.points[3].x + shape.points[4].x) / 2);
    const int y = int(shape.points[3].y);
    // The conditional gives 0 when green exceeds 100, so this passes only if the idle pixel is not
    // the red mark.
    EXPECT_LT(drawAlone(envelopePopUp, "envelope-idle")->at(x, y).green > 100 ? 0 : 1, 1) << "no mark without a voice";

    core().playKeyboardNote(60, 1.0f);
    enginetest::HostBlocks blocks(256);
    for (int32_t b = 0; b < 12; ++b)
        blocks.process(core(), 256);
    ASSERT_NE(envelopePopUp->getEnvelope(), nullptr);
    // No stage has the value -1, so a call that writes nothing fails the check on the stage.
    int32_t stage = -1;
    float position = 0.0f;
    envelopePopUp->getEnvelope()->getVoiceStage(envelopePopUp->getEnvelope()->getNewestVoice(), &stage, &position);
    ASSERT_EQ(stage, CAnalogEnvelopeBase::kStageSustain);
    const CColor mark = drawAlone(envelopePopUp, "envelope-sustain")->at(x, y);
    // Bounds on all three channels are needed, since a white or grey line would pass on red alone.
    EXPECT_GT(mark.red, 200);
    EXPECT_LT(mark.green, 80);
    EXPECT_LT(mark.blue, 80);
    editor()->endEdit(envelopeParameter(CAnalogEnvelopeBase::kSustain));
}

}  // namespace analogenvelopepreviewtest
