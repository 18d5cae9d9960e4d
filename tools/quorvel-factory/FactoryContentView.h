#pragma once

// While it lives, the factory expansion being made is the one installed expansion: its folder
// moves into the "expansions" of a content location beside it, which the setting points at, so
// that the content references of presets resolve while they are written or rendered.
// Afterwards the folder is back where it was, the content location is the one before and the
// manager has scanned it again.

#include <string>

namespace factory {

class FactoryContentView {
public:
    explicit FactoryContentView(const std::string& expansionRoot);
    ~FactoryContentView();

    FactoryContentView(const FactoryContentView&) = delete;
    FactoryContentView& operator=(const FactoryContentView&) = delete;

    bool isReady() const { return ready_; }
    // Where the expansion's folder is meanwhile.
    const std::string& currentRoot() const { return moved_; }

private:
    std::string root_;
    std::string moved_;
    std::string location_;
    std::string previous_;
    bool ready_ = false;
};

}  // namespace factory
