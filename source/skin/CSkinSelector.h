#pragma once

#include <string>
#include <vector>

namespace Merra {

// The skin selector of the system page; here the list of skins the user can choose from.
class CSkinSelector {
public:
    // Appends the built-in skins, then the zip and product skin files of the skins folder in
    // folder order, each with its extension; entries already in the list stay in front.
    static void fillSkinList(std::vector<std::string>& list);
    // Appends the built-in skins in their fixed order.
    static void addInternalSkins(std::vector<std::string>& list);
};

}  // namespace Merra
