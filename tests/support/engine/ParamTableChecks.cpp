/*
 * Checks a module's parameter table against rows and identifier lists spelled out in a test. Table
 * formats and host prefixes go through the same printing function, so both sides can be compared
 * as finished strings. automatableIdentifiers and hostIdentifiers build the two lists that
 * expectAutomatableRowsAreHostList then compares. Mismatches are reported as non-fatal test
 * failures, so one run shows all the rows that differ.
 */
#include "ParamTableChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace enginetest {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// A format may hold one conversion at most, since one argument is passed: "%2i" with 3 prints "
// 3". Text beyond 127 characters is cut off.
std::string printParamFormat(const char* format, int32_t number, const char* text)
{
    char buffer[128];
    // Tested before the plain '%', which would match "%s" too and pass a number where a string
    // pointer is expected.
    if (std::strstr(format, "%s"))
        std::snprintf(buffer, sizeof buffer, format, text);
    else if (std::strchr(format, '%'))
        std::snprintf(buffer, sizeof buffer, format, number);
    else
        std::snprintf(buffer, sizeof buffer, "%s", format);
    return buffer;
}
#pragma GCC diagnostic pop

void expectParamTable(const param_descriptor_t* table, const std::vector<ExpectedParamRow>& expected,
                      int32_t lastInstance, const char* firstText, const char* lastText, int32_t lawFlags)
{
    // The expected list sets the number of rows compared, so the table must have at least that
    // many; further rows are not looked at.
    for (size_t k = 0; k < expected.size(); ++k) {
        const ExpectedParamRow& e = expected[k];
        const param_descriptor_t& d = table[k];
        // Names the row in each failure reported during this pass.
        SCOPED_TRACE(e.firstId);
        EXPECT_EQ(printParamFormat(d.idFormat, 0, firstText), e.firstId);
        EXPECT_EQ(printParamFormat(d.idFormat, lastInstance, lastText), e.lastId);
        // Identifiers count instances from 0 but names from 1, so the first instance's name is
        // printed with 1.
        EXPECT_EQ(printParamFormat(d.nameFormat, 1, firstText), e.firstName);
        EXPECT_STREQ(d.shortNameFormat, e.shortFormat);
        EXPECT_STREQ(d.longNameFormat, e.longFormat);
        EXPECT_FLOAT_EQ(d.minValue, e.minValue);
        EXPECT_FLOAT_EQ(d.maxValue, e.maxValue);
        EXPECT_FLOAT_EQ(d.initialValue, e.initialValue);
        EXPECT_FLOAT_EQ(d.defaultValue, e.defaultValue);
        EXPECT_EQ(d.displayKind, e.displayKind);
        EXPECT_EQ(d.moduleParamId, e.moduleParamId);
        EXPECT_EQ(d.isAutomatable != 0, e.automatable);
        EXPECT_EQ(d.lawFlags, lawFlags);
        EXPECT_EQ(d.auxCode, e.auxCode);
        EXPECT_EQ(d.numericId, e.numericId);
        // A null here demands a null in the table; an empty string would fail.
        if (e.aliasText)
            EXPECT_STREQ(d.aliasText, e.aliasText);
        else
            EXPECT_EQ(d.aliasText, nullptr);
        EXPECT_NE(d.displayCallback, nullptr);
        EXPECT_NE(d.parseCallback, nullptr);
    }
}

std::vector<std::string> automatableIdentifiers(const param_descriptor_t* table, int32_t count, int32_t instances,
                                                const std::vector<std::string>& texts)
{
    std::vector<std::string> out;
    // Two instances with three automatable rows give six entries, the first instance's three
    // leading. When texts is not empty it needs an entry for each instance.
    for (int32_t m = 0; m < instances; ++m)
        for (int32_t k = 0; k < count; ++k)
            if (table[k].isAutomatable)
                out.push_back(printParamFormat(table[k].idFormat, m, texts.empty() ? "" : texts[m].c_str()));
    return out;
}

std::vector<std::string> hostIdentifiers(const std::vector<HostIdentifierBlock>& blocks,
                                         const std::vector<std::string>& texts)
{
    std::vector<std::string> out;
    // Two instances with suffixes A and B come out as 0A, 0B, 1A, 1B. The index into texts starts
    // again at 0 for each block.
    for (const HostIdentifierBlock& block : blocks)
        for (int32_t m = 0; m < block.instances; ++m)
            for (const char* suffix : block.suffixes)
                out.push_back(printParamFormat(block.prefixFormat, m, texts.empty() ? "" : texts[m].c_str()) +
                              suffix);
    return out;
}

void expectAutomatableRowsAreHostList(const std::vector<std::string>& automatable,
                                      const std::vector<std::string>& host, int32_t instances)
{
    // Sorted copies compare content whatever the order, duplicates included; the originals keep
    // their order for the check below.
    std::vector<std::string> a = automatable;
    std::vector<std::string> h = host;
    std::sort(a.begin(), a.end());
    std::sort(h.begin(), h.end());
    EXPECT_EQ(a, h);
    // Within one instance the table's order is the host's.
    const size_t perInstance = instances > 0 ? automatable.size() / static_cast<size_t>(instances) : 0;
    // Six identifiers from two instances make three each, so i = 3 is skipped: it would compare
    // the second instance's first with the first instance's last.
    for (size_t i = 1; i < automatable.size(); ++i) {
        if (perInstance == 0 || i % perInstance == 0)
            continue;
        // An identifier the host lacks is placed at the end of the list; the comparison above has
        // already reported it.
        const auto previous = std::find(host.begin(), host.end(), automatable[i - 1]);
        const auto current = std::find(host.begin(), host.end(), automatable[i]);
        EXPECT_LT(previous - host.begin(), current - host.begin()) << automatable[i - 1] << " / " << automatable[i];
    }
}

std::string displayText(const param_descriptor_t& descriptor, float plain)
{
    // Zero-filled, so the result is an empty string if the callback writes nothing.
    char buffer[kParamTextCapacity] = {};
    // The default callback reads the descriptor through its parameter; without one, directly.
    if (descriptor.displayCallback == &defaultParamDisplayText)
        formatDefaultParamText(buffer, &descriptor, plain, kParamDisplayUnit);
    else
        descriptor.displayCallback(buffer, nullptr, plain, kParamDisplayUnit);
    return buffer;
}

}  // namespace enginetest
