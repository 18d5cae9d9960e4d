// Makes the mini game's expansion "Zapfield.qvxp": one container file holding its ".info" and
// the game's data file "zf.dat", whose pictures and sounds this tool draws and synthesises and
// whose font is the given TrueType file. The same font gives the same bytes on every run.
//
//   quorvel-zfdat --font <file.ttf> --output <Zapfield.qvxp>
//
// An output whose bytes did not change is not touched.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ZapfieldDataFile.h"
#include "source/content/CExpansionContainerFile.h"

namespace {

constexpr const char* kInfoText =
    "//name of the expansion\r\n"
    "Name=Zapfield\r\n"
    "\r\n"
    "// simple description. make sure it does not exceed 1024 chars\r\n"
    "Description=The pictures, sounds and font of the mini game Zapfield\r\n"
    "\r\n"
    "// artist name\r\n"
    "Artist=KDR\r\n"
    "\r\n"
    "// Unique identifier for the expansion\r\n"
    "UID=971001241\r\n"
    "\r\n"
    "// fixed expansion root name\r\n"
    "ROOT=Zapfield.qvxp\r\n";

int fail(const std::string& message)
{
    std::fprintf(stderr, "quorvel-zfdat: %s\n", message.c_str());
    return 1;
}

std::string readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Written beside the output first and moved over it, so a failed run leaves no half file.
int writeContainer(const std::string& output, const std::string& data)
{
    namespace fs = std::filesystem;
    const std::string temporary = output + ".part";
    std::error_code failed;
    if (const fs::path folder = fs::path(output).parent_path(); !folder.empty())
        fs::create_directories(folder, failed);
    CExpansionContainerFile container;
    bool written = container.create(temporary.c_str(), false) &&
                   container.addEntry(".info", kInfoText, std::strlen(kInfoText)) &&
                   container.addEntry("zf.dat", data.data(), data.size());
    written = container.finish() && written;
    CExpansionContainerFile check;
    (void)check.open(temporary.c_str());
    written = written && check.checkMagic();
    check.close();
    if (!written) {
        fs::remove(temporary, failed);
        return fail("cannot write " + output);
    }
    if (readWhole(temporary) == readWhole(output)) {
        fs::remove(temporary, failed);
        return 0;
    }
    fs::rename(temporary, output, failed);
    return failed ? fail("cannot write " + output) : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], "--font") != 0 || std::strcmp(argv[3], "--output") != 0)
        return fail("usage: quorvel-zfdat --font <file.ttf> --output <Zapfield.qvxp>");
    std::string error;
    const std::string data = zfdat::buildDataFile(argv[2], error);
    if (data.empty())
        return fail(error);
    return writeContainer(argv[4], data);
}
