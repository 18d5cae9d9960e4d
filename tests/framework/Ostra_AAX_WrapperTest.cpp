/*
 * Checks the wrapper's control side without rendering: publishing parameters, passing values
 * between host and core, saving and restoring chunks, and answering the core's questions about the
 * host. A test sets nextParameters or refuseCores, calls makeInstance, and then drives the wrapper
 * as a host would while the fake core and fake controller record what reaches them. Values run
 * both ways, from the host through UpdateParameterNormalizedValue to the core parameter, and from
 * the core as gestures to the controller. State is split over two chunks, the core's blob in one
 * and the master bypass in the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AAXWrapperFixture.h"

namespace {

using Ostra::Ostra_AAX_Wrapper;

constexpr uint32_t kStateChunk = AAX_FourCC("tAUD");
constexpr uint32_t kControlsChunk = AAX_CEffectParameters::kControlsChunkID;
// At 42 characters this is longer than the 31 kept for a displayed name, while the identifier has
// to survive in full.
const std::string kLongKey = "Resonance Of The Filter In The Second Slot";

// A chunk buffer as a host allocates it after asking for the size.
struct ChunkBuffer {
    // The 0xEE fill makes bytes that GetChunk leaves unwritten visible in comparisons.
    explicit ChunkBuffer(uint32_t size) : bytes(kAAX_ChunkHeaderSize + size, 0xEE) {}
    // The pointer is valid only while this buffer lives and its bytes are not resized.
    AAX_SPlugInChunk* get() { return reinterpret_cast<AAX_SPlugInChunk*>(bytes.data()); }
    // Copies everything behind the header, going by the allocated length and not by the size field
    // in the header.
    std::vector<uint8_t> data() const { return {bytes.begin() + kAAX_ChunkHeaderSize, bytes.end()}; }
    std::vector<uint8_t> bytes;
};

// Size query, then the chunk; fails the test when either fails.
ChunkBuffer fetchChunk(AAX_CEffectParameters& effect, uint32_t id)
{
    // The size has to be asked for first, both to allocate the buffer and because the state chunk
    // is refused without an earlier size query. The checks are non-fatal because a function that
    // returns a value cannot use the fatal ones.
    uint32_t size = 0;
    EXPECT_EQ(effect.GetChunkSize(id, &size), kAAX_Success);
    ChunkBuffer chunk(size);
    EXPECT_EQ(effect.GetChunk(id, chunk.get()), kAAX_Success);
    return chunk;
}

bool containsText(const std::vector<uint8_t>& bytes, const std::string& text)
{
    // Searches the raw bytes, so the tests need no knowledge of how entries are laid out in the
    // chunk.
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

}  // namespace

struct Ostra_AAX_WrapperTest : AAXWrapperFixture {
    void SetUp() override
    {
        AAXWrapperFixture::SetUp();
        // Read by the next makeInstance call, so a test that wants other parameters must replace
        // the list before it. The second entry is switched off and must not be published, which
        // makes core positions and host positions differ.
        nextParameters = {{"Cutoff", true, 0.25f}, {"Hidden", false, 0.5f}, {kLongKey, true, 0.0f}};
    }
};

TEST_F(Ostra_AAX_WrapperTest, InitialisationPublishesTheCoreParametersAndAMasterBypass)
{
    auto instance = makeInstance();
    ASSERT_EQ(instance->initResult, kAAX_Success);
    ASSERT_NE(instance->core, nullptr);
    Ostra_AAX_Wrapper& wrapper = *instance->wrapper;
    EXPECT_EQ(wrapper.getCore(), instance->core);
    // Comparing whole vectors also proves that the core was told the rate and the block size
    // exactly once.
    EXPECT_EQ(instance->core->sampleRates, std::vector<double>{48000.0});
    EXPECT_EQ(instance->core->blockSizes, std::vector<int32_t>{1024});
    EXPECT_EQ(wrapper.getWrapperKind(), 5);

    EXPECT_EQ(wrapper.getParameterIds(), (std::vector<std::string>{"Cutoff", kLongKey}));
    // Host indexes are counted over published parameters only: core positions 0, 1 and 2 become 0,
    // -1 and 1.
    EXPECT_EQ(instance->core->parameter(0).hostIndex, 0);
    EXPECT_EQ(instance->core->parameter(1).hostIndex, -1);
    EXPECT_EQ(instance->core->parameter(2).hostIndex, 1);

    const AAX_CParameterManager& manager = wrapper.ParameterManager();
    // The two published core parameters come first and the wrapper's own bypass last, so host
    // indexes match positions in the manager.
    ASSERT_EQ(manager.NumParameters(), 3);
    const AAX_CParameter::Description& cutoff = manager.GetParameter(0)->description();
    EXPECT_EQ(cutoff.identifier, "Cutoff");
    EXPECT_EQ(cutoff.name, "Cutoff");
    EXPECT_EQ(cutoff.type, AAX_CParameter::Type::Float);
    EXPECT_DOUBLE_EQ(cutoff.defaultNormalized, 0.25) << "the default is the core's current value";
    EXPECT_EQ(cutoff.minimum, 0.0);
    EXPECT_EQ(cutoff.maximum, 1.0);
    EXPECT_EQ(cutoff.stepKind, AAX_CParameter::StepKind::Continuous);
    EXPECT_EQ(cutoff.numberOfSteps, 128);
    EXPECT_TRUE(cutoff.automatable);
    EXPECT_EQ(manager.GetParameter(0)->GetValueString(), "0.25") << "two decimals";
    EXPECT_EQ(manager.GetParameter(1)->identifier(), kLongKey);
    // The cut falls after "Resonance Of The Filter In The ", including the trailing space.
    EXPECT_EQ(manager.GetParameter(1)->description().name, kLongKey.substr(0, 31));

    const AAX_CParameter& bypass = *manager.GetParameter(2);
    EXPECT_EQ(bypass.identifier(), "MasterBypassID");
    EXPECT_EQ(bypass.description().name, "Master Bypass");
    EXPECT_EQ(bypass.description().type, AAX_CParameter::Type::Boolean);
    EXPECT_EQ(bypass.GetNormalizedValue(), 0.0);
    EXPECT_EQ(bypass.description().offText, "bypass");
    EXPECT_EQ(bypass.description().onText, "on");
    EXPECT_EQ(bypass.description().stepKind, AAX_CParameter::StepKind::Discrete);
    EXPECT_EQ(bypass.description().numberOfSteps, 2);
    EXPECT_TRUE(bypass.description().automatable);

    // Core values travel in the core's blob; only the master bypass stays in the controls chunk.
    EXPECT_TRUE(wrapper.IsFilteredOnSave("Cutoff"));
    EXPECT_TRUE(wrapper.IsFilteredOnSave(kLongKey.c_str()));
    EXPECT_FALSE(wrapper.IsFilteredOnSave("MasterBypassID"));
    // The bypass is the one parameter whose changes are sent to the render side as packets.
    ASSERT_EQ(wrapper.PacketDispatcher().registrations().size(), 1u);
    EXPECT_EQ(wrapper.PacketDispatcher().registrations()[0].parameterId, "MasterBypassID");
    EXPECT_EQ(wrapper.PacketDispatcher().registrations()[0].field, 0);

    std::string bypassId;
    EXPECT_EQ(wrapper.GetMasterBypassParameter(&bypassId), kAAX_Success);
    EXPECT_EQ(bypassId, "MasterBypassID");
    // This getter reports only a bypass that belongs to the core, so it stays null when the
    // wrapper adds its own.
    EXPECT_EQ(wrapper.getBypassParameter(), nullptr);
}

TEST_F(Ostra_AAX_WrapperTest, ACoreParameterNamedBypassInAnyCaseIsTheMasterBypass)
{
    // Two names count, "Bypass" and "kBypass", each regardless of case.
    for (const char* key : {"Bypass", "bYpAsS", "kBypass", "KBYPASS"}) {
        SCOPED_TRACE(key);
        nextParameters = {{"Cutoff", true, 0.25f}, {key, true, 0.0f}};
        auto instance = makeInstance();
        Ostra_AAX_Wrapper& wrapper = *instance->wrapper;
        // Compares addresses: it has to be the core's own parameter object at position 1.
        EXPECT_EQ(wrapper.getBypassParameter(), &instance->core->parameter(1));
        std::string bypassId;
        wrapper.GetMasterBypassParameter(&bypassId);
        // The host is given the key as the core spells it, not a normalised form.
        EXPECT_EQ(bypassId, key);
        EXPECT_EQ(wrapper.ParameterManager().NumParameters(), 2) << "no Master Bypass parameter is added";
        EXPECT_EQ(wrapper.ParameterManager().GetParameterByID("MasterBypassID"), nullptr);
        ASSERT_EQ(wrapper.PacketDispatcher().registrations().size(), 1u);
        EXPECT_EQ(wrapper.PacketDispatcher().registrations()[0].parameterId, key);
    }
    // The whole name has to match. "Bypassed" and "Master Bypass" merely contain the word, so the
    // wrapper still adds its own parameter.
    for (const char* key : {"Bypassed", "Master Bypass", "By pass"}) {
        SCOPED_TRACE(key);
        nextParameters = {{key, true, 0.0f}};
        auto instance = makeInstance();
        EXPECT_EQ(instance->wrapper->getBypassParameter(), nullptr);
        EXPECT_NE(instance->wrapper->ParameterManager().GetParameterByID("MasterBypassID"), nullptr);
    }
}

TEST_F(Ostra_AAX_WrapperTest, HostValuesReachTheCoreParameterWithTheirOrigin)
{
    auto instance = makeInstance();
    Ostra_AAX_Wrapper& wrapper = *instance->wrapper;
    AAXRecordingParameter& cutoff = instance->core->parameter(0);

    EXPECT_EQ(wrapper.UpdateParameterNormalizedValue("Cutoff", 0.75, kAAX_UpdateSource_Parameter), kAAX_Success);
    // The update source decides the origin the core sees: a parameter update arrives as 4, an
    // unspecified source as 2.
    EXPECT_EQ(cutoff.origins, std::vector<int32_t>{4});
    // The core is compared with a tolerance because its parameters take float values, while the
    // host side keeps the double.
    EXPECT_NEAR(cutoff.getNormalized(), 0.75, 1e-6);
    double value = 0.0;
    wrapper.GetParameterNormalizedValue("Cutoff", &value);
    EXPECT_DOUBLE_EQ(value, 0.75);

    EXPECT_EQ(wrapper.UpdateParameterNormalizedValue("Cutoff", 0.5, kAAX_UpdateSource_Unspecified), kAAX_Success);
    EXPECT_EQ(cutoff.origins, (std::vector<int32_t>{4, 2}));

    // A chunk restore changes nothing here.
    EXPECT_EQ(wrapper.UpdateParameterNormalizedValue("Cutoff", 0.1, kAAX_UpdateSource_Chunk), kAAX_Success);
    // The call reports success, but neither the core parameter nor the value the host reads moves
    // from 0.5. Core values are restored through the state chunk instead.
    EXPECT_EQ(cutoff.origins.size(), 2u);
    wrapper.GetParameterNormalizedValue("Cutoff", &value);
    EXPECT_DOUBLE_EQ(value, 0.5);

    // An unknown id and a null id are told apart by their error codes.
    EXPECT_EQ(wrapper.UpdateParameterNormalizedValue("Nothing", 0.3, kAAX_UpdateSource_Parameter),
              kAAX_ErrorUnknownParameter);
    EXPECT_EQ(wrapper.UpdateParameterNormalizedValue(nullptr, 0.3, kAAX_UpdateSource_Parameter),
              kAAX_ErrorInvalidArgument);
    EXPECT_TRUE(instance->core->bypassCalls.empty());
}

TEST_F(Ostra_AAX_WrapperTest, TheMasterBypassReachesTheCoreOnlyWithoutABypassParameter)
{
    auto instance = makeInstance();
    Ostra_AAX_Wrapper& wrapper = *instance->wrapper;
    wrapper.UpdateParameterNormalizedValue("MasterBypassID", 1.0, kAAX_UpdateSource_Parameter);
    wrapper.UpdateParameterNormalizedValue("MasterBypassID", 0.0, kAAX_UpdateSource_Parameter);
    // One call for each change, in order: 1.0 arrives as true and 0.0 as false.
    EXPECT_EQ(instance->core->bypassCalls, (std::vector<bool>{true, false}));
    // Each change goes to the render side as a packet on the data-in port.
    ASSERT_EQ(instance->controller.packets.size(), 2u);
    EXPECT_EQ(instance->controller.packets[0].field, 0);
    EXPECT_EQ(instance->controller.packets[0].value, 1.0f);
    EXPECT_EQ(instance->controller.packets[1].value, 0.0f);

    // Has to be set before the second makeInstance; the first instance keeps the parameters it was
    // created with.
    nextParameters = {{"Bypass", true, 0.0f}};
    auto withBypass = makeInstance();
    // With a bypass of the core's own, the id "MasterBypassID" is not registered at all, so it is
    // refused like any other unknown id.
    EXPECT_EQ(withBypass->wrapper->UpdateParameterNormalizedValue("MasterBypassID", 1.0, kAAX_UpdateSource_Parameter),
              kAAX_ErrorUnknownParameter);
    EXPECT_EQ(withBypass->wrapper->UpdateParameterNormalizedValue("Bypass", 1.0, kAAX_UpdateSource_Parameter),
              kAAX_Success);
    EXPECT_TRUE(withBypass->core->bypassCalls.empty()) << "the core's own parameter is its bypass";
    EXPECT_NEAR(withBypass->core->parameter(0).getNormalized(), 1.0, 1e-6);
    // The render side still gets its packet, so this path does not depend on who owns the bypass.
    ASSERT_EQ(withBypass->controller.packets.size(), 1u);
    EXPECT_EQ(withBypass->controller.packets[0].value, 1.0f);
}

TEST_F(Ostra_AAX_WrapperTest, AHostEchoOfTheWrappersOwnPushDoesNotReachTheParameterAgain)
{
    auto instance = makeInstance();
    Ostra_AAX_Wrapper& wrapper = *instance->wrapper;
    // From here on the controller answers a pushed value by calling back into the wrapper, during
    // the push itself.
    instance->controller.echoTarget = &wrapper;
    AAXRecordingParameter& cutoff = instance->core->parameter(0);

    // The host's value makes the core report the change, which the host answers at once.
    wrapper.UpdateParameterNormalizedValue("Cutoff", 0.6, kAAX_UpdateSource_Parameter);
    // One entry means that only the host's first call got through. A second would be the echo,
    // applied as if it were a new host value.
    EXPECT_EQ(cutoff.origins.size(), 1u);
    ASSERT_EQ(instance->controller.countGestures("set"), 1);
    EXPECT_EQ(instance->controller.gestures.back().id, "Cutoff");
    EXPECT_NEAR(instance->controller.gestures.back().value, 0.6, 1e-6);

    // A change made inside the core goes to the host; its echo is dropped too.
    cutoff.setValue(0.9f);
    EXPECT_EQ(cutoff.origins.size(), 1u);
    double value = 0.0;
    // Dropping the echo must not leave the host side behind: the value it reads has followed to
    // 0.9.
    wrapper.GetParameterNormalizedValue("Cutoff", &value);
    EXPECT_NEAR(value, 0.9, 1e-6);

    // Once the push is over, host values arrive again.
    instance->controller.echoTarget = nullptr;
    wrapper.UpdateParameterNormalizedValue("Cutoff", 0.2, kAAX_UpdateSource_Parameter);
    EXPECT_EQ(cutoff.origins.size(), 2u);
}

TEST_F(Ostra_AAX_WrapperTest, EditGesturesUseTheParameterIdsAndIgnoreOtherIndexes)
{
    auto instance = makeInstance();
    Ostra_AAX_Wrapper& wrapper = *instance->wrapper;
    // The index is the host's, not the core's. Host index 1 is the parameter with the long key,
    // although core position 1 is the hidden one.
    EXPECT_EQ(wrapper.beginEdit(1), 0);
    wrapper.automate(1, 0.4f);
    EXPECT_EQ(wrapper.endEdit(1), 0);
    // Index 2 lies just past the two published core parameters. The manager has the master bypass
    // at that position, but edits from the core must not reach it.
    for (int32_t index : {-1, 2, 100}) {
        wrapper.beginEdit(index);
        wrapper.automate(index, 0.5f);
        wrapper.endEdit(index);
    }
    const std::vector<AAXFakeController::Gesture>& gestures = instance->controller.gestures;
    // Just the three calls for index 1 arrived; the nine calls with other indexes left no trace.
    ASSERT_EQ(gestures.size(), 3u);
    EXPECT_EQ(gestures[0].kind, "touch");
    EXPECT_EQ(gestures[1].kind, "set");
    EXPECT_EQ(gestures[2].kind, "release");
    for (const auto& gesture : gestures)
        EXPECT_EQ(gesture.id, kLongKey);
    EXPECT_NEAR(gestures[1].value, 0.4, 1e-6);
}

TEST_F(Ostra_AAX_WrapperTest, TheStateChunkCarriesTheCoreBlobAndRoundTrips)
{
    auto instance = makeInstance();
    Ostra_AAX_Wrapper& wrapper = *instance->wrapper;
    int32_t count = 0;
    ASSERT_EQ(wrapper.GetNumberOfChunks(&count), kAAX_Success);
    EXPECT_EQ(count, 2) << "the controls chunk and 'tAUD'";
    uint32_t id = 0;
    EXPECT_EQ(wrapper.GetChunkIDFromIndex(1, &id), kAAX_Success);
    EXPECT_EQ(id, kStateChunk);
    EXPECT_EQ(wrapper.GetChunkIDFromIndex(0, &id), kAAX_Success);
    EXPECT_EQ(id, kControlsChunk);
    // With two chunks, index 2 is the first invalid one.
    EXPECT_NE(wrapper.GetChunkIDFromIndex(2, &id), kAAX_Success);

    // A session's state of every byte value.
    std::vector<uint8_t> session(777);
    for (size_t i = 0; i < session.size(); ++i)
        session[i] = static_cast<uint8_t>(i * 37 + 11);
    instance->core->blob = session;

    ChunkBuffer chunk = fetchChunk(wrapper, kStateChunk);
    // The size field counts the blob alone, without the header.
    EXPECT_EQ(chunk.get()->size, 777);
    EXPECT_EQ(chunk.get()->version, 1);
    EXPECT_STREQ(chunk.get()->name, "OstraOSChunk");
    // The name takes 12 bytes. As the buffer was filled with 0xEE, zeros in the rest show that the
    // whole field is written and no stray bytes end up in a session.
    for (size_t i = std::strlen("OstraOSChunk"); i < sizeof(chunk.get()->name); ++i)
        EXPECT_EQ(chunk.get()->name[i], 0) << "name byte " << i;
    EXPECT_EQ(chunk.data(), session);

    auto restored = makeInstance();
    EXPECT_EQ(restored->wrapper->SetChunk(kStateChunk, chunk.get()), kAAX_Success);
    EXPECT_EQ(restored->core->blob, session);
    // Compares header and blob together, so saving the restored state has to give the same bytes
    // as the first save.
    EXPECT_EQ(fetchChunk(*restored->wrapper, kStateChunk).bytes, chunk.bytes);
}

TEST_F(Ostra_AAX_WrapperTest, ChunkQueriesWithoutACoreOrWithoutABlobFail)
{
    ChunkBuffer chunk(16);
    uint32_t size = 99;

    // Constructed directly and never initialised, so it has no core. Queries fail in this state,
    // but a restore is accepted and ignored.
    Ostra_AAX_Wrapper uninitialised(Ostra::productPluginInfo());
    EXPECT_EQ(uninitialised.GetChunkSize(kStateChunk, &size), kAAX_ErrorNullObject);
    EXPECT_EQ(uninitialised.GetChunk(kStateChunk, chunk.get()), kAAX_ErrorNoChunkData);
    EXPECT_EQ(uninitialised.SetChunk(kStateChunk, chunk.get()), kAAX_Success);

    refuseCores = true;
    auto coreless = makeInstance();
    EXPECT_EQ(coreless->initResult, kAAX_ErrorNullObject) << "an instance without a core is not reported as set up";
    EXPECT_EQ(coreless->wrapper->GetChunkSize(kStateChunk, &size), kAAX_ErrorNullObject);
    refuseCores = false;

    auto instance = makeInstance();
    // GetChunk depends on an earlier GetChunkSize, even when the core has a blob to give.
    EXPECT_EQ(instance->wrapper->GetChunk(kStateChunk, chunk.get()), kAAX_ErrorNoChunkData) << "no size query yet";
    instance->core->blob.clear();
    // An empty blob is not an error for the size query, which reports 0 in place of the earlier
    // 99. Only the fetch that follows fails.
    EXPECT_EQ(instance->wrapper->GetChunkSize(kStateChunk, &size), kAAX_Success);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(instance->wrapper->GetChunk(kStateChunk, chunk.get()), kAAX_ErrorNoChunkData);

    // A chunk the host cannot give leaves the core alone.
    EXPECT_EQ(instance->wrapper->SetChunk(kStateChunk, nullptr), kAAX_Success);
    // A negative size is treated like a null chunk: the call succeeds, and the counter below shows
    // that the core was never handed anything.
    chunk.get()->size = -5;
    EXPECT_EQ(instance->wrapper->SetChunk(kStateChunk, chunk.get()), kAAX_Success);
    EXPECT_EQ(instance->core->chunksSet, 0);
}

TEST_F(Ostra_AAX_WrapperTest, TheControlsChunkKeepsOnlyTheMasterBypass)
{
    auto instance = makeInstance();
    // Both values are moved away from their defaults, so the restore below can show which of them
    // was saved.
    instance->wrapper->UpdateParameterNormalizedValue("MasterBypassID", 1.0, kAAX_UpdateSource_Parameter);
    instance->wrapper->UpdateParameterNormalizedValue("Cutoff", 0.8, kAAX_UpdateSource_Parameter);
    ChunkBuffer controls = fetchChunk(*instance->wrapper, kControlsChunk);
    EXPECT_TRUE(containsText(controls.data(), "MasterBypassID"));
    EXPECT_FALSE(containsText(controls.data(), "Cutoff"));
    EXPECT_FALSE(containsText(controls.data(), kLongKey));

    auto restored = makeInstance();
    ASSERT_EQ(restored->wrapper->SetChunk(kControlsChunk, controls.get()), kAAX_Success);
    double bypass = 0.0;
    restored->wrapper->GetParameterNormalizedValue("MasterBypassID", &bypass);
    EXPECT_EQ(bypass, 1.0);
    EXPECT_TRUE(restored->core->bypassCalls.empty()) << "a chunk restore is not passed on to the core";
    // 0.25 is the value the new core started with; the saved instance had 0.8.
    EXPECT_NEAR(restored->core->parameter(0).getNormalized(), 0.25, 1e-6);

    // Every cut-off form of the chunk is read as far as it holds whole entries.
    const std::vector<uint8_t> full = controls.data();
    // The lengths run from 0 to one byte short of the full chunk, so the single bypass entry is
    // never complete and the bypass has to stay at 0.
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        auto target = makeInstance();
        // Allocates exactly the shortened length, so reading on to the original length would leave
        // the buffer.
        ChunkBuffer cut(static_cast<uint32_t>(length));
        // No GetChunk call fills this header, so the size has to be set by hand; it tells the
        // wrapper where the data ends.
        cut.get()->size = static_cast<int32_t>(length);
        std::copy(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length), cut.bytes.begin() + kAAX_ChunkHeaderSize);
        EXPECT_EQ(target->wrapper->SetChunk(kControlsChunk, cut.get()), kAAX_Success);
        target->wrapper->GetParameterNormalizedValue("MasterBypassID", &bypass);
        EXPECT_EQ(bypass, 0.0);
    }
}

TEST_F(Ostra_AAX_WrapperTest, EveryChangeQueryReportsANewChange)
{
    auto instance = makeInstance();
    int32_t first = 0;
    int32_t second = 0;
    EXPECT_EQ(instance->wrapper->GetNumberOfChanges(&first), kAAX_Success);
    EXPECT_EQ(instance->wrapper->GetNumberOfChanges(&second), kAAX_Success);
    // Asking is enough to raise the count, so a host that compares two answers takes the plug-in
    // as changed even if nothing happened in between.
    EXPECT_EQ(second, first + 1);
}

TEST_F(Ostra_AAX_WrapperTest, ThePrivateFieldOfTheInstanceHoldsTheWrapper)
{
    auto instance = makeInstance();
    // Eight bytes hold a pointer on a 64-bit build. The fill pattern makes sure that a match below
    // comes from the wrapper's write.
    uint8_t block[8];
    std::memset(block, 0xCD, sizeof(block));
    ASSERT_EQ(instance->wrapper->ResetFieldData(Ostra_AAX_Wrapper::kFieldInstance, block, sizeof(block)), kAAX_Success);
    Ostra_AAX_Wrapper* held = nullptr;
    // Copying the bytes out avoids reading a byte array through a pointer type it was not declared
    // with.
    std::memcpy(&held, block, sizeof(held));
    EXPECT_EQ(held, instance->wrapper.get());

    // Four bytes cannot hold a 64-bit pointer, so the call has to refuse instead of writing past
    // the block.
    uint8_t small[4];
    EXPECT_NE(instance->wrapper->ResetFieldData(Ostra_AAX_Wrapper::kFieldInstance, small, sizeof(small)), kAAX_Success);

    // Starts with non-zero bytes so that clearing them can be seen. The size limit for the pointer
    // does not apply to this field.
    uint8_t placeholder[4] = {1, 2, 3, 4};
    EXPECT_EQ(instance->wrapper->ResetFieldData(Ostra_AAX_Wrapper::kFieldMidiIn, placeholder, sizeof(placeholder)),
              kAAX_Success);
    EXPECT_EQ(std::count(placeholder, placeholder + 4, 0), 4) << "other fields are zeroed";
}

TEST_F(Ostra_AAX_WrapperTest, HostServicesForTheCore)
{
    auto instance = makeInstance();
    Ostra_AAX_Wrapper& wrapper = *instance->wrapper;
    // The 16 spare bytes behind the core's capacity let the test look at memory the wrapper must
    // not touch.
    char text[Ostra::OstraCallback::kHostTextCapacity + 16];

    instance->controller.hostName = "Studio Host";
    EXPECT_EQ(wrapper.getHostProduct(text), 1);
    EXPECT_STREQ(text, "Studio Host");
    // A host name longer than the core's buffer is cut to 255 bytes and the terminator.
    instance->controller.hostName = std::string(400, 'h');
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(wrapper.getHostProduct(text), 1);
    // 255 characters and the terminator fill bytes 0 to 255, which makes text[256] the first byte
    // outside.
    EXPECT_EQ(std::strlen(text), 255u);
    EXPECT_EQ(text[256], 'x') << "nothing is written past the core's buffer";
    // When the host gives no name, the call returns 0 and also empties the text, so the long name
    // from before does not linger.
    instance->controller.hostName.reset();
    EXPECT_EQ(wrapper.getHostProduct(text), 0);
    EXPECT_STREQ(text, "");

    EXPECT_EQ(wrapper.setLatency(64), 1);
    EXPECT_EQ(instance->controller.latency, 64);

    instance->controller.transportState.tempo = 133.5;
    EXPECT_FLOAT_EQ(wrapper.getHostTempo(), 133.5f);
    instance->controller.transportState.tempo.reset();
    EXPECT_FLOAT_EQ(wrapper.getHostTempo(), 120.0f) << "a transport without a tempo means 120 BPM";
    // Covers the second way to have no tempo: no transport at all, as opposed to one that reports
    // none.
    instance->controller.hasTransport = false;
    EXPECT_FLOAT_EQ(wrapper.getHostTempo(), 120.0f);
}
