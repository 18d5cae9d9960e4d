#pragma once

// Name patterns of the zip reader: a pattern must match a whole name.

#include <memory>
#include <stdexcept>
#include <string>

// A pattern that does not compile; what() is the matcher's error text.
class TRexParseException : public std::runtime_error {
public:
    explicit TRexParseException(const std::string& message) : std::runtime_error(message) {}
};

// A compiled pattern. The dialect is ECMAScript, as std::regex reads it.
class TRexPattern {
public:
    // Throws TRexParseException when the pattern does not compile.
    explicit TRexPattern(const char* pattern);
    ~TRexPattern();
    TRexPattern(const TRexPattern&) = delete;
    TRexPattern& operator=(const TRexPattern&) = delete;

    // True when the whole text matches; a text too complex for the matcher does not match.
    bool matches(const char* text) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};
