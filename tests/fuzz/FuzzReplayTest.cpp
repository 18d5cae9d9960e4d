// The fuzz targets' seeds, made by the system's own writers and by outside tools, and the replay
// of the seeds, damaged copies of them and every kept crash input through their targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CSettingStore.h"
#include "CORE/CompressedBlob.h"
#include "FilesTestSupport.h"
#include "GuitarSampleSetFixtures.h"
#include "ZipFixtures.h"
#include "framework/CResourceArchive.h"
#include "framework/CResourceChunkFile.h"
#include "fuzz/FuzzTargets.h"
#include "platform/midifile/MidiFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/files/CGranularFile.h"
#include "source/files/CMultiSample.h"
#include "source/files/CResamplerFile.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/wavetable_data_t.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/BuildPaths.h"

namespace fuzz {
// These are defined beside the targets they feed, and FuzzTargets.h does not declare them. A
// parameter list changed on one side only shows up at link time.
std::vector<uint8_t> propertyChunkSeed(float gain);
std::vector<std::vector<uint8_t>> skinTextSeeds();
std::vector<std::vector<uint8_t>> skinModelSeeds();
std::vector<std::vector<uint8_t>> presetTreeSeeds();
void addContentSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addExpansionSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addOnlineSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addHttpReplySeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addExpansionImportSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addGameSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addEditorSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addAccountReplySeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addExpansionVerifySeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addContentImportSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addToolTipSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addTagDatabaseSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addSpectralPresetSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
void addFreeformShapeSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds);
}

namespace {

using Bytes = std::vector<uint8_t>;
using Seeds = std::map<std::string, std::vector<Bytes>>;

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Writes the low byte first: 4096 becomes 0, 16, 0, 0. The four bytes must already exist, since
// nothing is grown here. The cast to unsigned keeps the shift free of sign bits for negative
// values.
void putInt(Bytes& bytes, size_t at, int32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + size_t(k)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * k));
}

Bytes storeForm(bool compress, bool scramble)
{
    // The flags are set before any content goes in, and the content is the same for each form, so
    // the seeds differ in their packing alone. Two folders with a string, raw data and a text give
    // a reader several kinds of entry.
    Core::CDataStore store;
    store.set_compress(compress);
    store.set_scramble(scramble);
    store.set_folder("patch");
    store.set_string("name", "Warm Pad");
    const float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    store.set_data("values", values, sizeof values);
    store.set_folder("other");
    store.set_text("text", "line one\nline two");
    return filestest::storeBytes(store);
}

Bytes settingsBlob()
{
    CSettingStore store;
    store.addString("name", "Warm Pad");
    store.addFloat("value", 0.5f);
    store.addInt("count", 7);
    store.addData("raw", "\x01\x02\x03", 3);
    void* data = nullptr;
    int32_t length = 0;
    store.serialize(&data, &length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The serialized bytes are copied while the store is still in scope.
    return Bytes(bytes, bytes + length);
}

Bytes compressedBlob()
{
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i % 10);
    // The length goes in as 3000 and is read again after the call, which packs the buffer in
    // place; the vector is then cut to the packed size.
    uint32_t length = static_cast<uint32_t>(data.size());
    Core::compress_blob(data.data(), length);
    data.resize(length);
    return data;
}

// A "ppst" container of "KCnk" records, stored or compressed.
Bytes stateContainer(bool compressed)
{
    Bytes body;
    // The explicit count of 9 keeps the zero after "Warm Pad" as part of the value; built from the
    // bare literal, the string would stop before it.
    const std::pair<std::string, Bytes> records[] = {{"Mix", {0, 0, 32, 63}}, {"PresetName", textBytes(std::string("Warm Pad\0", 9))}};
    for (const auto& [name, data] : records) {
        // A record is a 40-byte header followed by its value. The tag is copied with its closing
        // zero, so the name starts at offset 5. It must end before offset 28, where the numbers
        // begin: "PresetName" fills bytes 5 to 14, and the zero fill ends it.
        Bytes record(40, 0);
        std::memcpy(record.data(), "KCnk", 5);
        std::memcpy(record.data() + 5, name.data(), name.size());
        // Offset 28 holds the header's own size and offset 36 the size of the value, 4 for "Mix"
        // and 9 for "PresetName". The records are therefore 44 and 49 bytes long, and the body is
        // 93.
        putInt(record, 28, 40);
        putInt(record, 32, 4096);
        putInt(record, 36, static_cast<int32_t>(data.size()));
        record.insert(record.end(), data.begin(), data.end());
        body.insert(body.end(), record.begin(), record.end());
    }
    Bytes stored = body;
    if (compressed) {
        // compressBound gives the worst case, which the buffer must have before the call.
        // compress2 replaces length with the size really written, and the second resize drops the
        // unused tail.
        uLongf length = compressBound(body.size());
        stored.resize(length);
        compress2(stored.data(), &length, body.data(), body.size(), 9);
        stored.resize(length);
    }
    // The container header is 44 bytes and states that size at offset 24. Offset 32 tells whether
    // the body is compressed, offset 36 its size as stored and offset 40 its size unpacked. In the
    // stored form both sizes are 93.
    Bytes container(44, 0);
    std::memcpy(container.data(), "ppst", 4);
    putInt(container, 24, 44);
    putInt(container, 28, 4096);
    putInt(container, 32, compressed ? 1 : 0);
    putInt(container, 36, static_cast<int32_t>(stored.size()));
    putInt(container, 40, static_cast<int32_t>(body.size()));
    container.insert(container.end(), stored.begin(), stored.end());
    return container;
}

Bytes resourceChunkFile()
{
    Ostra::CResourceChunkFile container;
    const Bytes payload = textBytes(std::string(300, 'r'));
    const uint8_t* packed = nullptr;
    // packBytes returns the packed size and sets the pointer; the copy is made before the
    // container goes out of scope.
    const int32_t length = container.packBytes(payload.data(), static_cast<int32_t>(payload.size()), &packed);
    return Bytes(packed, packed + length);
}

Bytes midiFile()
{
    midifile::MidiFile file;
    file.addEvent(0, midifile::MidiEvent::tempoBpm(0, 120.0));
    // The notes follow one another without overlap: for k = 2, note 62 starts at 240 and ends at
    // 340, before the next one starts at 360.
    for (int k = 0; k < 4; ++k) {
        file.addEvent(1, midifile::MidiEvent::noteOn(k * 120, 0, 60 + k, 100));
        file.addEvent(1, midifile::MidiEvent::noteOff(k * 120 + 100, 0, 60 + k));
    }
    Bytes bytes;
    EXPECT_TRUE(file.writeToMemory(bytes));
    return bytes;
}

// Every seed, made afresh on each call: by the writers of the system where it has them, by hand
// after the format's layout where it reads only, and by minizip, the zip tool and libvorbisenc.
Seeds makeSeeds()
{
    Seeds seeds;
    filestest::TemporaryFolder folder;
    // The WAV and AIFF seeds take only the first 256 samples of these tones; the Ogg seeds take
    // all 2048.
    const std::vector<float> tone = testsupport::sine(441.0, 44100.0, 2048, 0.5f);
    const std::vector<float> other = testsupport::sine(660.0, 44100.0, 2048, 0.4f);

    // Plain, compressed only and scrambled only. Both flags together occur in the packed game-data
    // seed of addGameSeeds.
    seeds["data-store"] = {storeForm(false, false), storeForm(true, false), storeForm(false, true)};
    seeds["compressed-blob"] = {compressedBlob()};
    seeds["settings-blob"] = {settingsBlob()};

    const std::string zipPath = folder.path("seed.zip");
    // The entries cover a stored file, a deflated one in nested folders and an empty one.
    ziptest::writeZip(zipPath, {{"readme.txt", "stored text", false},
                                {"docs/deep/text.txt", "deflated text deflated text", true},
                                {"docs/empty.txt", "", false}});
    folder.writeText("src/a.txt", "a deflated text, a deflated text");
    folder.writeText("src/sub/b.bin", "stored");
    int status = -1;
    // With "-" the archive goes to standard output, where the tool may be unable to seek back and
    // then puts an entry's sizes after its data instead of in the local header. "-n .bin" stores
    // b.bin unpacked, so the archive holds both methods.
    const std::string streamed = ziptest::runZipTool(folder.path("src"), {"-r", "-n", ".bin", "-", "a.txt", "sub"}, true, status);
    EXPECT_EQ(status, 0) << "the zip tool (scripts/install-deps installs it)";
    seeds["zip"] = {filestest::readFile(zipPath), textBytes(streamed)};
    // The skin containers read such archives too, and a skin's files under names that look
    // like patterns or formats.
    ziptest::writeZip(folder.path("skin.zip"), {{"editor/skin.txt", "a.pos=(1,2),(3,4)\n"}, {"#x(", "hash", false},
                                                {"100%s.png", "percent"}, {"editor/empty.txt", ""}});
    seeds["skin-container"] = {filestest::readFile(folder.path("skin.zip")), textBytes(streamed)};

    seeds["property-chunk"] = {fuzz::propertyChunkSeed(3.0f)};
    seeds["state-container"] = {stateContainer(false), stateContainer(true)};
    seeds["resource-chunk-file"] = {resourceChunkFile()};
    Ostra::CResourceArchive packer;
    EXPECT_TRUE(packer.addFile(folder.writeText("text.txt", std::string(500, 't')).c_str(), "skins/text.txt"));
    EXPECT_TRUE(packer.addFile(folder.write("noise.bin", filestest::Bytes(64, 0x5A)).c_str(), "noise.bin"));
    EXPECT_EQ(packer.WriteResourceArchive(folder.path("seed.res").c_str(), false).code, 0);
    EXPECT_EQ(packer.WriteResourceArchive(folder.path("empty.res").c_str(), false).code, 0);
    seeds["resource-archive"] = {filestest::readFile(folder.path("seed.res")), filestest::readFile(folder.path("empty.res"))};

    Bytes pcm;
    for (size_t i = 0; i < 256; ++i) {
        // Left and right samples alternate, so 256 frames make 1024 bytes. The tone's amplitude of
        // 0.5 peaks near 16383, well inside 16 bits. The step through int16_t keeps the two's
        // complement bits of negative samples.
        filestest::le16(pcm, static_cast<uint16_t>(static_cast<int16_t>(tone[i] * 32767)));
        filestest::le16(pcm, static_cast<uint16_t>(static_cast<int16_t>(other[i] * 32767)));
    }
    // The format fields must agree with the data: two channels of 16 bits make the 4 bytes per
    // frame given here. The loop numbers 10 and 200 both lie inside the 256 frames.
    const Bytes wav = filestest::wavFile(filestest::fmtPayload(1, 2, 44100, 4, 16), pcm,
                                         {filestest::riffChunk("smpl", filestest::smplPayload(1, 10, 200))});
    seeds["wav"] = {wav};
    Bytes big;
    // AIFF keeps its samples high byte first, unlike the WAV data above; this one is mono.
    for (size_t i = 0; i < 256; ++i)
        filestest::be16(big, static_cast<uint16_t>(static_cast<int16_t>(tone[i] * 32767)));
    seeds["aiff"] = {filestest::aiff(1, 256, 16, big)};
    seeds["ogg"] = {filestest::encodeOggVorbis({tone, other}, 44100), filestest::encodeOggVorbis({tone}, 22050)};

    // The WAV seed has to be on disk first, because the resampler, the granular file and later the
    // multisample all import it by path.
    const std::string wavPath = folder.write("voice.wav", wav);
    CResamplerFile resampler(1);
    resampler.importAudioFile(wavPath.c_str());
    resampler.saveToFile(folder.path("voice.rsmpl").c_str());
    CGranularFile granular(1);
    granular.importAudioFile(wavPath.c_str());
    granular.saveToFile(folder.path("voice.grnlr").c_str());
    seeds["own-sample"] = {filestest::readFile(folder.path("voice.rsmpl")), filestest::readFile(folder.path("voice.grnlr"))};

    std::vector<float> waves(4096);
    // The step of 0.01 radians gives a period of about 628 samples, so the two waves of the table
    // start at different phases and are not copies of each other.
    for (size_t i = 0; i < waves.size(); ++i)
        waves[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * 0.9);
    wavetable_data_t table(false);
    // The table points into the vector's own memory, so waves must stay alive and unresized until
    // the table is written. The sizes below have to match it: 2 waves of 2048 samples are its 4096
    // values.
    table.data = waves.data();
    table.numSamples = 4096;
    table.waveSize = 2048;
    table.numWaves = 2;
    table.transpose = -24;
    EXPECT_TRUE(writeQrvlWavetable(table, folder.path("Sine.table").c_str()));
    seeds["wavetable"] = {filestest::readFile(folder.path("Sine.table"))};
    // Nothing here writes the .tune file by name; writeQrvlWavetable leaves it beside the table,
    // so this line must come after that call. The second seed is plain text with all three keys.
    seeds["tune"] = {filestest::readFile(folder.path("Sine.table.tune")),
                     textBytes("transpose=12 wavesize=1024 numwaves=8")};

    Core::CResult result;
    std::unique_ptr<CMultiSample> single(CMultiSample::createFromFile(wavPath.c_str(), &result));
    EXPECT_NE(single, nullptr);
    // EXPECT_NE reports a failure but lets the test go on, so the pointer still needs this check.
    if (single)
        single->save(folder.path("voice.qvms").c_str());
    seeds["multisample"] = {filestest::readFile(folder.path("voice.qvms"))};
    // The first region gives its keys as numbers; the second uses note names, and a path with
    // backslashes and a step to the parent folder.
    seeds["sfz"] = {textBytes("// a comment\n<group> lokey=36 hikey=72\n<region> sample=voice.wav key=60\n"
                              "<region> sample=sub\\..\\voice.wav lokey=c4 hikey=g#4 pitch_keycenter=62\n")};
    seeds["guitar-set"] = {filestest::guitarSetBytes({filestest::countingSample("C", 64, 10), filestest::countingSample("Dmin", 32, 20)})};
    seeds["chord-map"] = {textBytes(filestest::chordMapText({{"c", "C.wav", ""}, {"dmin", "Dmin.wav", "-3.5"}}, "info"))};
    seeds["midi-file"] = {midiFile()};
    seeds["preset-tree"] = fuzz::presetTreeSeeds();
    seeds["skin-text"] = fuzz::skinTextSeeds();
    seeds["skin-model"] = fuzz::skinModelSeeds();
    {
        // The block ends this engine, and the map reference into it, before the other seeds are
        // made.
        CQuorvel core(nullptr);
        CMidi2ParameterHandler& map = *core.getMidiControllerMap();
        // Controller 1 is assigned twice, 64 and 65 once each, and both module and plugin
        // parameters occur.
        map.assignQuorvelParam(1, core.getModuleParam(3, 0, 12));
        map.assignQuorvelParam(1, core.getModuleParam(5, 1, 4));
        map.assignPluginParam(64, core.getQuorvelEditor()->getDummyParameter(0));
        map.assignPluginParam(65, core.getQuorvelEditor()->getDummyParameter(1));
        // The handwritten map adds what a parser must also get past: a comment before the root, a
        // number with a leading space and loose text inside an element.
        seeds["midi-map"] = {textBytes(map.buildMapXml()),
                             textBytes("<?xml version=\"1.0\" ?><!-- c --><Midimap><x cc_index=\" 7\">t<y type=\"0\" "
                                       "op_type=\"4\" op_index=\"2\" op_param_index=\"3\" /></x></Midimap>")};
    }
    // Each of these adds lists to the same map under its own target names. A new target needs such
    // an entry, or the first test below fails for it.
    fuzz::addContentSeeds(seeds);
    fuzz::addExpansionSeeds(seeds);
    fuzz::addOnlineSeeds(seeds);
    fuzz::addHttpReplySeeds(seeds);
    fuzz::addExpansionImportSeeds(seeds);
    fuzz::addGameSeeds(seeds);
    fuzz::addEditorSeeds(seeds);
    fuzz::addAccountReplySeeds(seeds);
    fuzz::addExpansionVerifySeeds(seeds);
    fuzz::addContentImportSeeds(seeds);
    fuzz::addToolTipSeeds(seeds);
    fuzz::addTagDatabaseSeeds(seeds);
    fuzz::addSpectralPresetSeeds(seeds);
    fuzz::addFreeformShapeSeeds(seeds);
    return seeds;
}

std::vector<Bytes> keptInputs(const std::string& target)
{
    std::vector<Bytes> inputs;
    const std::filesystem::path folder = std::filesystem::path(buildpaths::kFuzzCrashersDir) / target;
    std::error_code ignored;
    // A target without a folder is normal: the error code overload then gives an end iterator
    // instead of throwing, and the result is empty. Subfolders are passed over, and the order of
    // the files is unspecified.
    for (const auto& item : std::filesystem::directory_iterator(folder, ignored))
        if (item.is_regular_file())
            inputs.push_back(filestest::readFile(item.path().string()));
    return inputs;
}

// Runs the target on an exact-size heap copy, so the address checks see a read past the input.
void runExact(const fuzz::Target& target, const Bytes& bytes)
{
    // An empty input still gets a block of one byte, while the target is told a size of 0.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() ? bytes.size() : 1]);
    // The data pointer of an empty vector may be null, which memcpy does not accept even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    target.run(copy.get(), bytes.size());
}

}  // namespace

TEST(FuzzTargets, EveryTargetHasSeedsAndEveryKeptInputATarget)
{
    const Seeds seeds = makeSeeds();
    for (const fuzz::Target& target : fuzz::targets()) {
        SCOPED_TRACE(target.name);
        // ASSERT ends the test here, since at() below would throw for a missing name.
        ASSERT_TRUE(seeds.count(target.name));
        for (const Bytes& seed : seeds.at(target.name))
            EXPECT_GT(seed.size(), 8u) << "a seed is a whole file";
    }
    // Every target was found in the map above, so equal counts mean that no seed list stands under
    // a name without a target, as a misspelt key would.
    EXPECT_EQ(seeds.size(), fuzz::targets().size());
    // Targets register themselves, so one that drops out of the build together with its seeds
    // would leave the counts equal. This fixed list catches that.
    for (const char* reader : {"data-store", "compressed-blob", "settings-blob", "zip", "property-chunk", "state-container",
                               "resource-chunk-file", "resource-archive", "wav", "aiff", "ogg", "own-sample", "wavetable",
                               "tune", "multisample", "sfz", "guitar-set", "chord-map", "midi-file", "preset-tree",
                               "midi-map", "skin-text", "skin-model", "skin-container", "content-container", "info-file",
                               "rating-database", "content-zip", "content-package", "http-reply", "http-codecs",
                               "highscore-reply", "highscore-http-reply", "host-region-drag",
                               "account-reply", "tooltip-text", "freeform-shape"})
        EXPECT_NE(fuzz::findTarget(reader), nullptr) << reader;
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(buildpaths::kFuzzCrashersDir, ignored))
        if (item.is_directory()) {
            // Replay looks for kept inputs by target name, so a folder left under an old name
            // after a rename would never be run again.
            EXPECT_NE(fuzz::findTarget(item.path().filename().string()), nullptr) << item.path();
        }
}

TEST(FuzzTargets, ReplayTheSeedsTheirDamagedCopiesAndEveryKeptInput)
{
    const Seeds seeds = makeSeeds();
    for (const fuzz::Target& target : fuzz::targets()) {
        SCOPED_TRACE(target.name);
        // Empty input is run on its own, as the seeds are all expected to be longer.
        runExact(target, {});
        for (const Bytes& seed : seeds.at(target.name)) {
            // The intact seed goes first, then the damaged copies. The first number passed for
            // those scales with the seed, 100 for one of 600 bytes, and the floor of 1 keeps a
            // seed shorter than 6 bytes from giving 0.
            runExact(target, seed);
            // A few truncations and corruptions each: the fuzzer goes far beyond; this keeps the
            // replay short.
            filestest::forEachDamagedCopy(seed, std::max<size_t>(seed.size() / 6, 1), 6, 37,
                                          [&](const Bytes& damaged) { runExact(target, damaged); });
        }
        // Kept inputs run exactly as they are, without damaged copies.
        for (const Bytes& input : keptInputs(target.name))
            runExact(target, input);
    }
}

// make fuzz starts its corpora from these: QUORVEL_FUZZ_SEED_DIR/<target>/seed-N.
TEST(FuzzTargets, WritesTheSeedCorpusWhenAsked)
{
    const char* root = std::getenv("QUORVEL_FUZZ_SEED_DIR");
    // An ordinary test run leaves the variable unset and so writes no files.
    if (!root)
        GTEST_SKIP() << "QUORVEL_FUZZ_SEED_DIR is not set";
    for (const auto& [target, list] : makeSeeds()) {
        const std::filesystem::path folder = std::filesystem::path(root) / target;
        // Creates the root as well when needed and accepts folders that exist; a failure throws
        // and so fails the test.
        std::filesystem::create_directories(folder);
        for (size_t k = 0; k < list.size(); ++k) {
            // The number is the seed's place in its list, so the three data-store seeds become
            // seed-0 to seed-2. A file of the same name is overwritten, and others in the folder
            // are left alone.
            std::ofstream out(folder / ("seed-" + std::to_string(k)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(list[k].data()), static_cast<std::streamsize>(list[k].size()));
            ASSERT_TRUE(out.good());
        }
    }
}
