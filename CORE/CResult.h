#pragma once

#include <cstdint>
#include <string>

namespace Core {

// Outcome of a file or content operation: a code (0 success, 1 failure), a sub-code that tells
// one operation's failures apart, and a message for the user.
class CResult {
public:
    CResult();
    // The message is formatted printf-style; pass outside text through "%s".
    CResult(int32_t code, int32_t sub_code, const char* format, ...) __attribute__((format(printf, 4, 5)));
    CResult(const CResult& other) = default;
    CResult& operator=(const CResult& other) = default;
    virtual ~CResult();

    void assign(CResult other);
    // Only the codes are compared.
    bool equals(const CResult& other) const { return code == other.code; }
    bool differs(const CResult& other) const { return code != other.code; }

    static const CResult ok_result;     // 0, 0, ""
    static const CResult error_result;  // 1, 0, "Unknown error"

    int32_t code;
    int32_t sub_code;
    std::string message;
};

}  // namespace Core
