// Records FFTW's wisdom for the real transforms that loading a module plans (2048 points, both
// directions) and writes it as the source of ipp::builtInFFTWisdom. The plans are made by the
// platform's own set-up, so the wisdom names exactly the problems the module asks for.
#include <fftw3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/ipp/FFTPlanner.h"
#include "platform/ipp/IppFFT.h"

// This program searches its plans: it has no wisdom of its own.
const char* ipp::builtInFFTWisdom() { return ""; }

namespace {

constexpr int kLoadOrder = 11;

bool planLoadTransforms()
{
    int specSize = 0, initSize = 0, workSize = 0;
    if (ipp::ippsFFTGetSize_R_32f(kLoadOrder, ipp::IPP_FFT_DIV_FWD_BY_N, ipp::ippFFTHintFast, &specSize, &initSize,
                                  &workSize) != ipp::ippStsNoErr)
        return false;
    uint8_t* spec = ipp::ippsMalloc_8u(specSize);
    ipp::IppsFFTSpec_R_32f* set = nullptr;
    const bool planned = spec && ipp::ippsFFTInit_R_32f(&set, kLoadOrder, ipp::IPP_FFT_DIV_FWD_BY_N, ipp::ippFFTHintFast,
                                                        spec, nullptr) == ipp::ippStsNoErr;
    ipp::ippsFree(spec);
    return planned;
}

std::string wisdomSource()
{
    char* wisdom = fftwf_export_wisdom_to_string();
    std::ostringstream source;
    source << "// Written by quorvel-fftwisdom at build time.\n"
           << "#include \"platform/ipp/FFTPlanner.h\"\n\n"
           << "const char* ipp::builtInFFTWisdom()\n{\n    return R\"wisdom(" << (wisdom ? wisdom : "")
           << ")wisdom\";\n}\n";
    fftwf_free(wisdom);
    return source.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: quorvel-fftwisdom OUTPUT.cpp\n");
        return 2;
    }
    if (!planLoadTransforms()) {
        std::fprintf(stderr, "quorvel-fftwisdom: the transforms could not be planned\n");
        return 1;
    }
    const std::string source = wisdomSource();
    // Left alone when unchanged, so that the platform layer is not built again.
    std::ifstream existing(argv[1], std::ios::binary);
    if (existing && std::string(std::istreambuf_iterator<char>(existing), {}) == source)
        return 0;
    existing.close();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << source;
    return out ? 0 : 1;
}
