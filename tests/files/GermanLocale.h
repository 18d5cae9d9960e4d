#pragma once

// Sets the process locale to German (decimal comma) for one test and restores it afterwards.
// install-deps generates de_DE.UTF-8, so a missing locale fails the test instead of skipping it.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace filestest {

class GermanLocale {
public:
    GermanLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous = current != nullptr ? current : "C";
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        EXPECT_TRUE(active) << "the de_DE.UTF-8 locale is missing: run scripts/install-deps";
        // Shows the locale really writes a decimal comma, so the round trips below prove something.
        char probe[16];
        std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
        EXPECT_STREQ(probe, "1,5");
    }
    ~GermanLocale() { std::setlocale(LC_ALL, previous.c_str()); }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool isActive() const { return active; }

private:
    std::string previous;
    bool active = false;
};

}  // namespace filestest
