/*
 * Converts samples by writing a temporary WAV, importing it into the given format object and
 * saving that, with a check after each half.
 */
#include "SampleFileSaving.h"

#include <filesystem>

#include "source/files/CSampleFileBase.h"
#include "source/files/WavWriter.h"

namespace factory {

bool saveThroughWav(CSampleFileBase& file, const std::vector<float>& samples, const std::string& path,
                    std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::create_directories(fs::path(path).parent_path(), failed);
    const std::string wav = path + ".source.wav";
    std::vector<float> copy = samples;
    // Both channels point at one buffer, so the mono signal is written as identical left and
    // right.
    float* channels[2] = {copy.data(), copy.data()};
    Core::writeWavStereo16(wav.c_str(), channels, int32_t(copy.size()), 44100.0f, nullptr, 0);
    file.importAudioFile(wav.c_str());
    fs::remove(wav, failed);
    // The frame count is how a failed or shortened import is noticed.
    if (file.getNumFrames() != samples.size()) {
        error = "cannot convert the samples of " + path;
        return false;
    }
    file.saveToFile(path.c_str());
    if (!fs::is_regular_file(path, failed) || fs::file_size(path, failed) == 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace factory
