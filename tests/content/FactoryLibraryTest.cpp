// The factory library as the build makes it (tools/quorvel-factory): the package's expansion and
// module presets, every file read back by the instrument's own reader once the package is
// imported into a scratch content location, the wavetables' spectra and levels, the expansion's
// verification report, and the tool giving the same bytes again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "ImportedFactoryLibrary.h"
#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/CFileDataStream.h"
#include "CORE/CompressedBlob.h"
#include "CORE/DataStoreScrambleTable.h"
#include "CORE/XorTable.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/editor/CQuorvelContentUpdater.h"
#include "source/editor/presets/CFreeformPresetInterface.h"
#include "source/editor/presets/ModuleDefaultSettings.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/CGranularEnvelope.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/wavetable/CRealFFT.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/WavetableFile.h"
#include "source/files/sample_tune_t.h"
#include "source/files/wavetable_data_t.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/GranularEnvelopePreset.h"
#include "support/BuiltinResource.h"
#include "support/TestSupport.h"
#include "support/BuildPaths.h"

namespace factorylibrarytest {

namespace fs = std::filesystem;

// The same number stands in the package's "UID=" line and after "#ID#" in references to its files,
// so the three must agree.
constexpr int64_t kFactoryId = 763165;
constexpr int kWaveSize = 2048;
// The factory's frames stop an octave below their own Nyquist.
constexpr int kHighestHarmonic = 512;

// Gives an empty list when the package does not open, which the callers notice by their minimum
// counts.
std::vector<std::string> packageEntries()
{
    CExpansionContainerFile container;
    std::vector<std::string> names;
    if (container.open(buildpaths::kFactoryPackage))
        container.getFileList(names, "");
    return names;
}

// Whether two files hold the same bytes, read in blocks: the packages run to tens of megabytes,
// which a byte at a time takes seconds to read in the sanitizer build.
bool sameFileBytes(const fs::path& a, const fs::path& b)
{
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    if (!first || !second)
        return false;
    std::vector<char> one(1 << 20), other(1 << 20);
    while (true) {
        // The last read of a file is usually a short one, which puts the stream into a failed
        // state while gcount still tells how much arrived. A file of 1.5 MiB gives 1 MiB, then
        // half a MiB, then 0. Files of different length are told apart by their counts before any
        // bytes are compared.
        first.read(one.data(), std::streamsize(one.size()));
        second.read(other.data(), std::streamsize(other.size()));
        if (first.gcount() != second.gcount() || std::memcmp(one.data(), other.data(), size_t(first.gcount())) != 0)
            return false;
        // Nothing more from either stream means the end of both files or a read error, and bad()
        // tells the two apart, so an error does not pass as equality.
        if (first.gcount() == 0)
            return !first.bad() && !second.bad();
    }
}

// Searching backwards from position 0 can match at the very start only, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size is compared first, because the subtraction would wrap around for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Share of a frame's energy above the highest harmonic the factory draws, and its peak.
struct FrameMeasure {
    // A share between 0 and 1, not a level in decibels. A frame without any signal counts as 1.
    double energyAbove;
    float peak;
};

// Transforms one frame of kWaveSize samples and adds up the power of its harmonics; the caller
// must make sure that many samples are there.
FrameMeasure measureFrame(const float* frame)
{
    // Made on the first call and kept, as the function runs once for each frame of all tables.
    static CRealFFT transform(kWaveSize);
    // A real transform of 2048 samples has 1025 bins, from 0 to 1024, with two floats each, which
    // makes 2050.
    std::vector<float> bins(kWaveSize + 2);
    transform.forward(frame, bins.data());
    double total = 0.0, above = 0.0;
    // Bin 0 is left out, so a constant offset does not enter the share. Bins 1 to 512 are the
    // allowed harmonics, and 513 to 1024 count as above.
    for (int k = 1; k <= kWaveSize / 2; ++k) {
        const double power = double(bins[size_t(2 * k)]) * bins[size_t(2 * k)] + double(bins[size_t(2 * k + 1)]) * bins[size_t(2 * k + 1)];
        total += power;
        if (k > kHighestHarmonic)
            above += power;
    }
    float peak = 0.0f;
    for (int n = 0; n < kWaveSize; ++n)
        peak = std::max(peak, std::fabs(frame[n]));
    // Reporting 1.0 for a silent frame avoids a division by zero and makes the frame fail the
    // callers' limit instead of passing as perfectly clean.
    return {total > 0.0 ? above / total : 1.0, peak};
}

class FactoryLibraryTest : public factorytest::ImportedFactoryLibrary {
protected:
    void SetUp() override
    {
        // The base class has to run first, since it imports the package that the lookup below
        // needs. A fatal failure in there returns from the base method only, so it is asked for
        // here before going on.
        ImportedFactoryLibrary::SetUp();
        if (HasFatalFailure())
            return;
        factory = CExpansionManager::getInstance().findExpansionById(kFactoryId);
        ASSERT_NE(factory, nullptr);
        settings = fs::path(CQuorvel::getContentPath(0)).parent_path() / "settings";
    }

    // Belongs to the expansion manager; the fixture looks it up for each test and does not delete
    // it.
    CExpansion* factory = nullptr;
    fs::path settings;
};

TEST(FactoryPackage, HoldsTheFactoryExpansionWithEveryKindOfItsContent)
{
    EXPECT_LT(fs::file_size(buildpaths::kFactoryPackage), 60u * 1024 * 1024);
    CExpansionContainerFile container;
    ASSERT_NE(container.open(buildpaths::kFactoryPackage), nullptr);
    EXPECT_TRUE(container.checkMagic());
    EXPECT_FALSE(container.reversedForm) << "a plain package unpacks into a folder expansion";
    uint64_t size = 0;
    char* info = static_cast<char*>(container.readEntry(".info", &size));
    ASSERT_NE(info, nullptr);
    // The string is built from the size the container reports, so it does not rely on a closing
    // zero byte, and the buffer is freed once the copy is made.
    const std::string text(info, size);
    std::free(info);
    // The line end is part of each text searched for, so a longer value such as "UID=7631650"
    // would not match.
    for (const char* line : {"Name=Factory\r\n", "UID=763165\r\n", "Presets=/presets\r\n", "Shapes=/shapes\r\n",
                             "WaveTables=/wavetables\r\n", "Samples=/samples\r\n", "DrumKits=/drumkits\r\n",
                             "Sequences=/drumsq\r\n", "Resampler=/resampler\r\n", "Granular=/granular\r\n",
                             "ChordDetect=/chords\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // Asking the map for a kind that was never counted gives 0, so a kind missing from the package
    // fails its minimum like one with too few files.
    std::map<std::string, int> counts;
    std::set<std::string> tableFamilies;
    for (const std::string& name : packageEntries()) {
        if (startsWith(name, "wavetables/") && endsWith(name, ".table")) {
            ++counts["tables"];
            // The family is the folder that holds the table: "wavetables/FM and Ring/FM 1 to
            // 1.table" counts for "wavetables/FM and Ring".
            tableFamilies.insert(fs::path(name).parent_path().string());
        }
        if (startsWith(name, "shapes/") && endsWith(name, ".wt"))
            ++counts["shapes"];
        if (startsWith(name, "chords/") && endsWith(name, ".chordPreset"))
            ++counts["chords"];
        // The prefix is 16 characters long, and the first folder after it names the kind. Presets
        // in deeper folders, as the effects have them, still count for that first folder.
        if (startsWith(name, ".settingsimport/"))
            ++counts[fs::path(name.substr(16)).begin()->string()];
    }
    EXPECT_GE(counts["tables"], 48);
    EXPECT_GE(tableFamilies.size(), 8u) << "named groups";
    EXPECT_GE(counts["shapes"], 32);
    EXPECT_GE(counts["chords"], 8);
    for (const char* kind : {"Arpeggiator", "Trancegate", "Pitch", "ModEnv", "Chorder", "FX", "Spectral", "Freeform",
                             "Resampler", "GranularEnvelope"})
        EXPECT_GE(counts[kind], 8) << kind;
    EXPECT_TRUE(container.containsPath("presets/DEFAULT.qrvl"));
}

TEST(FactoryPackage, TheToolMakesTheSameBytesAgainAndRefusesAnUnwritableOutput)
{
    const fs::path scratch = testsupport::makeTemporaryFolder("qv-factory-tool");
    // The tool runs as its own process with its data and registry roots inside the scratch folder,
    // so the run neither reads nor changes what is installed for the user. Leak detection is
    // switched off for that process only.
    const std::string environment = "env QUORVEL_DATA_ROOT=" + (scratch / "data").string() +
                                    " QUORVEL_REGISTRY_ROOT=" + (scratch / "registry").string() +
                                    " ASAN_OPTIONS=detect_leaks=0 " + buildpaths::kFactoryTool;
    const fs::path again = scratch / "Factory.quorvelcontent";
    ASSERT_EQ(std::system((environment + " --tree " + (scratch / "tree").string() + " --output " + again.string()).c_str()), 0);
    // Equality with the package from the build shows that nothing in the content depends on the
    // time, the folder or the run.
    EXPECT_TRUE(sameFileBytes(again, buildpaths::kFactoryPackage));

    // No folder can be made below /proc, even by root, so the refusal does not depend on the
    // account the tests run under. The error stream is joined to the output because popen reads
    // just the latter.
    const std::string refused = environment + " --tree " + (scratch / "tree2").string() +
                                " --output /proc/no-such-folder/Factory.quorvelcontent 2>&1";
    FILE* output = popen(refused.c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::string said;
    char buffer[256];
    // Read up to the end before pclose, so that the tool can write its whole message and finish by
    // itself.
    while (std::fgets(buffer, sizeof buffer, output))
        said += buffer;
    const int status = pclose(output);
    // pclose returns a wait status, in which the exit code is packed, so it has to be taken out
    // before comparing.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said, "quorvel-factory: cannot write /proc/no-such-folder/Factory.quorvelcontent\n");
    EXPECT_FALSE(fs::exists(scratch / "tree2")) << "refused before any content is made";
    fs::remove_all(scratch);
}

TEST_F(FactoryLibraryTest, EveryWavetableFrameIsBandLimitedWithAPeakOfOne)
{
    const std::vector<fs::path> tables = filesBelow(root / "wavetables", ".table");
    ASSERT_GE(tables.size(), 48u);
    for (const fs::path& path : tables) {
        SCOPED_TRACE(path.filename().string());
        Core::CFileDataStream stream;
        ASSERT_TRUE(stream.open(path.string().c_str()));
        wavetable_data_t table;
        ASSERT_TRUE(readQrvlWavetable(table, stream)) << table.message;
        // These checks must stop the test when they fail, as the loop below steps through
        // table.data by kWaveSize and trusts numWaves for the number of frames.
        ASSERT_EQ(table.waveSize, uint32_t(kWaveSize));
        ASSERT_GE(table.numWaves, 2u);
        ASSERT_EQ(table.numSamples, table.waveSize * table.numWaves);
        for (uint32_t wave = 0; wave < table.numWaves; ++wave) {
            // The widening comes before the multiplication, so the offset is computed in size_t.
            // Frame 2 starts at sample 4096.
            const FrameMeasure frame = measureFrame(table.data + size_t(wave) * kWaveSize);
            // The 16-bit samples leave a noise floor far below this.
            EXPECT_LT(frame.energyAbove, 1e-6) << "frame " << wave;
            EXPECT_NEAR(frame.peak, 1.0f, 0.01f) << "frame " << wave;
        }
    }
}

TEST_F(FactoryLibraryTest, EveryShapeIsOneBandLimitedCycleWithAPeakOfOne)
{
    const std::vector<fs::path> shapes = filesBelow(root / "shapes", ".wt");
    ASSERT_GE(shapes.size(), 32u);
    for (const fs::path& path : shapes) {
        SCOPED_TRACE(path.filename().string());
        // The shape is opened through the expansion by its path below the root, with a leading
        // slash as in "/shapes/Basic/Saw.wt", and not as a plain file on disk.
        ExpansionFile file(factory, ("/" + fs::relative(path, root).generic_string()).c_str());
        sample_tune_t shape;
        readWavetableFile(shape, &file);
        // The reader's outcome is judged by what it left in shape, so the data pointer is checked
        // before anything is measured.
        ASSERT_NE(shape.data, nullptr);
        ASSERT_EQ(shape.numSamples, uint32_t(kWaveSize));
        const FrameMeasure frame = measureFrame(shape.data);
        EXPECT_LT(frame.energyAbove, 1e-6);
        EXPECT_NEAR(frame.peak, 1.0f, 0.01f);
    }
}

TEST_F(FactoryLibraryTest, TheDefaultPresetAndTheChordSetsLoadIntoAnInstance)
{
    auto core = std::make_unique<CQuorvel>(nullptr);
    CQuorvelPreset* holder = core->getPresetHolder();
    ASSERT_TRUE(holder->loadPresetFile((root / "presets" / "DEFAULT.qrvl").string().c_str()));
    // A true result from loadPresetFile does not mean that the preset is in place yet, so the
    // pending load has to end before the name is read.
    holder->waitForPendingLoad();
    EXPECT_STREQ(holder->presetName, "DEFAULT");

    // The chorder voices hold the chord's intervals; a fourth voice that a chord leaves out is off.
    struct Row {
        const char* file;
        // Semitones from the played note for the first three chorder voices.
        float offsets[3];
    } const rows[] = {{"Major", {4, 7, 12}}, {"Minor 7", {3, 7, 10}}, {"Octaves", {-12, 12, 24}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        holder->loadChordFile((root / "chords" / (std::string(row.file) + ".chordPreset")).string().c_str(), 0);
        for (int voice = 0; voice < 3; ++voice) {
            // Rows 49 to 52 switch the four voices and the rows from 53 on hold their intervals.
            // An interval from -24 to 24 is stored as 0 to 1: 7 becomes 31 / 48, about 0.646, and
            // -12 becomes 0.25.
            EXPECT_EQ(*core->getParameterValueCell(kParamKindOscillator, 0, 49 + voice), 1.0f);
            EXPECT_NEAR(*core->getParameterValueCell(kParamKindOscillator, 0, 53 + voice), (row.offsets[voice] + 24) / 48, 1e-4);
        }
        // Row 52 is the fourth voice, which none of the three chords uses. Checking it after each
        // load also catches a voice left on by the chord before.
        EXPECT_EQ(*core->getParameterValueCell(kParamKindOscillator, 0, 52), 0.0f);
    }
    EXPECT_GE(filesBelow(root / "chords", ".chordPreset").size(), 8u);
}

// A stored form unscrambled and expanded whole into "core" and the blob's content: what the
// store's records are read from when the content is expanded before it is read. Empty when the
// form is no scrambled "corZ" form with a blob that expands.
std::vector<uint8_t> wholeExpansion(std::vector<uint8_t> form)
{
    // Comes before the pointer arithmetic and subtractions below, which need the four tag bytes
    // and a whole blob header to be there.
    if (form.size() < 4 + Core::kBlobHeaderBytes)
        return {};
    // The four tag bytes are stored in the clear, so the table starts at byte 4. The form was
    // passed by value, so the caller keeps its scrambled bytes.
    Core::apply_xor_table(form.data() + 4, form.size() - 4, Core::data_store_scramble_table(),
                          Core::kDataStoreScrambleTableLength);
    // The first half is the clear tag and the second the blob's own, which reads right only after
    // unscrambling with the matching table.
    if (std::memcmp(form.data(), "corZZROC", 8) != 0)
        return {};
    uint32_t produced = Core::blob_uncompressed_size(form.data() + 4);
    // The room is taken from the size the blob's header states, plus four bytes for the "core" tag
    // in front.
    std::vector<uint8_t> plain(4 + size_t(produced));
    std::memcpy(plain.data(), "core", 4);
    const auto compressed = uint32_t(form.size() - 4 - Core::kBlobHeaderBytes);
    if (Core::expand_blob(form.data() + 4, compressed, plain.data() + 4, produced) != 0)
        return {};
    // Cut to the size held in produced after the expansion, so that the comparison in the test
    // sees no unused bytes at the end.
    plain.resize(4 + size_t(produced));
    return plain;
}

// Selects the folder for nullptr before counting, so the result does not depend on the folder
// chosen earlier. The store stays on that folder afterwards.
int32_t entriesOf(Core::CDataStore& store)
{
    store.set_folder(nullptr);
    return store.folder_entry_count();
}

// Each preset's form is read as its blob expands. Its entries, saved again as a plain form, are
// the whole expansion byte for byte: every name, value and their order. Cut or damaged, the file
// loads nothing and the load fails, as a blob that does not expand whole did before.
TEST_F(FactoryLibraryTest, EveryPresetReadAsItExpandsHoldsItsWholeExpansionAndDamagedLoadsNothing)
{
    const std::vector<fs::path> presets = filesBelow(root / "presets", ".qrvl");
    ASSERT_FALSE(presets.empty());
    struct Damage {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing. The form is
        // changed in place.
        void (*apply)(std::vector<uint8_t>& form);
    };
    // The third damage hits the byte halfway between offset 20 and the end, which is offset 520 in
    // a form of 1020 bytes. XOR with a value other than zero is certain to change it, whatever was
    // there.
    const Damage damages[] = {
        {"cut_in_half", [](std::vector<uint8_t>& f) { f.resize(f.size() / 2); }},
        // Every record may be there already: only the stream's check sum is cut.
        {"last_two_bytes_missing", [](std::vector<uint8_t>& f) { f.resize(f.size() - 2); }},
        {"a_stream_byte_changed", [](std::vector<uint8_t>& f) { f[20 + (f.size() - 20) / 2] ^= 0x5A; }},
    };
    // Lies in the test's own content location and is written anew for each damage.
    const fs::path damagedFile = location.config().root() / "damaged.qrvl";
    for (const fs::path& preset : presets) {
        SCOPED_TRACE(preset.filename().string());
        const std::vector<uint8_t> form = testsupport::readFileBytes(preset);
        const std::vector<uint8_t> plain = wholeExpansion(form);
        ASSERT_GT(plain.size(), 16u) << "a scrambled form with a blob that expands";

        Core::CDataStore store(Core::CDataStore::kFlagScramble);
        ASSERT_TRUE(store.load_from_file(preset.string().c_str()));
        EXPECT_GT(entriesOf(store), 0);
        // Scrambling is turned off between loading and saving, so the saved form can be compared
        // directly with the unscrambled expansion.
        store.set_scramble(false);
        void* saved = nullptr;
        uint32_t length = 0;
        store.save_to_memory(&saved, &length);  // the pool's buffer
        const auto* bytes = static_cast<const uint8_t*>(saved);
        // Compared inside EXPECT_TRUE, so a mismatch prints the message and not the full content
        // of both buffers.
        EXPECT_TRUE(std::vector<uint8_t>(bytes, bytes + length) == plain) << "the same entries as the whole expansion";

        for (const Damage& damage : damages) {
            SCOPED_TRACE(damage.name);
            std::vector<uint8_t> damaged = form;
            damage.apply(damaged);
            // Makes sure that the damage really breaks the blob. If it still expanded, an empty
            // store below would be the wrong result to ask for.
            ASSERT_TRUE(wholeExpansion(damaged).empty()) << "the whole expansion fails too";
            Core::CDataStore fromMemory(Core::CDataStore::kFlagScramble);
            // The entry is there beforehand, so a count of 0 shows that a failed load also drops
            // what the store held, and not merely that it adds nothing.
            fromMemory.set_text("old", "entry");
            fromMemory.load_from_memory(damaged.data(), uint32_t(damaged.size()));
            EXPECT_EQ(entriesOf(fromMemory), 0);

            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before it is loaded below.
            std::ofstream(damagedFile, std::ios::binary)
                .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
            Core::CDataStore fromFile(Core::CDataStore::kFlagScramble);
            fromFile.set_text("old", "entry");
            EXPECT_FALSE(fromFile.load_from_file(damagedFile.string().c_str()));
            EXPECT_EQ(entriesOf(fromFile), 0);
        }
    }
}

// The effect table's ids by the names their effects give, the first row of each name: an effect
// is made once to ask its name, instead of every effect again for each preset file.
std::map<std::string, uint32_t> effectIdsByName(CFXManager& effects)
{
    std::map<std::string, uint32_t> ids;
    for (const EffectTableRow& row : effects.getEffectTableCopy())
        if (CInsertFX* effect = effects.createEffect(uint32_t(row.id))) {
            // emplace leaves an existing name untouched, which is how the first row wins. The name
            // is copied into the key before the effect is released.
            ids.emplace(effect->getName(), uint32_t(row.id));
            effect->forget();
        }
    return ids;
}

TEST_F(FactoryLibraryTest, EveryModulePresetLandsInTheSettingsAndLoadsThroughItsReader)
{
    EXPECT_FALSE(CQuorvelContentUpdater::isUpdateNeeded()) << "the module presets' update is installed";
    auto core = std::make_unique<CQuorvel>(nullptr);
    CModuleDispatcher& modules = *core->getDispatcher();
    COscillator& osc = *core->getOscillator(0);
    CFXManager& effects = *core->getFXManager();
    // Both pages work on oscillator 0 of the instance. They are declared after it and so are
    // destroyed before it.
    CFreeformPresetInterface freeform(CFreeformPresetInterface::kFreeform);
    freeform.setOscillator(0, core.get());
    CFreeformPresetInterface resampler(CFreeformPresetInterface::kResampler);
    resampler.setOscillator(0, core.get());
    const std::map<std::string, uint32_t> effectIds = effectIdsByName(effects);
    const auto bytesOf = [](const fs::path& path) { return testsupport::readFileBytes(path); };
    const auto envelopeLoads = [&](CBasicModule* module, libFX::CNPointEnvelope& envelope, const fs::path& path) {
        // The points are cleared first, so two or more of them afterwards must come from the file.
        // A reader that reports success but leaves the envelope empty is caught this way.
        envelope.clearPoints();
        return loadPitchModEnvPresetFile(core.get(), module, path.string().c_str()) && envelope.numPoints >= 2;
    };

    // The page's reader takes the file when it sets the page's parameters again.
    const auto pageLoads = [&](CFreeformPresetInterface& page, int32_t row, const fs::path& path) {
        // The cell gets a marker value before the load, and any other value afterwards counts as
        // loaded. A file that stored exactly 0.123 in this row would therefore be taken for one
        // that did not load.
        float* cell = core->getParameterValueCell(kParamKindOscillator, 0, row);
        *cell = 0.123f;
        page.loadPresetFile(path.string().c_str());
        return *cell != 0.123f;
    };
    struct Kind {
        const char* folder;
        const char* extension;
        // A std::function, since these loaders capture the instance and its modules. Each returns
        // whether the file took effect, by the reader's own result or by a change in the instance.
        std::function<bool(const fs::path&)> loads;
    };
    const Kind kinds[] = {
        {"Arpeggiator", ".arpPreset", [&](const fs::path& p) { return core->getPresetHolder()->loadArpPreset(p.string().c_str(), 0); }},
        {"Trancegate", ".tgPreset", [&](const fs::path& p) { return modules.getTranceGateModule(0)->readSettingsBlob(p.string().c_str()); }},
        {"Pitch", ".pitchPreset", [&](const fs::path& p) {
             return envelopeLoads(modules.getPitchModule(0), modules.getPitchModule(0)->getEnvelope(), p);
         }},
        {"ModEnv", ".modenvPreset", [&](const fs::path& p) {
             return envelopeLoads(modules.getModEnvelope(0), modules.getModEnvelope(0)->getEnvelope(), p);
         }},
        {"Chorder", ".chordPreset", [&](const fs::path& p) {
             *core->getParameterValueCell(kParamKindOscillator, 0, 49) = 0.0f;
             // The voice's switch was set to 0 just before, so the 1 read back has to come from
             // the file.
             core->getPresetHolder()->loadChordFile(p.string().c_str(), 0);
             return *core->getParameterValueCell(kParamKindOscillator, 0, 49) == 1.0f;
         }},
        {"Spectral", ".qvsp", [&](const fs::path& p) {
             // Read into a plain data store instead of a module: the form is compressed and
             // scrambled, and both keys must lie in the "spectralfilter" folder. Their values are
             // not looked at.
             Core::CDataStore store(0);
             store.set_compress(true);
             store.set_scramble(true);
             const std::vector<uint8_t> bytes = bytesOf(p);
             store.load_from_memory(bytes.data(), uint32_t(bytes.size()));
             store.set_folder("%s", "spectralfilter");
             return store.has_key("filter_type") && store.has_key("data");
         }},
        {"Freeform", ".qvf", [&](const fs::path& p) { return pageLoads(freeform, 136, p); }},
        {"Resampler", ".qvr", [&](const fs::path& p) { return pageLoads(resampler, 123, p); }},
        {"GranularEnvelope", ".granularEnv", [&](const fs::path& p) {
             // Cleared for the same reason as in envelopeLoads. The reader's result is not used
             // here, so the number of points decides alone.
             osc.granularEnvelope->envelope.clearPoints();
             readGranularEnvelopePreset(&osc, p.string().c_str());
             return osc.granularEnvelope->envelope.numPoints >= 2;
         }},
        {"FX", ".fxPreset", [&](const fs::path& p) {
             // The folder names the effect.
             const auto id = effectIds.find(p.parent_path().filename().string());
             // A folder whose name matches no effect gives a null pointer and counts as a failed
             // load, so a misnamed folder is reported with its files.
             CInsertFX* effect = id == effectIds.end() ? nullptr : effects.createEffect(id->second);
             if (!effect)
                 return false;
             const bool loaded = CInsertFX::loadPresetFile(effect, p.string().c_str());
             // Released whether the preset loaded or not, as a new effect is made for each file.
             effect->forget();
             return loaded;
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.folder);
        const std::vector<fs::path> files = filesBelow(settings / kind.folder, kind.extension);
        // Without a minimum, an empty folder would pass, since the loop below would have nothing
        // to check.
        EXPECT_GE(files.size(), 8u);
        for (const fs::path& file : files)
            EXPECT_TRUE(kind.loads(file)) << file.filename().string();
    }
}

// The editor's module-preset update is made on the boot archives by the factory's own writers:
// it carries exactly the factory's module presets, byte for byte, and the send preset.
TEST(FactoryPackage, TheBuiltInModulePresetUpdateCarriesTheFactorysModulePresets)
{
    // Keyed by the names the update's archive uses, so that the two maps can be compared directly.
    std::map<std::string, std::vector<uint8_t>> factoryPresets;
    CExpansionContainerFile container;
    ASSERT_NE(container.open(buildpaths::kFactoryPackage), nullptr);
    for (const std::string& name : packageEntries()) {
        if (!startsWith(name, ".settingsimport/"))
            continue;
        uint64_t size = 0;
        auto* bytes = static_cast<uint8_t*>(container.readEntry(name.c_str(), &size));
        ASSERT_NE(bytes, nullptr) << name;
        // Replaces the 16 characters of ".settingsimport/" by "settings/":
        // ".settingsimport/FX/a.fxPreset" is filed as "settings/FX/a.fxPreset". assign copies the
        // bytes before the buffer is freed.
        factoryPresets["settings/" + name.substr(16)].assign(bytes, bytes + size);
        std::free(bytes);
    }
    // Ten kinds with at least eight presets each, the same minimum that the package test asks for.
    ASSERT_GE(factoryPresets.size(), 80u);

    // Kept in a named string up to the end of the test, so the memory handed to open_zip_memory
    // stays valid while the entries are read from it.
    const std::string zip = testsupport::builtinResource(Ostra::BuiltinArchive::kMain, "updates/settings_update.zip");
    Core::CFastFile update;
    std::map<std::string, std::vector<uint8_t>> updatePresets;
    // If no first entry comes back, the loop is skipped, updatePresets stays empty and the
    // comparison below fails for each factory preset.
    for (const Core::CFastFile::ZipEntry* entry = update.open_zip_memory(zip.data(), zip.size()); entry; entry = entry->next) {
        const std::string name = entry->name;
        // These two entries have no counterpart in the package and would fail the second
        // comparison below.
        if (name == "import.txt" || name == "settings/FX/yv_send_preset.fxPreset")
            continue;
        uint64_t size = 0;
        auto* bytes = static_cast<uint8_t*>(update.read_entry_data(entry, &size));
        ASSERT_NE(bytes, nullptr) << name;
        updatePresets[name].assign(bytes, bytes + size);
        std::free(bytes);
    }
    // count is asked first, so the subscript is reached only for names that exist and does not add
    // empty ones.
    for (const auto& [name, bytes] : factoryPresets)
        EXPECT_TRUE(updatePresets.count(name) && updatePresets[name] == bytes) << name;
    // The other direction needs the names alone, as the bytes of all shared names were compared
    // above.
    for (const auto& [name, bytes] : updatePresets)
        EXPECT_TRUE(factoryPresets.count(name)) << name << " is no factory preset";
}

TEST_F(FactoryLibraryTest, TheVerificationReportListsNoMissingFile)
{
    std::vector<std::string> report;
    factory->writeUnusedContentReport(report);
    // An empty report would pass the loop below without having shown anything.
    ASSERT_FALSE(report.empty());
    for (const std::string& line : report) {
        SCOPED_TRACE(line);
        // Each text is searched for anywhere in the line, because a finding may have a reference
        // before or after it. The texts have to match the wording of the report.
        for (const char* finding : {"cannot open file!", "wrong origin!", "expansion not found:", "different expansion(",
                                    "file not found: "})
            EXPECT_EQ(line.find(finding), std::string::npos);
    }
    // The shapes and tables no preset uses are listed as such.
    const auto listed = [&](const char* reference) {
        return std::any_of(report.begin(), report.end(), [&](const std::string& line) { return line.find(reference) != std::string::npos; });
    };
    // Two unused files must be listed and one used file must not, which shows that the report
    // tells them apart instead of listing all content or none.
    EXPECT_TRUE(listed("#ID#763165/shapes/Basic/Ramp.wt"));
    EXPECT_TRUE(listed("#ID#763165/wavetables/FM and Ring/FM 1 to 1.table"));
    EXPECT_FALSE(listed("#ID#763165/shapes/Basic/Saw.wt")) << "the bank's presets use it";
}

}  // namespace factorylibrarytest
