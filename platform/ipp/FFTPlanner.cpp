/*
 * Returns the planner mutex already locked; the one-time wisdom import runs under that same lock.
 */
#include "platform/ipp/FFTPlanner.h"

#include <fftw3.h>

namespace ipp {

std::unique_lock<std::mutex> lockFFTPlanner()
{
    static std::mutex planner;
    static bool wisdomRead = false;
    std::unique_lock<std::mutex> guard(planner);
    if (!wisdomRead) {
        // Set before the import, so a refused text is not retried.
        wisdomRead = true;
        const char* wisdom = builtInFFTWisdom();
        if (wisdom && *wisdom)
            fftwf_import_wisdom_from_string(wisdom);
    }
    return guard;
}

}  // namespace ipp
