#include "framework/BuiltinArchives.h"

// Defined by the assembler source that the build generates around the packed archives.
extern "C" {
extern const uint8_t qv_archive_main[], qv_archive_main_end[];
extern const uint8_t qv_archive_noise_a[], qv_archive_noise_a_end[];
extern const uint8_t qv_archive_noise_b[], qv_archive_noise_b_end[];
extern const uint8_t qv_archive_fonts[], qv_archive_fonts_end[];
extern const uint8_t qv_archive_content[], qv_archive_content_end[];
}

namespace Ostra {

BuiltinArchiveData getBuiltinArchive(BuiltinArchive archive)
{
    auto span = [](const uint8_t* begin, const uint8_t* end) { return BuiltinArchiveData{begin, end - begin}; };
    switch (archive) {
    case BuiltinArchive::kMain: return span(qv_archive_main, qv_archive_main_end);
    case BuiltinArchive::kNoiseA: return span(qv_archive_noise_a, qv_archive_noise_a_end);
    case BuiltinArchive::kNoiseB: return span(qv_archive_noise_b, qv_archive_noise_b_end);
    case BuiltinArchive::kFonts: return span(qv_archive_fonts, qv_archive_fonts_end);
    case BuiltinArchive::kContent: return span(qv_archive_content, qv_archive_content_end);
    }
    return {nullptr, 0};
}

}  // namespace Ostra
