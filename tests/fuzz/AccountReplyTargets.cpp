// Fuzz target of the account server's reply, read into an account record and its window.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "source/online/CAccountClient.h"
#include "source/online/IAccountOwner.h"
#include "source/online/account_data_t.h"

namespace {

// Takes the links as they come; no content manager.
class FuzzAccountOwner : public BManager::IAccountOwner {
public:
    void set_installer_url(const std::string& url) override { links += url; }
    void set_manual_url(const std::string& url) override { links += url; }
    void set_installer_version(const char* version) override { links += version; }
    BManager::ContentManager* get_content_manager() override { return nullptr; }
    std::string links;
};

}  // namespace

QV_FUZZ_TARGET(accountReply, "account-reply")
{
    // Declared first so that it outlives the record and the client, which are both given its
    // address.
    FuzzAccountOwner owner;
    BManager::account_data_t record(&owner);
    BManager::CAccountClient client(&owner);
    client.setAccount(&record);
    // Icons are never fetched here.
    client.setIconLoader([](const char*) { return static_cast<Merra::CBitmap*>(nullptr); });
    // The second pass parses the same bytes into the record the first one filled, so rows left
    // over from before would show up as duplicate uids.
    for (int pass = 0; pass < 2; ++pass) {
        const Core::CResult result = client.ParseAccountReply(reinterpret_cast<const char*>(data), size);
        // Two outcomes are allowed: code 0, or code 1 with exactly the invalid-reply text. The
        // abort turns anything else into a crash the fuzzer can report.
        if (result.code != 0 && (result.code != 1 || result.message != BManager::kInvalidReplyText))
            std::abort();
        // A refused reply must leave neither rows nor a user name, even when the record held some
        // before the call.
        if (result.code != 0 && (!record.getExpansions().empty() || !record.getUserName().empty()))
            std::abort();
        // Rebuilt for each pass, since uids must be unique within the record, not across passes.
        std::set<uint64_t> uids;
        for (const BManager::account_expansion_t& row : record.getExpansions())
            if (!uids.insert(row.uid).second || row.kind < 0 || row.kind > 2 || row.thirdParty < 0 || row.thirdParty > 2)
                std::abort();
    }
}

namespace fuzz {

void addAccountReplySeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    // The second reply leaves every element inside the account empty. The third stops before its
    // closing tags and carries the uid 2^64 + 1, which does not fit in 64 bits: wrapped, it would
    // become 1.
    const std::string replies[] = {
        "<?xml version=\"1.0\"?><account><username>Tester</username><expansionlist>"
        "<expansion uid=\"12ab\" name=\"Twelve\" icon=\"/i.png\" url=\"dl/12.zip\" third_party=\"download\"/>"
        "<expansion uid=\"12\" name=\"Again\" icon=\"i.png\" third_party=\"no_download\"/><note/>"
        "</expansionlist><orderlist><!-- c --><expansion uid=\"100\" icon=\"http://x/i.png\"/>"
        "<expansion uid=\"9\" name=\"Buy\"/></orderlist><installer_win>/setup.exe</installer_win>"
        "<manual_en>http://docs/m.pdf</manual_en><installer_version>1.5.0</installer_version></account>",
        "<account><username/><expansionlist/><installer_win/><manual_en/><installer_version/></account>",
        "<account><username>x</username><expansionlist><expansion uid=\"18446744073709551617\"/>",
    };
    for (const std::string& reply : replies)
        seeds["account-reply"].push_back(std::vector<uint8_t>(reply.begin(), reply.end()));
}

}  // namespace fuzz
