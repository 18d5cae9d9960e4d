#pragma once

#include <cstdint>

namespace Core {
class CDataStore;
}

// What a filter's stored state names by text, in the store's current folder: the type by id
// under "type_id" and the post-processing by name under "post_process". The type parameter
// takes the named type's value and keeps its own when the id names none; the result is the
// post-processing's number, 0 when none is named.
int32_t readStoredFilterTypeAndPost(Core::CDataStore* store, float& typeParameter);
