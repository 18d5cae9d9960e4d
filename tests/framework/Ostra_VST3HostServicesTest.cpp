#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Vst3TestSupport.h"
#include "framework/vst3/OstraVST3Parameter.h"
#include "framework/vst3/Ostra_VST3.h"

namespace {

using vst3test::HandlerCall;

std::vector<std::string> whats(const std::vector<HandlerCall>& calls)
{
    std::vector<std::string> result;
    for (const HandlerCall& call : calls)
        result.push_back(call.what + " " + std::to_string(call.id) + (call.value != 0.0 ? " " + std::to_string(call.value) : ""));
    return result;
}

struct Ostra_VST3HostServicesTest : vst3test::WrapperTest {
    vst3test::FakeComponentHandler handler;
    Ostra::OstraCallback* callback = nullptr;

    void SetUp() override
    {
        // Four automatable parameters: host indexes 0 to 3.
        vst3test::seams().recipe.parameters = {
            {"A", "a", true}, {"B", "b", true}, {"C", "c", true}, {"D", "d", true}};
        createAndInitialize();
        ASSERT_EQ(wrapper->setComponentHandler(&handler), vst3::kResultOk);
        callback = core()->callback;
    }
    void TearDown() override
    {
        vst3test::WrapperTest::TearDown();
        EXPECT_EQ(handler.references, 0) << "every reference on the handler is given back";
    }
};

TEST_F(Ostra_VST3HostServicesTest, EditsReachTheHostAsBeginPerformAndEnd)
{
    EXPECT_EQ(callback->beginEdit(3), 1);
    EXPECT_TRUE(wrapper->getAdapter(3)->isEditing());
    callback->automate(3, 0.75f);
    EXPECT_EQ(callback->endEdit(3), 1);
    EXPECT_FALSE(wrapper->getAdapter(3)->isEditing());
    EXPECT_EQ(whats(handler.calls), (std::vector<std::string>{"begin 3", "perform 3 0.750000", "end 3"}));
    EXPECT_EQ(wrapper->getParamNormalized(3), 0.75) << "the host reads the reported value back";
    EXPECT_EQ(core()->parameter(3).getNormalizedValue(), 0.0f) << "automate reports; the value is the core's already";
}

TEST_F(Ostra_VST3HostServicesTest, IndexesBeyondTheParametersAndBelowZero)
{
    const int32_t past = wrapper->getParameterCount();
    EXPECT_EQ(callback->beginEdit(past), 0);
    EXPECT_EQ(callback->endEdit(past), 0);
    EXPECT_TRUE(handler.calls.empty()) << "nothing is sent past the last parameter";

    callback->automate(past + 5, 0.5f);
    EXPECT_TRUE(handler.calls.empty()) << "no parameter of ours: no edit";

    // Positions after the framework parameters hold the built-in bypass and the controllers.
    handler.calls.clear();
    EXPECT_EQ(callback->beginEdit(4), 1);
    EXPECT_EQ(whats(handler.calls), (std::vector<std::string>{"begin 4"}));

    handler.calls.clear();
    EXPECT_EQ(callback->beginEdit(-1), 0);
    callback->automate(-1, 0.5f);
    EXPECT_EQ(callback->endEdit(-1), 0);
    EXPECT_TRUE(handler.calls.empty()) << "host indexes below 0 belong to no host parameter";
}

TEST_F(Ostra_VST3HostServicesTest, WithoutAHandlerEditsAnswerFalse)
{
    wrapper->setComponentHandler(nullptr);
    EXPECT_EQ(handler.references, 0);
    EXPECT_EQ(callback->beginEdit(1), 0);
    EXPECT_TRUE(wrapper->getAdapter(1)->isEditing()) << "the flag is set all the same";
    callback->automate(1, 0.25f);
    EXPECT_EQ(wrapper->getParamNormalized(1), 0.25);
    EXPECT_EQ(callback->endEdit(1), 0);
    EXPECT_EQ(callback->ioChanged(), 1);
    callback->parametersChanged();
    EXPECT_EQ(callback->updateDisplay(), 1);
}

// The core's notices wait for the host's main thread outside our locks: the end of a host
// call there, or an open editor's run-loop call; the ones raised meanwhile go out as one.
TEST_F(Ostra_VST3HostServicesTest, RestartRequestsCarryTheProtocolsFlagsOnceTheHostsCallEnds)
{
    EXPECT_EQ(callback->ioChanged(), 1);
    EXPECT_TRUE(handler.calls.empty()) << "not while the core may hold a lock";
    wrapper->deliverNotices();
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].what, "restart");
    EXPECT_EQ(handler.calls[0].value, 26.0) << "inputs and outputs, latency, parameter titles";

    handler.calls.clear();
    callback->parametersChanged();
    wrapper->setActive(true);
    ASSERT_EQ(handler.calls.size(), 1u) << "at the end of the host's call";
    EXPECT_EQ(handler.calls[0].value, 20.0) << "parameter values and titles";

    handler.calls.clear();
    std::thread other([&] {
        callback->ioChanged();
        callback->parametersChanged();
        wrapper->deliverNotices();
    });
    other.join();
    EXPECT_TRUE(handler.calls.empty()) << "never from another thread than the host's main thread";
    wrapper->deliverNotices();
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].value, 30.0) << "one request for both";
}

// Values the user did not edit (the audio thread's, a load's) are no performEdit: the host is
// asked to read them again. An edit of the user's without a gesture of its own gets one.
TEST_F(Ostra_VST3HostServicesTest, OnlyTheUsersEditsArePerformedAndAlwaysInsideAGesture)
{
    std::thread audio([&] { callback->automate(2, 0.5f); });
    audio.join();
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(wrapper->getParamNormalized(2), 0.5) << "the host reads the value";
    wrapper->deliverNotices();
    EXPECT_EQ(whats(handler.calls), (std::vector<std::string>{"restart 0 4.000000"}));

    handler.calls.clear();
    callback->automate(1, 0.25f);
    EXPECT_EQ(whats(handler.calls), (std::vector<std::string>{"begin 1", "perform 1 0.250000", "end 1"}));
}

TEST_F(Ostra_VST3HostServicesTest, UpdateDisplayTellsTheUnitHandlerAndKeepsNoReference)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int32_t queries = handler.queries;
        EXPECT_EQ(callback->updateDisplay(), 1);
        wrapper->deliverNotices();
        EXPECT_EQ(handler.queries, queries + 1) << "asked for its unit handler every time";
        EXPECT_EQ(handler.references, 1) << "only the SDK base's reference remains";
    }
    const std::string programs = "programs " + std::to_string(0x506C7374) + " -1.000000";  // every program of 'Plst'
    EXPECT_EQ(whats(handler.calls), (std::vector<std::string>{"unit 0", programs, "unit 0", programs}));
}

TEST_F(Ostra_VST3HostServicesTest, HostQuestionsAndTheCoresSettings)
{
    char text[Ostra::OstraCallback::kHostTextCapacity];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(callback->getHostVendor(text), 0);
    EXPECT_EQ(text[0], 'x') << "the vendor text is not written";
    EXPECT_EQ(callback->getHostProduct(text), 1);
    EXPECT_STREQ(text, "Fake VST3 Host");
    EXPECT_EQ(callback->getHostProduct(nullptr), 0);
    EXPECT_EQ(callback->getHostVersion(), -1);
    EXPECT_EQ(callback->setNumInputPairs(2), 0);
    EXPECT_EQ(callback->setNumOutputPairs(2), 0);
    EXPECT_EQ(wrapper->getBusCount(vst3::kAudio, vst3::kOutput), 17) << "the buses stay as they are";
    EXPECT_EQ(callback->getWrapperKind(), 2);
    EXPECT_EQ(callback->setLatency(64), 1);
    EXPECT_EQ(wrapper->getLatencySamples(), 64u);
    EXPECT_TRUE(handler.calls.empty()) << "the latency alone is not announced";
    EXPECT_EQ(callback->getHostTempo(), 120.0f);
    callback->hostIdle();
}

TEST_F(Ostra_VST3HostServicesTest, ResizeWindowAsksTheFrameOfEveryOpenView)
{
    vst3test::FakePlugFrame firstFrame, secondFrame;
    vst3::IPlugView* first = wrapper->createView("editor");
    vst3::IPlugView* second = wrapper->createView("editor");
    vst3::IPlugView* unframed = wrapper->createView("editor");
    ASSERT_TRUE(first && second && unframed);
    first->setFrame(&firstFrame);
    second->setFrame(&secondFrame);
    EXPECT_EQ(callback->resizeWindow(1000, 700), 1);
    ASSERT_EQ(firstFrame.resizes.size(), 1u);
    ASSERT_EQ(secondFrame.resizes.size(), 1u);
    EXPECT_EQ(firstFrame.resizes[0].view, first);
    EXPECT_EQ(secondFrame.resizes[0].view, second);
    const vst3::ViewRect& size = secondFrame.resizes[0].size;
    EXPECT_EQ((std::vector<int32_t>{size.left, size.top, size.right, size.bottom}), (std::vector<int32_t>{0, 0, 1000, 700}));
    EXPECT_EQ(firstFrame.references, 0) << "the frame is the host's; no reference is taken";
    first->release();
    second->release();
    unframed->release();
    EXPECT_EQ(callback->resizeWindow(10, 10), 1) << "without views nothing is asked";
    EXPECT_EQ(firstFrame.resizes.size(), 1u);
}

}  // namespace
