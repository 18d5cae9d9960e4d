// Writes the built-in send shape of the effects' side chains: the preset file of a fresh
// MiniChain (a rise from silence over the first half of the cycle with curve 10, then full
// level; mix 1, the quarter-note cycle, "First Note").
//
//   quorvel-sendpreset --output <file>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "source/fx/CSinglePresetFile.h"
#include "source/fx/effects/CFXMiniChain.h"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--output") != 0) {
        std::fprintf(stderr, "usage: quorvel-sendpreset --output <file>\n");
        return 1;
    }
    const std::string output = argv[2];
    CFXMiniChain* chain = new CFXMiniChain();
    chain->setSyncMode(CFXMiniChain::kFirstNote);
    void* chunk = nullptr;
    int32_t size = 0;
    chain->getChunk(&chunk, &size);
    Core::create_directories(Core::get_file_directory_str(output.c_str()).c_str());
    const bool written = chunk && size > 0 &&
                         CSinglePresetFile::writeFile(output.c_str(), chain->getName(), "yv_send_preset", chunk, size);
    chain->forget();
    if (!written) {
        std::fprintf(stderr, "quorvel-sendpreset: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
