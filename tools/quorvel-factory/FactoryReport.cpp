/*
 * Collects the sample files below an expansion's root, reads each back into one mono buffer, and
 * writes a table row and a spectrogram picture for it. The file's extension picks the reader; an
 * instrument's zones are joined into a single buffer first. An empty buffer is the sign of failure
 * throughout, and the first file that yields one ends the report, as does a picture that can't be
 * written.
 */
#include "FactoryReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "SpectrogramPicture.h"
#include "CORE/CFileDataStream.h"
#include "CORE/CResult.h"
#include "source/files/CGranularFile.h"
#include "source/files/CMultiSample.h"
#include "source/files/CResamplerFile.h"
#include "source/files/CWavFile.h"

namespace factory {

namespace {

namespace fs = std::filesystem;

// The floor keeps silence finite: level 1.0 gives 0 dB, 0.5 about -6.0, and 0 gives -240 instead
// of minus infinity.
double dbfs(double level) { return 20.0 * std::log10(std::max(level, 1e-12)); }

// The left channel of a single-sample file, read by its own reader.
template <typename Reader>
std::vector<float> readSingle(const fs::path& path, double& rate)
{
    Reader reader(1);
    Core::CFileDataStream stream;
    if (!stream.open(path.string().c_str()) || !reader.loadFromStream(&stream))
        return {};
    float** channels = reader.getSampleBuffers();
    rate = reader.getSampleRate();
    if (!channels || !channels[0])
        return {};
    // Copied out, because the reader ends with this function.
    return std::vector<float>(channels[0], channels[0] + reader.getNumFrames());
}

// An instrument's zones one after the other, from the lowest root, a tenth of a second of
// silence between them.
std::vector<float> readInstrument(const fs::path& path, double& rate)
{
    Core::CResult result;
    std::unique_ptr<CMultiSample> sample(CMultiSample::createFromFile(path.string().c_str(), &result));
    if (!sample || result.code != 0)
        return {};
    std::vector<const sample_zone_t*> zones(sample->zones.begin(), sample->zones.end());
    // Zones on the same root go from the softest velocity range to the loudest: (48, 127), (48,
    // 64), (36, 127) become (36, 127), (48, 64), (48, 127).
    std::stable_sort(zones.begin(), zones.end(), [](const sample_zone_t* a, const sample_zone_t* b) {
        return a->rootKey != b->rootKey ? a->rootKey < b->rootKey : a->velocityHigh < b->velocityHigh;
    });
    std::vector<float> out;
    rate = zones.empty() ? 44100.0 : zones.front()->sampleRate;
    for (const sample_zone_t* zone : zones) {
        out.insert(out.end(), zone->left, zone->left + zone->numFrames);
        // The gap follows the last zone too, so at 44100 Hz three zones add 3 x 4410 zeros, which
        // count in the reported length and RMS.
        out.insert(out.end(), size_t(0.1 * rate), 0.0f);
    }
    return out;
}

// The extensions here must match those in samplesBelow: one listed only there would stop the
// report with "cannot read".
std::vector<float> readSamples(const fs::path& path, double& rate)
{
    const std::string extension = path.extension().string();
    if (extension == ".wav")
        return readSingle<Core::CWavFile>(path, rate);
    if (extension == ".grnlr")
        return readSingle<CGranularFile>(path, rate);
    if (extension == ".rsmpl")
        return readSingle<CResamplerFile>(path, rate);
    if (extension == ".qvms")
        return readInstrument(path, rate);
    return {};
}

std::vector<fs::path> samplesBelow(const fs::path& root)
{
    std::vector<fs::path> files;
    std::error_code failed;
    // A folder that is missing sets the error code and its loop is passed over; opening the next
    // folder sets the code afresh.
    for (const char* folder : {"samples", "granular", "resampler"})
        for (fs::recursive_directory_iterator it(root / folder, failed), end; !failed && it != end; it.increment(failed)) {
            const std::string extension = it->path().extension().string();
            if (it->is_regular_file() && (extension == ".wav" || extension == ".qvms" || extension == ".grnlr" ||
                                          extension == ".rsmpl"))
                files.push_back(it->path());
        }
    // Directory order is unspecified; sorting keeps the rows in the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

bool writeFactoryReport(const std::string& expansionRoot, const std::string& reportFolder, std::string& error)
{
    const fs::path root(expansionRoot);
    const std::vector<fs::path> files = samplesBelow(root);
    if (files.empty()) {
        error = "no samples below " + expansionRoot;
        return false;
    }
    std::error_code failed;
    fs::create_directories(reportFolder, failed);
    std::ofstream table(fs::path(reportFolder) / "report.txt");
    if (!table) {
        error = "cannot write " + reportFolder + "/report.txt";
        return false;
    }
    table << "file\tlength s\tpeak dBFS\tRMS dBFS\n";
    for (const fs::path& file : files) {
        double rate = 44100.0;
        const std::vector<float> samples = readSamples(file, rate);
        const std::string name = fs::relative(file, root).string();
        // A file that holds no frames ends here as well; rows and pictures already written stay.
        if (samples.empty()) {
            error = "cannot read " + name;
            return false;
        }
        // A full-scale sine gives a peak of 0.0 dBFS and an RMS of about -3.0.
        double peak = 0.0, energy = 0.0;
        for (float x : samples) {
            peak = std::max(peak, double(std::fabs(x)));
            energy += double(x) * x;
        }
        char line[512];
        std::snprintf(line, sizeof(line), "%s\t%.3f\t%.1f\t%.1f\n", name.c_str(), double(samples.size()) / rate,
                      dbfs(peak), dbfs(std::sqrt(energy / double(samples.size()))));
        table << line;
        // The sample's extension stays in the name, so "a.wav" and "a.qvms" in one folder get
        // separate pictures.
        const fs::path picture = fs::path(reportFolder) / (name + ".png");
        fs::create_directories(picture.parent_path(), failed);
        if (!writeSpectrogramPng(samples, rate, picture.string(), error))
            return false;
    }
    std::printf("Wrote the report of %zu samples into %s\n", files.size(), reportFolder.c_str());
    return true;
}

}  // namespace factory
