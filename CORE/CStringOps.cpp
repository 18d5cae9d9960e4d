#include "CORE/CStringOps.h"

#include "CORE/CStringTokenizer.h"
#include "CORE/StringUtils.h"

namespace Core {

CStringOps::CStringOps(std::string& target_) : target(&target_) {}

CStringOps::CStringOps(const char* text) : own_text(text), target(&own_text) {}

bool CStringOps::starts_with(const char* text) const
{
    if (!text)
        return false;
    return target->rfind(text, 0) == 0;
}

bool CStringOps::ends_with_char(char c) const { return !target->empty() && target->back() == c; }

bool CStringOps::has_non_space() const { return target->find_first_not_of(' ') != std::string::npos; }

bool CStringOps::contains(const char* text) const { return target->find(text) != std::string::npos; }

bool CStringOps::contains_char(char c) const { return target->find(c) != std::string::npos; }

std::string CStringOps::substring_after(const char* text) const
{
    const size_t at = target->find(text);
    return at == std::string::npos ? std::string() : target->substr(at);
}

std::string CStringOps::substring_after_char(char c) const
{
    const size_t at = target->find(c);
    return at == std::string::npos ? std::string() : target->substr(at + 1);
}

std::vector<std::string> CStringOps::split_by_char(char c) const
{
    const char delimiters[2] = {c, 0};
    return split(delimiters);
}

std::vector<std::string> CStringOps::split(const char* delimiters) const
{
    CStringTokenizer tokenizer(target->c_str());
    std::vector<std::string> parts;
    parts.emplace_back(tokenizer.first_token(delimiters));
    while (const char* token = tokenizer.next_token(delimiters))
        parts.emplace_back(token);
    return parts;
}

void CStringOps::make_upper() { to_upper(*target); }

void CStringOps::make_lower() { to_lower(*target); }

void CStringOps::remove_chars(const char* characters) { Core::remove_chars(*target, characters); }

int64_t CStringOps::to_int() const { return parse_uint_prefix(target->c_str()); }

}  // namespace Core
