/*
 * Builds results, formatting the message once at construction, and defines the two shared
 * constants for plain success and unspecified failure.
 */
#include "CORE/CResult.h"

#include <cstdarg>
#include <utility>

#include "CORE/StringUtils.h"

namespace Core {

const CResult CResult::ok_result;
const CResult CResult::error_result(1, 0, "Unknown error");

CResult::CResult() : code(0), sub_code(0) {}

CResult::CResult(int32_t code_, int32_t sub_code_, const char* format, ...) : code(code_), sub_code(sub_code_)
{
    va_list arguments;
    va_start(arguments, format);
    message = vformat(format, arguments);
    va_end(arguments);
}

CResult::~CResult() = default;

// Taking the argument by value allows its message to be moved out without touching the caller's
// object, even when a result is assigned to itself.
void CResult::assign(CResult other)
{
    code = other.code;
    sub_code = other.sub_code;
    message = std::move(other.message);
}

}  // namespace Core
