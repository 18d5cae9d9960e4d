// Font descriptions: faces from streams and resource archives, shared bold data, the face
// selector, rendering styles and the standard fonts.
#include "lib/Merra_CFontDesc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CORE/CMemoryDataStream.h"
#include "framework/BuiltinArchives.h"
#include "support/BuiltinResource.h"

using Merra::CFontDesc;

namespace {

std::string archiveEntry(const char* name)
{
    return testsupport::builtinResource(Ostra::BuiltinArchive::kFonts, name);
}

// Uses the byte count because font data may contain zero bytes. A face without data gives an empty
// string, so a comparison proves something only when the expected bytes are known not to be empty.
std::string faceBytes(const Merra::CFontFace& face)
{
    return face.data ? std::string(reinterpret_cast<const char*>(face.data), face.byteCount) : "";
}

const Ostra::BuiltinArchiveData fonts()
{
    return Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kFonts);
}

}  // namespace

TEST(CFontDesc, RenderingStyleFromKind)
{
    // Kinds 0, 1 and 2 map to styles 2, 1 and 3. Values outside that range, here 7 and -1, get the
    // same style as kind 0.
    const int cases[][2] = {{0, 2}, {1, 1}, {2, 3}, {7, 2}, {-1, 2}};
    for (const auto& row : cases)
        EXPECT_EQ(Merra::fontStyleFromKind(row[0]), row[1]) << "kind " << row[0];
}

TEST(CFontDesc, StandardFontsHoldTheArchiveFaces)
{
    const std::string regular = archiveEntry("arial.ttf"), bold = archiveEntry("arialbd.ttf");
    // Without these checks two empty strings would compare equal below, and with identical files a
    // swap of regular and bold would go unseen.
    ASSERT_GT(regular.size(), 10000u);
    ASSERT_GT(bold.size(), 10000u);
    ASSERT_NE(regular, bold);
    for (CFontDesc* font : {&Merra::standardFont, &Merra::standardFontStyle3}) {
        EXPECT_EQ(font->size, 12.0);
        EXPECT_EQ(faceBytes(font->getRegularFace()), regular);
        EXPECT_EQ(faceBytes(font->getBoldFace()), bold);
        EXPECT_STREQ(font->getRegularFace().name, "arial.ttf");
        EXPECT_STREQ(font->getBoldFace().name, "arialbd.ttf");
        EXPECT_EQ(font->getRegularFace().flag, 1);
        EXPECT_EQ(font->getBoldFace().flag, 0);  // owns its own bytes
    }
    // The two standard fonts share size and faces in the checks above; the rendering style is what
    // tells them apart.
    EXPECT_EQ(Merra::standardFont.renderingStyle, 1);
    EXPECT_EQ(Merra::standardFontStyle3.renderingStyle, 3);
}

TEST(CFontDesc, SelectorPicksNameAndData)
{
    // The size is passed by pointer, so that null can ask for the default of 12.0, as the later
    // tests do.
    const double size = 9.0;
    CFontDesc font(fonts().data, fonts().size, "arial.ttf", "arialbd.ttf", &size, 0);
    EXPECT_EQ(font.size, 9.0);
    EXPECT_EQ(font.renderingStyle, 2);
    struct Case {
        int32_t selector;
        const char* name;
        const Merra::CFontFace* face;
    };
    // Selector 1 picks the bold face, and 2 falls back to the regular one just as 0 does.
    const Case cases[] = {{0, "arial.ttf", &font.getRegularFace()}, {1, "arialbd.ttf", &font.getBoldFace()},
                          {2, "arial.ttf", &font.getRegularFace()}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.selector);
        // The selector is a plain field that getName and getFontData read when called, so one font
        // can be switched between faces without loading again.
        font.faceSelector = row.selector;
        EXPECT_STREQ(font.getName(), row.name);
        const uint8_t* data = nullptr;
        uint32_t count = 0;
        font.getFontData(data, count);
        // Compares addresses, not contents: getFontData hands out the face's own bytes and makes
        // no copy.
        EXPECT_EQ(data, row.face->data);
        EXPECT_EQ(count, row.face->byteCount);
    }
}

// Shared bold data is freed once, with the regular face; ASan reports a second free.
TEST(CFontDesc, SharedBoldFaceIsFreedOnce)
{
    // One pointer serves as both names, because sharing depends on the address of the name and not
    // on its text.
    static const char* const kName = "arial.ttf";
    for (const char* bold : {static_cast<const char*>(nullptr), kName}) {
        SCOPED_TRACE(bold ? "same pointer" : "null bold name");
        // Made on the heap because forget at the end of the loop body gives up the only reference,
        // which deletes the font.
        auto* font = new CFontDesc(fonts().data, fonts().size, kName, bold, nullptr, 1);
        EXPECT_EQ(font->size, 12.0);
        EXPECT_NE(font->getRegularFace().data, nullptr);
        EXPECT_EQ(font->getBoldFace().data, font->getRegularFace().data);
        // The bold face has flag 1 when it shares the regular data and 0 when it owns its bytes,
        // as in the standard fonts.
        EXPECT_EQ(font->getBoldFace().flag, 1);
        font->faceSelector = 1;
        EXPECT_STREQ(font->getName(), kName);
        font->forget();
    }
    // Equal texts at different addresses load the file twice.
    std::string other = kName;
    // The text is copied into a std::string to get a second address, so bold receives its own
    // buffer with the same bytes.
    CFontDesc twice(fonts().data, fonts().size, kName, other.c_str(), nullptr, 1);
    EXPECT_NE(twice.getBoldFace().data, twice.getRegularFace().data);
    EXPECT_EQ(faceBytes(twice.getBoldFace()), faceBytes(twice.getRegularFace()));
}

TEST(CFontDesc, MissingEntriesLeaveEmptyFaces)
{
    // The faces load separately: the missing regular entry does not stop the bold one, which is
    // still complete when checked below.
    CFontDesc font(fonts().data, fonts().size, "missing.ttf", "arialbd.ttf", nullptr, 2);
    EXPECT_EQ(font.getRegularFace().data, nullptr);
    EXPECT_EQ(font.getRegularFace().byteCount, 0u);
    EXPECT_EQ(font.renderingStyle, 3);
    // Starts from a non-null pointer and a nonzero count to show that getFontData overwrites both
    // even for an empty face. The address 1 is never read through.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
    uint32_t count = 7;
    font.getFontData(data, count);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0u);
    font.faceSelector = 1;
    EXPECT_EQ(faceBytes(font.getBoldFace()), archiveEntry("arialbd.ttf"));

    // With both names missing there is no data for bold to use either, so it stays null.
    CFontDesc neither(fonts().data, fonts().size, "missing.ttf", "gone.ttf", nullptr, 1);
    EXPECT_EQ(neither.getBoldFace().data, nullptr);
}

TEST(CFontDesc, StreamConstructorReadsTheWholeStream)
{
    // The length is odd and above 65535, so a reader that works in even-sized blocks ends on a
    // partial one, and a count cut to 16 bits would show.
    std::vector<uint8_t> bytes(70001);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = uint8_t(k * 7 + 3);
    // Borrowed means that the stream does not free the bytes, so the vector has to outlive it.
    Core::CMemoryDataStream stream(bytes.data(), int32_t(bytes.size()), Core::CMemoryDataStream::kBorrowed);
    CFontDesc font("stream.ttf", &stream, 2);
    EXPECT_EQ(font.size, 12.0);
    EXPECT_EQ(font.renderingStyle, 3);
    // Stops the test on a wrong count, because the next line reads that many bytes from the face.
    ASSERT_EQ(font.getRegularFace().byteCount, bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(font.getRegularFace().data, font.getRegularFace().data + bytes.size()), bytes);
    // A stream brings a single face, so bold shares its data and selector 1 still answers the same
    // name.
    EXPECT_EQ(font.getBoldFace().data, font.getRegularFace().data);
    font.faceSelector = 1;
    EXPECT_STREQ(font.getName(), "stream.ttf");

    // A valid pointer with length 0 gives an empty face, the same result as the null stream below.
    Core::CMemoryDataStream empty(bytes.data(), 0, Core::CMemoryDataStream::kBorrowed);
    CFontDesc none("empty.ttf", &empty, 1);
    EXPECT_EQ(none.getRegularFace().data, nullptr);
    CFontDesc noStream("none.ttf", nullptr, 1);
    EXPECT_EQ(noStream.getRegularFace().data, nullptr);
}
