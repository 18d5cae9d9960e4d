#pragma once

// The factory report: for every sample the expansion ships (drum sounds, sampled instruments,
// granular sources, resampler files) a spectrogram PNG and its peak, RMS and length, read back
// through the instrument's own readers, so that the content can be looked at and judged.
// "report.txt" lists the figures; the pictures follow the expansion's folders.

#include <string>

namespace factory {

bool writeFactoryReport(const std::string& expansionRoot, const std::string& reportFolder, std::string& error);

}  // namespace factory
