// What the tooltip window shows for a control: the value text and a description from the
// tooltip texts (or their fallback), a hint, or nothing; the description cache; the cut of long
// texts; the registration for the bound parameter; the file read once and looked for again.
#include <gtest/gtest.h>

#include <string>

#include "ToolTipFixtures.h"
#include "core/CoreTestSupport.h"
#include "framework/ResourceStore.h"
#include "framework/ResourceTestSupport.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/parameters/param_descriptor_t.h"
#include "support/editor/ToolTipTextsReset.h"

using Merra::CRect;
using tooltiptest::TextParameter;
using tooltiptest::TipWorld;

namespace {

param_descriptor_t attackDescriptor()
{
    param_descriptor_t descriptor{};
    initParamDescriptor(&descriptor, "ENV_%2i_Attack", "Env%iAttack", "E%i.Atk.", "Env %i Attack", 0, 5000, 0, 0, 7, 0,
                        true, nullptr, nullptr, 0);
    return descriptor;
}

}  // namespace

TEST(CToolTipWindow, AProductParameterWithoutItsKeyShowsGroupKeyAndName)
{
    TipWorld w("\"OSC_%2i_Volume\"=\"osc volume|sets the volume\"\r\n");
    const param_descriptor_t descriptor = attackDescriptor();
    CQuorvelParam attack(&descriptor, kParamKindAnalogEnvelope, 2, 0, nullptr, "", true);
    auto* control = w.addControl(CRect(100, 100, 150, 150), &attack);

    w.tip->setTarget(control, false);
    EXPECT_EQ(w.tip->getTarget(), control);
    EXPECT_TRUE(w.tip->isShowing());
    EXPECT_EQ(w.tip->getDescription(), "Env %i Attack\nENV_%2i_Attack\nEnv3Attack");
    Core::CStringBufferd<128> value;
    attack.getDisplayText(attack.getNormalized(), &value);
    EXPECT_EQ(w.tip->getTitle(), value.c_str());
    EXPECT_FALSE(w.tip->getTitle().empty());
    EXPECT_EQ(w.tip->getBoundParameter(), &attack);

    // A key the texts hold: its shown form; a key of one character: the internal name.
    TextParameter volume("OSC_%2i_Volume", "Osc Volume", "-3.0 dB");
    TextParameter shortKey("x", "Ex", "1");
    auto* second = w.addControl(CRect(200, 100, 250, 150), &volume);
    auto* third = w.addControl(CRect(300, 100, 350, 150), &shortKey);
    w.tip->setTarget(second, false);
    EXPECT_EQ(w.tip->getTitle(), "-3.0 dB");
    EXPECT_EQ(w.tip->getDescription(), "osc volume\nsets the volume");
    w.tip->setTarget(third, false);
    EXPECT_EQ(w.tip->getDescription(), "x");
    // A plain parameter missing from the texts: its key and name.
    TextParameter plain("Cutoff", "Filter Cutoff", "440 Hz");
    auto* fourth = w.addControl(CRect(400, 100, 450, 150), &plain);
    w.tip->setTarget(fourth, false);
    EXPECT_EQ(w.tip->getDescription(), "Cutoff\nFilter Cutoff");
}

TEST(CToolTipWindow, AnAtParameterNeverShowsATipNotEvenItsHint)
{
    TipWorld w;
    TextParameter hidden("@internal", "Internal", "7");
    auto* control = w.addControl(CRect(100, 100, 150, 150), &hidden, "a hint");
    for (const bool byClick : {false, true}) {
        w.tip->setTarget(control, byClick);
        EXPECT_EQ(w.tip->getTarget(), nullptr);
        EXPECT_FALSE(w.tip->isShowing());
        EXPECT_TRUE(w.tip->getTitle().empty());
    }
    // A control without a parameter shows its hint; one with an empty hint hides the tip.
    auto* hinted = w.addControl(CRect(200, 100, 250, 150), nullptr, "Opens the browser");
    w.tip->setTarget(hinted, false);
    EXPECT_TRUE(w.tip->isHintMode());
    EXPECT_EQ(w.tip->getTitle(), "Opens the browser");
    EXPECT_TRUE(w.tip->getDescription().empty());
    EXPECT_TRUE(w.tip->isShowing());
    // Pressed while it shows, and refreshed by the next move: the hint stays.
    w.tip->setTarget(hinted, true);
    w.tip->refresh();
    EXPECT_EQ(w.tip->getTitle(), "Opens the browser");
    EXPECT_TRUE(w.tip->isHintMode());
    auto* bare = w.addControl(CRect(300, 100, 350, 150));
    w.tip->setTarget(bare, false);
    EXPECT_EQ(w.tip->getTarget(), nullptr);
    EXPECT_FALSE(w.tip->isShowing());
    // A view that is no control changes nothing.
    w.tip->setTarget(hinted, false);
    auto* plainView = new Merra::CView(CRect(0, 0, 10, 10));
    w.frame->addView(plainView);
    w.tip->setTarget(plainView, false);
    EXPECT_EQ(w.tip->getTarget(), hinted);
}

TEST(CToolTipWindow, APressOnAnEnvelopeControlHidesAndRestingOnItShows)
{
    TipWorld w;
    const param_descriptor_t descriptor = attackDescriptor();
    CQuorvelParam attack(&descriptor, kParamKindAnalogEnvelope, 0, 0, nullptr, "", true);
    TextParameter other("Cutoff", "Cutoff", "1 kHz");
    auto* envelope = w.addControl(CRect(100, 100, 150, 150), &attack, "Env1Attack");
    auto* filter = w.addControl(CRect(200, 100, 250, 150), &other);
    w.tip->setTarget(filter, true);
    EXPECT_EQ(w.tip->getTarget(), filter);

    w.tip->setTarget(envelope, true);
    EXPECT_EQ(w.tip->getTarget(), nullptr);
    EXPECT_FALSE(w.tip->isShowing());
    EXPECT_FALSE(w.tip->isHintMode()) << "a suppressed parameter shows no hint either";
    w.tip->setTarget(envelope, false);
    EXPECT_EQ(w.tip->getTarget(), envelope);
    EXPECT_TRUE(w.tip->isShowing());
}

TEST(CToolTipWindow, TheSecondDescriptionOfAParameterComesFromTheCache)
{
    TipWorld w;
    TextParameter cutoff("Cutoff", "Cutoff", "1 kHz");
    TextParameter resonance("Resonance", "Resonance", "20 %");
    auto* a = w.addControl(CRect(100, 100, 150, 150), &cutoff);
    auto* b = w.addControl(CRect(200, 100, 250, 150), &cutoff);
    auto* c = w.addControl(CRect(300, 100, 350, 150), &resonance);
    w.tip->setTarget(a, false);
    EXPECT_EQ(w.tip->getDescriptionBuildCount(), 1);
    // Another control of the same parameter, moves and value changes: the cache answers, the
    // value text is read each time.
    w.tip->setTarget(b, false);
    const int reads = cutoff.displayReads;
    cutoff.setDisplay("2 kHz");
    w.tip->refresh();
    EXPECT_EQ(w.tip->getTitle(), "2 kHz");
    EXPECT_EQ(cutoff.displayReads, reads + 1);
    EXPECT_EQ(w.tip->getDescriptionBuildCount(), 1);
    w.tip->setTarget(c, false);
    EXPECT_EQ(w.tip->getDescriptionBuildCount(), 2);
    EXPECT_EQ(w.tip->getDescription(), "Resonance\nResonance");
}

TEST(CToolTipWindow, LongTextsAreCutAtTheirCapacity)
{
    const std::string longValue(2000, 'v');
    TipWorld w("\"Long\"=\"" + longValue + "\"\n");
    // A value text of 100 characters with a two-byte character across the 63rd byte.
    const std::string display = std::string(62, 'd') + "\xC3\xA4" + std::string(36, 'e');
    TextParameter longOne("Long", "Long", display.c_str());
    auto* control = w.addControl(CRect(100, 100, 150, 150), &longOne, nullptr);
    w.tip->setTarget(control, false);
    EXPECT_EQ(w.tip->getDescription().size(), CToolTipWindow::kTextCapacity);
    EXPECT_EQ(w.tip->getTitle(), std::string(62, 'd'));

    // The drawing goes through the cut texts too.
    tooltiptest::paintFrame(*w.frame);
    const std::string longHint(1500, 'h');
    auto* hinted = w.addControl(CRect(200, 100, 250, 150), nullptr, longHint.c_str());
    w.tip->setTarget(hinted, false);
    EXPECT_LE(w.tip->getTitle().size(), CToolTipWindow::kTextCapacity);
    tooltiptest::paintFrame(*w.frame);
}

TEST(CToolTipWindow, ValueChangesOfTheBoundParameterRefreshAndOthersAreLetGo)
{
    TipWorld w;
    TextParameter cutoff("Cutoff", "Cutoff", "1 kHz");
    TextParameter stray("Stray", "Stray", "0");
    auto* control = w.addControl(CRect(100, 100, 150, 150), &cutoff);
    w.tip->setTarget(control, false);
    cutoff.setDisplay("3 kHz");
    w.world.editor.parameterChanged(&cutoff, nullptr);
    EXPECT_EQ(w.tip->getTitle(), "3 kHz");

    w.world.editor.registerView(w.tip, &stray);
    w.world.editor.parameterChanged(&stray, nullptr);
    EXPECT_EQ(w.tip->getTitle(), "3 kHz");
    // Let go: a further change of the stray parameter reaches the window no more.
    stray.displayReads = 0;
    w.world.editor.parameterChanged(&stray, nullptr);
    EXPECT_EQ(stray.displayReads, 0);

    // Without a target the registration ends.
    w.tip->setTarget(nullptr, false);
    EXPECT_EQ(w.tip->getBoundParameter(), nullptr);
    int reads = cutoff.displayReads;
    w.world.editor.parameterChanged(&cutoff, nullptr);
    EXPECT_EQ(cutoff.displayReads, reads);

    // A window taken out of the tree is let go by the editor: a later change reaches nothing
    // freed (address sanitizer).
    w.tip->setTarget(control, false);
    ASSERT_EQ(w.tip->getBoundParameter(), &cutoff);
    w.frame->removeView(w.tip, true);
    reads = cutoff.displayReads;
    w.world.editor.parameterChanged(&cutoff, nullptr);
    EXPECT_EQ(cutoff.displayReads, reads);
}

TEST(CToolTipWindow, TheFileIsReadOnceAndAMissingOneLookedForAgain)
{
    testsupport::forgetToolTipTexts();
    framehacktest::FrameWorld world;
    coretest::TemporaryFolder folder{"quorvel-tooltip"};
    const std::string without = resourcetest::packFiles(folder, {{"skins/other.zip", "x"}}, false, "without.res");
    Ostra::ResourceStore::closeArchive();
    Ostra::ResourceStore::openArchive(without.data(), static_cast<int64_t>(without.size()));
    {
        CToolTipWindow first;
        EXPECT_TRUE(CToolTipWindow::toolTipFileText.empty());
        EXPECT_TRUE(CToolTipWindow::toolTipTexts.empty());
    }
    Ostra::ResourceStore::closeArchive();
    {
        CToolTipWindow second;
        EXPECT_EQ(CToolTipWindow::toolTipTexts.size(), 286u);
        EXPECT_EQ(CToolTipWindow::toolTipTexts.at("OSC_%2i_Volume"), "osc volume|sets the volume level for this oscillator");
    }
    const std::string other = resourcetest::packFiles(folder, {{"language/en/tooltip.txt", "a=b\n"}}, false, "other.res");
    Ostra::ResourceStore::openArchive(other.data(), static_cast<int64_t>(other.size()));
    CToolTipWindow third;
    EXPECT_EQ(CToolTipWindow::toolTipTexts.size(), 286u) << "read once per process";
    Ostra::ResourceStore::closeArchive();
    testsupport::forgetToolTipTexts();
}
