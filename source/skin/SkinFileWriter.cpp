#include "source/skin/SkinFileWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "source/skin/CSkinFileContainers.h"

namespace Merra {

namespace {

// Writes the scrambled bytes beside the destination and moves them over it when complete, so
// a full disk or a lost write never leaves a cut-off skin where a good one was.
bool publishScrambled(void* data, uint64_t length, const std::string& destination)
{
    const std::string partial = destination + ".part";
    Core::CFastFile writer;
    writer.set_xor_seed(kSkinFileXorSeed);
    const uint64_t written = writer.write_all_path(partial.c_str(), data, length, 0);
    writer.close();
    if (written == length && Core::move_file(partial, destination, true))
        return true;
    Core::remove_file(partial.c_str());
    return false;
}

}  // namespace

Core::CResult ConvertZipToSkinFile(const char* sourcePath, const char* destinationPath)
{
    if (!sourcePath || !destinationPath)
        return Core::CResult(1, 3, "cannot read source file");
    Core::CFastFile reader;
    uint64_t length = 0;
    void* data = reader.read_all_path(sourcePath, &length);
    reader.close();
    Core::CResult result;
    if (!data || length == 0) {
        result = Core::CResult(1, 3, "cannot read source file");
    } else if (length < 2 || static_cast<const char*>(data)[0] != 'P' || static_cast<const char*>(data)[1] != 'K') {
        result = Core::CResult(1, 1, "zip file has wrong format");
    } else if (!publishScrambled(data, length, destinationPath)) {
        result = Core::CResult(1, 2, "cannot write destination file");
    }
    std::free(data);
    return result;
}

}  // namespace Merra
