#include "source/engine/filters/StoredFilterType.h"

#include <cstring>

#include "CORE/CDataStore.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "source/presets/StoredValue.h"

int32_t readStoredFilterTypeAndPost(Core::CDataStore* store, float& typeParameter)
{
    char text[64];
    if (readStoredText(store, "type_id", text, sizeof text)) {
        const int32_t row = findFilterTypeById(text);
        if (row >= 0)
            typeParameter = normalizedFromFilterType(row);
    }
    int32_t post = 0;
    if (readStoredText(store, "post_process", text, sizeof text)) {
        for (int32_t i = 0; i < kNumPostProcessNames; ++i)
            if (std::strcmp(text, PostProcessNames[i]) == 0)
                post = i;
    }
    return post;
}
