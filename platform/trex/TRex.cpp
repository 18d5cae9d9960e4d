#include "platform/trex/TRex.h"

// GCC 12 reports a false maybe-uninitialized inside std::regex's own compiler at -O1.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

struct TRexPattern::Compiled {
    std::regex expression;
};

TRexPattern::TRexPattern(const char* pattern) : compiled_(std::make_unique<Compiled>())
{
    try {
        compiled_->expression = std::regex(pattern ? pattern : "", std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
        throw TRexParseException(error.what());
    }
}

TRexPattern::~TRexPattern() = default;

bool TRexPattern::matches(const char* text) const
{
    try {
        return std::regex_match(text ? text : "", compiled_->expression);
    } catch (const std::regex_error&) {
        // Runs out of its complexity or stack budget on hostile input; never matches then.
        return false;
    }
}

#pragma GCC diagnostic pop
