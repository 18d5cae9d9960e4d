// The test host: loads quorvel.so as a VST2 host does and renders MIDI through it.
#include <iostream>
#include <string>
#include <vector>

#include "tools/quorvel-host/HostRunner.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return quorvelhost::runHost(arguments, std::cout, std::cerr);
}
