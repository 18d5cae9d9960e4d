#pragma once

// The factory expansion's ".info": its name, its id and the folders of each kind of content,
// in the layout the instrument writes for its own expansions.

#include <string>

namespace factory {

constexpr const char* kFactoryName = "Factory";
constexpr long long kFactoryExpansionId = 763165;

std::string factoryInfoText();

bool writeFactoryInfo(const std::string& root, std::string& error);

}  // namespace factory
