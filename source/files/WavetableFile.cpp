/*
 * Converts between a wavetable record and the scrambled ".wt" byte image. Writing builds the plain
 * image and lets the file object scramble it on the way out. Reading takes the scrambled bytes
 * from the factory package or the content file, unscrambles them in memory, fills the record from
 * header and samples, and finally applies the tune text. The header offsets in buildImage and
 * readHeaderAndSamples must stay in step.
 */
#include "source/files/WavetableFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "CORE/CFastFile.h"
#include "CORE/LittleEndian.h"
#include "CORE/PathUtils.h"
#include "source/files/IContentFile.h"
#include "source/files/FactoryWavetablePackage.h"

namespace {

constexpr char kMagic[4] = {'q', 'v', 'w', 't'};
constexpr uint32_t kVersion = 1;

// The stored transpose: truncated toward zero, held inside 32 bits (NaN stores as 0).
int32_t storedTranspose(double transpose) {
    if (std::isnan(transpose)) {
        return 0;
    }
    // Both limits are exact as doubles, so the cast cannot overflow: 3000000000.0 is stored as
    // 2147483647 and -0.7 as 0. NaN has to be taken out first, as clamp does not catch it.
    const double limited = std::clamp(std::trunc(transpose), double(std::numeric_limits<int32_t>::min()),
                                      double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(limited);
}

std::vector<uint8_t> buildImage(const sample_tune_t& tune) {
    // Without data the image is the bare 28-byte header, even if numSamples, which is written as
    // it stands, is not 0.
    const uint32_t samples = tune.data != nullptr ? tune.numSamples : 0;
    std::vector<uint8_t> image(kWavetableFileHeaderBytes + static_cast<size_t>(samples) * 4);
    uint8_t* header = image.data();
    std::memcpy(header, tune.magic, 4);
    Core::write_le32(header + 4, tune.version);
    Core::write_le32(header + 8, static_cast<uint32_t>(storedTranspose(tune.transpose)));
    Core::write_le32(header + 12, tune.reserved);
    Core::write_le32(header + 16, tune.start);
    Core::write_le32(header + 20, tune.numSamples);
    Core::write_le32(header + 24, tune.length);
    if (samples > 0) {
        std::memcpy(header + kWavetableFileHeaderBytes, tune.data, static_cast<size_t>(samples) * 4);
    }
    return image;
}

void descramble(uint8_t* bytes, uint64_t count) {
    Core::CFastFile scrambler;
    scrambler.set_xor_seed(kWavetableFileSeed);
    // XOR with the same seed and positions undoes itself. The 0 is the position of the first byte,
    // so the image must be passed whole from its start.
    scrambler.apply_xor(bytes, count, 0);
}

// The byte image of the file, from the package or through the expansion file.
std::vector<uint8_t> readImage(IContentFile& file, const std::string& name, bool& fromPackage) {
    std::vector<uint8_t> image;
    // The package goes first: when the name is there, the content file is not read at all. Both
    // sources give scrambled bytes, so the caller treats them alike.
    if (const factory_wavetable_entry_t* entry = findFactoryWavetable(name.c_str())) {
        fromPackage = true;
        image.assign(entry->bytes(), entry->bytes() + entry->size);
        return image;
    }
    fromPackage = false;
    uint32_t size = 0;
    void* data = file.readData(&size);
    if (data != nullptr) {
        image.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    IContentFile::freeData(data);
    return image;
}

// The header fields, and the samples when the version is known; a file's counts are held to
// the samples that follow its header, so start + length never passes numSamples.
void readHeaderAndSamples(sample_tune_t& tune, const std::vector<uint8_t>& image) {
    // Bytes past the end of a short image read as 0.
    uint8_t header[kWavetableFileHeaderBytes] = {};
    std::copy_n(image.begin(), std::min<size_t>(image.size(), sizeof(header)), header);
    // Without the magic no header field of the record is changed, and data stays null.
    if (std::memcmp(header, kMagic, 4) != 0) {
        return;
    }
    std::memcpy(tune.magic, header, 4);
    tune.version = Core::read_le32(header + 4);
    tune.transpose = static_cast<int32_t>(Core::read_le32(header + 8));
    tune.reserved = Core::read_le32(header + 12);
    const size_t available = image.size() > sizeof(header) ? (image.size() - sizeof(header)) / 4 : 0;
    // The order matters: start is held to the count, and length to what is left after start, so
    // the subtraction cannot wrap. An image of 428 bytes holds 100 samples; stored values of count
    // 500, start 90 and length 50 become 100, 90 and 10.
    tune.numSamples = static_cast<uint32_t>(std::min<size_t>(Core::read_le32(header + 20), available));
    tune.start = std::min(Core::read_le32(header + 16), tune.numSamples);
    tune.length = std::min(Core::read_le32(header + 24), tune.numSamples - tune.start);
    // An unknown version keeps its header fields but gets no samples.
    if (tune.version != kVersion) {
        return;
    }
    // Samples fresh from the file carry no gain yet; clearing the mark lets loadTuneFile scale
    // them.
    tune.gainApplied = false;
    // A file without samples leaves data null, as the users test it.
    if (tune.numSamples > 0) {
        tune.data = new float[tune.numSamples];
        std::memcpy(tune.data, image.data() + sizeof(header), static_cast<size_t>(tune.numSamples) * 4);
    }
}

}  // namespace

void writeWavetableFile(sample_tune_t& tune, const char* path) {
    // The record gets its magic and version even when no path is given and nothing is written.
    std::memcpy(tune.magic, kMagic, 4);
    tune.version = kVersion;
    if (path == nullptr) {
        return;
    }
    Core::CFastFile file;
    if (file.open_path(path, Core::CFastFile::kWrite)) {
        // The seed must be set before the write, since it is the file object that scrambles the
        // bytes.
        file.set_xor_seed(kWavetableFileSeed);
        std::vector<uint8_t> image = buildImage(tune);
        file.write(image.data(), image.size());
        file.close();
    }
    tune.path = path;
}

void readWavetableFile(sample_tune_t& tune, IContentFile* file) {
    // The old samples go before any early return, so data must be null or come from new[] when
    // this is called. A null file therefore just empties the record of samples.
    delete[] tune.data;
    tune.data = nullptr;
    if (file == nullptr) {
        return;
    }
    tune.path = file->getContentReference();
    // The title with its extension is the key for the package lookup, so the name must be set
    // before readImage.
    tune.name = Core::get_file_title_str(tune.path.c_str()) + Core::get_file_extension_str(tune.path.c_str());
    bool fromPackage = false;
    std::vector<uint8_t> image = readImage(*file, tune.name, fromPackage);
    descramble(image.data(), image.size());
    tune.subShift = 0;
    tune.gainDb = 0.0f;
    readHeaderAndSamples(tune, image);
    // Must come last: it needs the path for the text's place and the samples for the gain, and a
    // transpose in the text replaces the one from the header.
    tune.loadTuneFile(fromPackage);
}
