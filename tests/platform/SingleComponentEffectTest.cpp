#include <gtest/gtest.h>

#include "platform/vst3/SingleComponentEffect.h"

namespace {

// A plug-in with one stereo input and two stereo outputs.
class TwoOutEffect : public vst3::SingleComponentEffect {
public:
    TwoOutEffect()
    {
        addAudioInput(u"In", vst3::kSpeakerArrStereo);
        addAudioOutput(u"Out", vst3::kSpeakerArrStereo);
        addAudioOutput(u"Aux", vst3::kSpeakerArrStereo, vst3::kAux, 0);
    }
    using SingleComponentEffect::beginEdit;
    using SingleComponentEffect::endEdit;
    using SingleComponentEffect::performEdit;
};

class Handler : public vst3::IComponentHandler {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override
    {
        *object = nullptr;
        return vst3::answerInterface<vst3::IComponentHandler>(this, iid, object);
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++references); }
    uint32_t release() override { return static_cast<uint32_t>(--references); }
    vst3::tresult beginEdit(vst3::ParamID id) override { return record(1, id); }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue) override { return record(2, id); }
    vst3::tresult endEdit(vst3::ParamID id) override { return record(3, id); }
    vst3::tresult restartComponent(int32_t) override { return vst3::kResultOk; }

    vst3::tresult record(int what, vst3::ParamID id)
    {
        last = what * 1000 + static_cast<int>(id);
        return vst3::kResultOk;
    }
    int references = 0;
    int last = 0;
};

struct SingleComponentEffectTest : testing::Test {
    TwoOutEffect* effect = new TwoOutEffect;
    void TearDown() override { EXPECT_EQ(effect->release(), 0u); }
};

TEST_F(SingleComponentEffectTest, BusesAreCountedDescribedAndActivated)
{
    EXPECT_EQ(effect->getBusCount(vst3::kAudio, vst3::kInput), 1);
    EXPECT_EQ(effect->getBusCount(vst3::kAudio, vst3::kOutput), 2);
    EXPECT_EQ(effect->getBusCount(vst3::kEvent, vst3::kInput), 0);
    EXPECT_EQ(effect->getBusCount(7, vst3::kInput), 0);
    EXPECT_EQ(effect->getBusCount(vst3::kAudio, 5), 0);
    vst3::BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(vst3::kAudio, vst3::kOutput, 1, info), vst3::kResultOk);
    EXPECT_EQ(info.busType, vst3::kAux);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.direction, vst3::kOutput);
    EXPECT_EQ(effect->getBusInfo(vst3::kAudio, vst3::kOutput, 2, info), vst3::kResultFalse);
    EXPECT_EQ(effect->activateBus(vst3::kAudio, vst3::kOutput, 1, true), vst3::kResultOk);
    EXPECT_EQ(effect->activateBus(vst3::kEvent, vst3::kOutput, 0, true), vst3::kResultFalse);
}

TEST_F(SingleComponentEffectTest, ArrangementsAreTakenOnlyOnePerBus)
{
    vst3::SpeakerArrangement inputs[1] = {0x1};           // mono
    vst3::SpeakerArrangement outputs[2] = {0x3, 0x3F};     // stereo, six speakers
    EXPECT_EQ(effect->setBusArrangements(inputs, 1, outputs, 1), vst3::kResultFalse);
    vst3::SpeakerArrangement arrangement = 0;
    ASSERT_EQ(effect->getBusArrangement(vst3::kOutput, 1, arrangement), vst3::kResultOk);
    EXPECT_EQ(arrangement, vst3::kSpeakerArrStereo) << "a refused call changes nothing";
    EXPECT_EQ(effect->setBusArrangements(nullptr, 1, outputs, 2), vst3::kResultFalse);
    EXPECT_EQ(effect->setBusArrangements(inputs, 1, outputs, 2), vst3::kResultTrue);
    effect->getBusArrangement(vst3::kOutput, 1, arrangement);
    EXPECT_EQ(arrangement, 0x3Fu);
    vst3::BusInfo info{};
    effect->getBusInfo(vst3::kAudio, vst3::kInput, 0, info);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(effect->getBusArrangement(vst3::kInput, 1, arrangement), vst3::kResultFalse);
}

TEST_F(SingleComponentEffectTest, ProcessingSetupIsStoredOnlyForThirtyTwoBitSamples)
{
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 1024);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 44100.0);
    vst3::ProcessSetup doubles{vst3::kRealtime, vst3::kSample64, 512, 96000.0};
    EXPECT_EQ(effect->setupProcessing(doubles), vst3::kResultFalse);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 44100.0);
    vst3::ProcessSetup floats{vst3::kOffline, vst3::kSample32, 256, 48000.0};
    EXPECT_EQ(effect->setupProcessing(floats), vst3::kResultOk);
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 256);
    EXPECT_EQ(effect->getProcessSetup().processMode, vst3::kOffline);
    EXPECT_EQ(effect->canProcessSampleSize(vst3::kSample64), vst3::kResultFalse);
}

TEST_F(SingleComponentEffectTest, TheContextAndTheHandlerAreHeldUntilTerminate)
{
    Handler context, first, second;
    EXPECT_EQ(effect->initialize(&context), vst3::kResultOk);
    EXPECT_EQ(context.references, 1);
    EXPECT_EQ(effect->initialize(&first), vst3::kResultFalse) << "already initialised";
    EXPECT_EQ(first.references, 0);

    EXPECT_EQ(effect->beginEdit(4), vst3::kResultFalse) << "no handler yet";
    effect->setComponentHandler(&first);
    effect->setComponentHandler(&first);
    EXPECT_EQ(first.references, 1);
    EXPECT_EQ(effect->performEdit(4, 0.5), vst3::kResultOk);
    EXPECT_EQ(first.last, 2004);
    effect->setComponentHandler(&second);
    EXPECT_EQ(first.references, 0);
    EXPECT_EQ(second.references, 1);
    EXPECT_EQ(effect->endEdit(9), vst3::kResultOk);
    EXPECT_EQ(second.last, 3009);

    EXPECT_EQ(effect->terminate(), vst3::kResultOk);
    EXPECT_EQ(context.references, 0);
    EXPECT_EQ(second.references, 0);
    EXPECT_EQ(effect->getBusCount(vst3::kAudio, vst3::kOutput), 0) << "buses go with terminate";
    EXPECT_EQ(effect->initialize(&context), vst3::kResultOk) << "and a new initialize may follow";
    effect->terminate();
}

TEST(FUIDTest, InterfaceIdsOfDifferentNamesDiffer)
{
    const vst3::FUID ids[] = {vst3::FUnknown::iid,        vst3::IPluginBase::iid,      vst3::IComponent::iid,
                              vst3::IAudioProcessor::iid, vst3::IEditController::iid,  vst3::IEditController2::iid,
                              vst3::IComponentHandler::iid, vst3::IBStream::iid};
    for (size_t a = 0; a < std::size(ids); ++a)
        for (size_t b = a + 1; b < std::size(ids); ++b)
            EXPECT_FALSE(ids[a] == ids[b]) << a << " and " << b;
    const vst3::FUID words(0x64754174, 0x52425854, 0x4E575250, 0x51727A6C);
    EXPECT_EQ(std::string(words.toTUID(), 16), "duAtRBXTNWRPQrzl") << "words go most significant byte first";
    EXPECT_TRUE(vst3::FUID::fromTUID(words.toTUID()) == words);
}

}  // namespace
