#include "source/online/ICredentialStore.h"

#include <atomic>

#include "source/online/SecretServiceStore.h"

namespace BManager {

namespace {

std::atomic<ICredentialStore*> installedStore{nullptr};

}  // namespace

ICredentialStore& credential_store()
{
    if (ICredentialStore* store = installedStore.load())
        return *store;
    static SecretServiceStore desktopStore;
    return desktopStore;
}

void install_credential_store(ICredentialStore* store) { installedStore = store; }

}  // namespace BManager
