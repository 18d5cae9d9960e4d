#pragma once

// The content manager's pictures: the login and main page backgrounds (fields and the log-in
// button drawn under the pages' own views), the close, installer and manual buttons, the
// account button's face and the download icon. Fixed colours; no skin key is read.

#include <string>
#include <vector>

namespace Merra {
class CBitmap;
}

namespace skintool {

struct ContentPicture {
    std::string name;  // the entry name in the content archive
    int width;
    int height;
};

// Sorted by name.
const std::vector<ContentPicture>& contentPictures();

// Sizes the bitmap to the picture and draws it; an unknown name leaves it transparent.
void drawContentPicture(const ContentPicture& picture, Merra::CBitmap& bitmap);

}  // namespace skintool
