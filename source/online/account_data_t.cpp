#include "source/online/account_data_t.h"

#include "lib/Merra_CBitmap.h"

namespace BManager {

namespace {

// Weight of a new rate sample in the smoothed transfer rate.
constexpr double kRateSmoothing = 0.1;
// Below this a rate counts as none and resets the smoothing.
constexpr double kSmallestRate = 0.001;

}  // namespace

account_data_t::~account_data_t() { clearExpansions(); }

bool account_data_t::isEmailValid() const
{
    const size_t at = email.find('@');
    if (at == std::string::npos || at == 0)
        return false;
    const size_t dot = email.rfind('.');
    return dot == std::string::npos || dot > at;
}

bool account_data_t::hasExpansion(uint64_t uid) const
{
    for (const account_expansion_t& row : expansions)
        if (row.uid == uid)
            return true;
    return false;
}

bool account_data_t::addExpansion(const account_expansion_t& row)
{
    if (hasExpansion(row.uid))
        return false;
    expansions.push_back(row);
    return true;
}

void account_data_t::clearExpansions()
{
    for (account_expansion_t& row : expansions)
        if (row.iconBitmap != nullptr)
            row.iconBitmap->forget();
    expansions.clear();
}

account_expansion_t* account_data_t::findEntry(const account_expansion_t* entry)
{
    for (account_expansion_t& row : expansions)
        if (&row == entry)
            return &row;
    return nullptr;
}

void account_data_t::markInstalled(account_expansion_t* entry)
{
    if (account_expansion_t* row = findEntry(entry)) {
        row->installed = true;
        row->progress = 0.0f;
    }
}

void account_data_t::setExpansionProgress(account_expansion_t* entry, int32_t state, float progress, float rate)
{
    account_expansion_t* row = findEntry(entry);
    if (row == nullptr)
        return;
    row->state = state;
    row->progress = progress;
    if (rate >= kSmallestRate)
        row->rate = static_cast<float>(row->rate + (static_cast<double>(rate) - row->rate) * kRateSmoothing);
    else
        row->rate = rate;
}

void account_data_t::setExpansionLocalPath(account_expansion_t* entry, const std::string& path)
{
    if (account_expansion_t* row = findEntry(entry))
        row->localPath = path;
}

}  // namespace BManager
