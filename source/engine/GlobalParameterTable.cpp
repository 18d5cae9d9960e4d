/*
 * Keeps the literal rows of the global parameters and serves them as descriptors. The header's
 * count sizes both the row array and the descriptor table, so a new parameter needs the count and
 * a row changed together.
 */
#include "source/engine/GlobalParameterTable.h"

namespace {

// clang-format off
const ParamDescriptorRow kRows[kNumGlobalParams] = {
    {"GlobalShuffle", "Shuffle", "Shuffle", "Shuffle", 0, 1, 0, 0, 6, 0, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"Macro1", "Macro 1", "Macro 1", "Macro 1", 0, 1, 0, 0, 6, 1, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"Macro2", "Macro 2", "Macro 2", "Macro 2", 0, 1, 0, 0, 6, 2, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"Macro3", "Macro 3", "Macro 3", "Macro 3", 0, 1, 0, 0, 6, 3, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"Macro4", "MacroButton 1", "MacroBtn 1", "MacroBtn1", 0, 1, 0, 0, 10, 4, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"Macro5", "MacroButton 2", "MacroBtn 2", "MacroBtn2", 0, 1, 0, 0, 10, 5, true, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
// clang-format on

}  // namespace

const param_descriptor_t* globalParameterTable()
{
    // Built from kRows on the first call, thread-safely, and kept for the process, so the returned
    // pointer stays valid.
    static const ParamDescriptorTable<kNumGlobalParams> descriptors(kRows);
    return descriptors.rows;
}
