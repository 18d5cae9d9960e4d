#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source/engine/parameters/param_descriptor_t.h"

namespace enginetest {

// One row of a module's parameter table as its source lists it: the identifier printed for the
// first and the last instance, the name printed for the first, the short and long formats
// unprinted, and the numbers.
struct ExpectedParamRow {
    const char* firstId;
    const char* lastId;
    const char* firstName;
    const char* shortFormat;
    const char* longFormat;
    float minValue, maxValue, initialValue, defaultValue;
    int32_t displayKind;
    int32_t moduleParamId;
    bool automatable;
    int32_t auxCode;
    int32_t numericId;
    const char* aliasText;
};

// A format printed the way the core prints it: "%s" formats with the text, the others with
// the number.
std::string printParamFormat(const char* format, int32_t number, const char* text);

// Every field of every row against the expected table (law flags 0 unless lawFlags says), the
// instances 0 and last (or the texts first and last for "%s" formats).
void expectParamTable(const param_descriptor_t* table, const std::vector<ExpectedParamRow>& expected,
                      int32_t lastInstance, const char* firstText = "", const char* lastText = "",
                      int32_t lawFlags = 0);

// The automatable rows' identifiers, instance by instance in table order; texts (when given)
// stand in for the instances of "%s" formats.
std::vector<std::string> automatableIdentifiers(const param_descriptor_t* table, int32_t count, int32_t instances,
                                                const std::vector<std::string>& texts = {});

// The host's identifier list for one module kind, as blocks of suffixes: for each block,
// prefix format printed for every instance followed by each suffix.
struct HostIdentifierBlock {
    const char* prefixFormat;  // "%i" / "%2i" take the instance, "%s" the text
    int32_t instances;
    std::vector<const char*> suffixes;
};
std::vector<std::string> hostIdentifiers(const std::vector<HostIdentifierBlock>& blocks,
                                         const std::vector<std::string>& texts = {});

// The automatable identifiers are exactly the host's, and each instance's follow the host's
// order.
void expectAutomatableRowsAreHostList(const std::vector<std::string>& automatable,
                                      const std::vector<std::string>& host, int32_t instances);

// The display text of a plain value by the descriptor's callback, as the host asks (with unit).
std::string displayText(const param_descriptor_t& descriptor, float plain);

}  // namespace enginetest
