#pragma once

// Messages of the expansion browser page, compared by address.

namespace Notify {
// The menu bar opens the search panel (the INFO tab's search button, a page rebuilt while the
// search was open).
extern const char ShowSeachMessageFromInfoPage[];
// The favourites switch changed: the lists read the "browser.show_rating" state again.
extern const char ShowRatingChanged[];
}  // namespace Notify
