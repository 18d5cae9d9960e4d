/*
 * Pins down the preset file format of the insert effects and how an effect behaves when saving or
 * loading one, using the clipper as the subject. A file is a 200-byte header followed by the
 * effect's chunk: type name at 0 to 63, a zero at 64, preset name at 65 to 191, four zeros at 192
 * to 195, chunk size at 196 to 199. Tests either save through an effect and inspect the bytes, or
 * build an image by hand, write it to a temporary folder and load it. A refused load has to leave
 * values and name alone, so tests put known values in first and compare afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InsertFXTestSupport.h"
#include "source/fx/CSinglePresetFile.h"
#include "source/fx/effects/CFXClipper.h"

#include "support/FXEditorOf.h"
#include "support/FXEditorOperationRecorder.h"

namespace {

using fxtest::EffectRef;

// The clipper under another type name or default preset name.
class NamedClipper : public CFXClipper {
public:
    // The base constructor runs before these strings are set, and virtual calls made during it
    // reach CFXClipper's versions. Whatever the base looks up by name while being built therefore
    // uses the clipper's own names, not the ones passed here.
    explicit NamedClipper(std::string typeName, std::string defaultName = "Default Preset")
        : name_(std::move(typeName)), defaultName_(std::move(defaultName))
    {
    }
    // The pointer stays valid for the life of the object, because the string is not changed after
    // construction.
    const char* getName() override { return name_.c_str(); }
    const char* getDefaultPresetName() override { return defaultName_.c_str(); }

private:
    std::string name_;
    std::string defaultName_;
};

class EffectPresets : public fxtest::ContentLocationTest {
protected:
    // Values go in by property index 0 to 3, the same order in which valuesOf reads them back, so
    // the two results can be compared directly.
    static void setAll(CInsertFX* effect, const float values[4])
    {
        for (int32_t i = 0; i < 4; ++i)
            effect->getProperty(i)->setValue(values[i]);
    }
    static std::vector<float> valuesOf(CInsertFX* effect)
    {
        std::vector<float> values;
        for (int32_t i = 0; i < 4; ++i)
            values.push_back(effect->getProperty(i)->getValue());
        return values;
    }
    std::string file(const char* name) const { return (root / name).string(); }

    // In each position the stored value, the other value and the property default (0, 22050, 0, 1)
    // all differ, so one comparison tells which set an effect holds. Keep that true when changing
    // a number.
    static constexpr float kStored[4] = {-6.0f, 800.0f, 3.5f, 0.25f};
    static constexpr float kOther[4] = {-12.0f, 5000.0f, -2.0f, 0.75f};
};

TEST_F(EffectPresets, SavingWritesTheHeaderAndTheChunk)
{
    EffectRef<CFXClipper> clipper(new CFXClipper);
    // The editor has to exist before the save, since the test then checks that the save also
    // updated the name it shows.
    clipper->createEditor();
    setAll(clipper.get(), kStored);
    const std::string path = file("My Lead.fxPreset");
    ASSERT_TRUE(CInsertFX::savePresetFile(clipper.get(), path.c_str()));
    // Saving names the effect after the file's title: the folder and the extension are dropped.
    EXPECT_STREQ(clipper->getPresetName(), "My Lead");
    EXPECT_EQ(testsupport::fxEditorOf(clipper.get())->getShownPresetName(), "My Lead");

    const std::vector<uint8_t> bytes = fxtest::readBytes(path);
    // Stops the test here if the file is too short, as the fixed offsets below would otherwise
    // read past the end of the vector.
    ASSERT_GT(bytes.size(), 200u);
    // The expected field starts as zeros, so the comparison also requires zero padding after the
    // seven letters.
    std::vector<uint8_t> type(64, 0);
    std::memcpy(type.data(), "Clipper", 7);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 64), type);
    EXPECT_EQ(bytes[64], 0);
    std::vector<uint8_t> name(127, 0);
    std::memcpy(name.data(), "My Lead", 7);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 65, bytes.begin() + 192), name);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 192, bytes.begin() + 196), std::vector<uint8_t>(4, 0));
    // The size counts only the bytes after the header: a file of 500 bytes would state 300. It is
    // copied out in the machine's own byte order.
    int32_t size = 0;
    std::memcpy(&size, bytes.data() + 196, 4);
    EXPECT_EQ(size_t(size), bytes.size() - 200);
    EXPECT_EQ(std::memcmp(bytes.data() + 200, "ppCh", 4), 0);
    // A finished save leaves no sibling with this suffix behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    EffectRef<CFXClipper> loaded(new CFXClipper);
    ASSERT_TRUE(CInsertFX::loadPresetFile(loaded.get(), path.c_str()));
    EXPECT_EQ(valuesOf(loaded.get()), std::vector<float>(kStored, kStored + 4));
    EXPECT_STREQ(loaded->getPresetName(), "My Lead");
    EXPECT_FALSE(loaded->isBusy());
}

TEST_F(EffectPresets, FilesThatApplyNothingChangeNothingAndGiveFalse)
{
    EffectRef<CFXClipper> writer(new CFXClipper);
    setAll(writer.get(), kStored);
    const std::string good = file("good.fxPreset");
    ASSERT_TRUE(CInsertFX::savePresetFile(writer.get(), good.c_str()));
    const std::vector<uint8_t> image = fxtest::readBytes(good);
    // The chunk is a valid one, so rows that reuse it can be refused only because of their header.
    const std::vector<uint8_t> chunk(image.begin() + 200, image.end());

    // The first row ends inside the 200-byte header. The others have a whole header with one wrong
    // field: the type name, or a size that is huge, zero or negative.
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    } const rows[] = {
        {"150 bytes", std::vector<uint8_t>(image.begin(), image.begin() + 150)},
        {"foreign type", fxtest::presetImage("Filter", "x", int32_t(chunk.size()), chunk)},
        {"size 2^31 - 1 in 300 bytes", fxtest::presetImage("Clipper", "x", 0x7FFFFFFF, std::vector<uint8_t>(100, 0))},
        {"size 0", fxtest::presetImage("Clipper", "x", 0, chunk)},
        {"negative size", fxtest::presetImage("Clipper", "x", -5, chunk)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = file("bad.fxPreset");
        fxtest::writeBytes(path, row.bytes);
        EffectRef<CFXClipper> clipper(new CFXClipper);
        setAll(clipper.get(), kOther);
        clipper->setPresetName("Before");
        EXPECT_FALSE(CInsertFX::loadPresetFile(clipper.get(), path.c_str()));
        EXPECT_EQ(valuesOf(clipper.get()), std::vector<float>(kOther, kOther + 4));
        EXPECT_STREQ(clipper->getPresetName(), "Before");
        // The same file goes through the preset file class directly, so the refusal is checked
        // there as well as behind the effect's static call.
        CSinglePresetFile single;
        EXPECT_FALSE(single.loadIntoEffect(clipper.get(), path.c_str()));
        EXPECT_EQ(valuesOf(clipper.get()), std::vector<float>(kOther, kOther + 4));
    }

    // A header whose whole chunk is missing applies a block of zeros, which the property chunk
    // refuses: the properties fall back to their defaults.
    const std::string headerOnly = file("header-only.fxPreset");
    fxtest::writeBytes(headerOnly, fxtest::presetImage("Clipper", "x", int32_t(chunk.size()), {}));
    EffectRef<CFXClipper> clipper(new CFXClipper);
    setAll(clipper.get(), kOther);
    // True means that a block was handed to the effect, not that the file's values were found in
    // it.
    EXPECT_TRUE(CInsertFX::loadPresetFile(clipper.get(), headerOnly.c_str()));
    EXPECT_EQ(valuesOf(clipper.get()), (std::vector<float>{0.0f, 22050.0f, 0.0f, 1.0f}));

    clipper->setPresetName("Before");
    EXPECT_FALSE(CInsertFX::loadPresetFile(clipper.get(), file("missing.fxPreset").c_str()));
    EXPECT_STREQ(clipper->getPresetName(), "Before");
    // The file is a good one, so only the null effect can make this fail.
    EXPECT_FALSE(CInsertFX::loadPresetFile(nullptr, good.c_str()));
}

TEST_F(EffectPresets, AChunkSizeBeyondTheFileIsPaddedWithZeros)
{
    EffectRef<CFXClipper> writer(new CFXClipper);
    setAll(writer.get(), kStored);
    // Set before getChunk, so that it applies to the block taken there.
    writer->getPropertyManager().compress = false;
    void* data = nullptr;
    int32_t size = 0;
    writer->getChunk(&data, &size);
    std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // The stated size runs 1,000 bytes past the file's end; the stored records still read.
    const std::string path = file("padded.fxPreset");
    fxtest::writeBytes(path, fxtest::presetImage("Clipper", "Padded", size + 1000, chunk));

    // An effect that sees the padded block it is given.
    class Recording : public CFXClipper {
    public:
        // Keeps a copy and then forwards the block, so the values are still applied and can be
        // checked as well.
        void setChunk(const void* block, int32_t length) override
        {
            received.assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + length);
            CFXClipper::setChunk(block, length);
        }
        std::vector<uint8_t> received;
    };
    EffectRef<Recording> effect(new Recording);
    ASSERT_TRUE(CInsertFX::loadPresetFile(effect.get(), path.c_str()));
    // Has to be an ASSERT: std::equal below reads chunk.size() bytes from the received block
    // without checking its length.
    ASSERT_EQ(effect->received.size(), chunk.size() + 1000);
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), effect->received.begin()));
    // The range is exactly 1,000 bytes long, so a count of 1,000 means that each one is zero. A
    // 300-byte chunk would arrive as 1,300 bytes with zeros from 300 to 1,299.
    EXPECT_EQ(std::count(effect->received.begin() + size, effect->received.end(), 0), 1000);
    EXPECT_EQ(valuesOf(effect.get()), std::vector<float>(kStored, kStored + 4));
}

TEST_F(EffectPresets, ATypeNameOfSixtyFourCharactersFillsItsFieldAndStillMatches)
{
    // With 64 letters the field has no room for a terminator, so the zero at byte 64 is what ends
    // the name.
    const std::string longName(64, 'T');
    EffectRef<NamedClipper> writer(new NamedClipper(longName));
    setAll(writer.get(), kStored);
    const std::string path = file("long.fxPreset");
    ASSERT_TRUE(CInsertFX::savePresetFile(writer.get(), path.c_str()));
    const std::vector<uint8_t> bytes = fxtest::readBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 64), longName);
    EXPECT_EQ(bytes[64], 0);

    EffectRef<NamedClipper> reader(new NamedClipper(longName));
    EXPECT_TRUE(CInsertFX::loadPresetFile(reader.get(), path.c_str()));
    EXPECT_EQ(valuesOf(reader.get()), std::vector<float>(kStored, kStored + 4));
    // One character more cannot be stored, so it never matches.
    EffectRef<NamedClipper> longer(new NamedClipper(longName + "T"));
    EXPECT_FALSE(CInsertFX::loadPresetFile(longer.get(), path.c_str()));
}

TEST_F(EffectPresets, HeaderTextsAreReadWithinTheirFields)
{
    EffectRef<CFXClipper> writer(new CFXClipper);
    void* data = nullptr;
    int32_t size = 0;
    writer->getChunk(&data, &size);
    std::vector<uint8_t> image = fxtest::presetImage("Clipper", std::string(127, 'p'), size,
                                                     std::vector<uint8_t>(static_cast<uint8_t*>(data),
                                                                          static_cast<uint8_t*>(data) + size));
    // No terminator anywhere between the type name's end and the chunk size.
    for (int32_t i = 7; i < 64; ++i)
        image[size_t(i)] = 0;
    // The type name still ends at its zero in byte 7. The preset name fills all 127 bytes and is
    // followed directly by the Y bytes, so a reader that ran on to the next zero would return more
    // than 127 characters.
    image[64] = 'X';
    for (int32_t i = 192; i < 196; ++i)
        image[size_t(i)] = 'Y';
    const std::string path = file("dense.fxPreset");
    fxtest::writeBytes(path, image);

    CSinglePresetFile single;
    EXPECT_STREQ(single.getPresetName(), "Default Preset");
    EffectRef<CFXClipper> clipper(new CFXClipper);
    EXPECT_TRUE(single.loadIntoEffect(clipper.get(), path.c_str()));
    EXPECT_EQ(std::string(single.getPresetName()), std::string(127, 'p'));
    // The stored header is kept; the effect's own name is left to the caller.
    EXPECT_EQ(single.getHeader()[64], 'X');
    EXPECT_STREQ(clipper->getPresetName(), "Default Preset");
    // A load without an effect fails and also clears the name kept from the previous load.
    EXPECT_FALSE(single.loadIntoEffect(nullptr, path.c_str()));
    EXPECT_STREQ(single.getPresetName(), "");
}

TEST_F(EffectPresets, SavingFailsWithoutAWritableTargetAndKeepsTheName)
{
    EffectRef<CFXClipper> clipper(new CFXClipper);
    clipper->setPresetName("Before");
    // Saving does not create the folders that are missing from the path.
    EXPECT_FALSE(CInsertFX::savePresetFile(clipper.get(), file("no/such/folder/x.fxPreset").c_str()));
    EXPECT_STREQ(clipper->getPresetName(), "Before");
    EXPECT_FALSE(CInsertFX::savePresetFile(nullptr, file("x.fxPreset").c_str()));

    // A failed save leaves an earlier preset of that name as it was.
    const std::string path = file("kept.fxPreset");
    ASSERT_TRUE(CInsertFX::savePresetFile(clipper.get(), path.c_str()));
    const std::vector<uint8_t> before = fxtest::readBytes(path);
    // A directory now occupies the path of the temporary file, and the entry inside it keeps a
    // plain remove from clearing it away, so the save cannot write there.
    std::filesystem::create_directory(path + ".part");
    std::filesystem::create_directory(path + ".part/x");
    // With other values in the effect, a save that did reach the file would change its bytes.
    setAll(clipper.get(), kOther);
    EXPECT_FALSE(CInsertFX::savePresetFile(clipper.get(), path.c_str()));
    EXPECT_EQ(fxtest::readBytes(path), before);
}

TEST_F(EffectPresets, TheDefaultPresetLoadsAtCreation)
{
    // Declared first, so it is destroyed after the effects and the editor below.
    testsupport::FXEditorOperationRecorder operations;
    {
        EffectRef<CFXClipper> writer(new CFXClipper);
        setAll(writer.get(), kStored);
        // The folder of the effect's type plus its default preset name is where a new effect looks
        // for its first preset.
        const std::string path = (effectFolder("Clipper") / "Default Preset.fxPreset").string();
        ASSERT_TRUE(CInsertFX::savePresetFile(writer.get(), path.c_str()));
    }
    EffectRef<CFXClipper> clipper(new CFXClipper);
    // Nothing was loaded explicitly, so these values can only come from the constructor.
    EXPECT_EQ(valuesOf(clipper.get()), std::vector<float>(kStored, kStored + 4));
    EXPECT_STREQ(clipper->getPresetName(), "Default Preset");
    EXPECT_FALSE(clipper->isBusy());

    // The editor sees the file's title, then the default name.
    clipper->createEditor();
    // Drops what creating the editor recorded, leaving only the calls made by loadDefaultPreset.
    operations.clear();
    EXPECT_TRUE(clipper->loadDefaultPreset());
    // The file's title and the default name are the same text here, so the first and last entries
    // look alike although they come from two steps.
    EXPECT_EQ(operations.of(testsupport::fxEditorOf(clipper.get())),
              (std::vector<std::string>{"showPresetName:Default Preset", "refreshDisplay", "refreshDisplay",
                                        "showPresetName:Default Preset"}));
}

TEST_F(EffectPresets, WithoutADefaultPresetEveryPropertyTakesItsRowDefault)
{
    EffectRef<CFXClipper> clipper(new CFXClipper);
    EXPECT_EQ(valuesOf(clipper.get()), (std::vector<float>{0.0f, 22050.0f, 0.0f, 1.0f}));
    setAll(clipper.get(), kOther);
    // With no file the call reports false. It is loadInitialPreset that then replaces the changed
    // values by the defaults.
    EXPECT_FALSE(clipper->loadDefaultPreset());
    clipper->loadInitialPreset();
    EXPECT_EQ(valuesOf(clipper.get()), (std::vector<float>{0.0f, 22050.0f, 0.0f, 1.0f}));
    EXPECT_STREQ(clipper->getPresetName(), "Default Preset");
}

TEST_F(EffectPresets, ADefaultPresetNameWithItsExtensionGetsNoSecondOne)
{
    {
        EffectRef<CFXClipper> writer(new CFXClipper);
        setAll(writer.get(), kStored);
        for (const char* name : {"Init.FXPRESET", "Warm.fxPreset"})
            ASSERT_TRUE(CInsertFX::savePresetFile(writer.get(), (effectFolder("Clipper") / name).string().c_str()));
    }
    // The clipper's own constructor still sees its own default name, so each loads afterwards.
    EffectRef<NamedClipper> upper(new NamedClipper("Clipper", "Init.FXPRESET"));
    // The extension is recognised whatever its case, so the name is used as it stands.
    EXPECT_TRUE(upper->loadDefaultPreset());
    EXPECT_EQ(valuesOf(upper.get()), std::vector<float>(kStored, kStored + 4));
    // A name without the extension gets it added, which leads to Warm.fxPreset.
    EffectRef<NamedClipper> bare(new NamedClipper("Clipper", "Warm"));
    EXPECT_TRUE(bare->loadDefaultPreset());
    EXPECT_EQ(valuesOf(bare.get()), std::vector<float>(kStored, kStored + 4));
    // Init becomes Init.fxPreset, while the stored file is Init.FXPRESET. The expected failure
    // relies on a file system that tells names apart by case.
    EffectRef<NamedClipper> missing(new NamedClipper("Clipper", "Init"));
    EXPECT_FALSE(missing->loadDefaultPreset());
}

}  // namespace
