#pragma once

// The content of the factory expansion, one generator per kind. To add content (sampled
// instruments, sound presets), write a generator that fills its folder below the expansion's
// root and list it in factoryGenerators(); the ".info" names the folders of every kind already.

#include <functional>
#include <string>
#include <vector>

class CQuorvel;

namespace factory {

struct ContentGenerator {
    const char* what;  // for the tool's messages
    // Generators that need a running instance get a fresh one of their own; the others none.
    bool needsInstance;
    std::function<bool(CQuorvel* core, const std::string& root, std::string& error)> write;
};

const std::vector<ContentGenerator>& factoryGenerators();

// Makes the whole expansion afresh in root; false with the reason in error.
bool writeFactoryExpansion(const std::string& root, std::string& error);

}  // namespace factory
