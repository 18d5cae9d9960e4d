#include "source/online/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <string>
#include <system_error>
#include <thread>

namespace BManager {

namespace {

constexpr const char* kSecretServiceName = "org.freedesktop.secrets";

SecretSchema makeSchema()
{
    SecretSchema schema{};
    schema.name = kSecretSchemaName;
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0].name = kSecretEmailAttribute;
    schema.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return schema;
}

const SecretSchema* accountSchema()
{
    static const SecretSchema schema = makeSchema();
    return &schema;
}

// Whether the bus's answer to one of its own queries about the service name says yes.
bool busSays(GDBusConnection* connection, const char* method, GVariant* arguments, const char* replyType,
             GCancellable* cancellable)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, arguments,
        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, SecretServiceStore::kProbeLimitMs, cancellable, &error);
    if (reply == nullptr) {
        g_clear_error(&error);
        return false;
    }
    bool yes = false;
    if (std::string(replyType) == "(b)") {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        yes = owned != FALSE;
    } else {
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        const gchar* name = nullptr;
        while (!yes && g_variant_iter_next(names, "&s", &name))
            yes = std::string(name) == kSecretServiceName;
        g_variant_iter_free(names);
    }
    g_variant_unref(reply);
    return yes;
}

// A connection of our own, so that the probe neither depends on nor changes the shared bus.
bool serviceAnswers(GCancellable* cancellable)
{
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable, &error);
    if (address == nullptr) {
        g_clear_error(&error);
        return false;
    }
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address, flags, nullptr, cancellable, &error);
    g_free(address);
    if (connection == nullptr) {
        g_clear_error(&error);
        return false;
    }
    const bool found =
        busSays(connection, "NameHasOwner", g_variant_new("(s)", kSecretServiceName), "(b)", cancellable) ||
        busSays(connection, "ListActivatableNames", nullptr, "(as)", cancellable);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return found;
}

}  // namespace

bool SecretServiceStore::probeSessionBus()
{
    GCancellable* cancellable = g_cancellable_new();
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    // A bus that accepts but never answers would otherwise hold the caller until its own time-out.
    std::thread watchdog;
    try {
        watchdog = std::thread([&] {
            std::unique_lock<std::mutex> guard(lock);
            if (!finished.wait_for(guard, std::chrono::milliseconds(kProbeLimitMs), [&] { return done; }))
                g_cancellable_cancel(cancellable);
        });
    } catch (const std::system_error&) {
        g_object_unref(cancellable);
        return false;
    }
    const bool found = serviceAnswers(cancellable);
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    g_object_unref(cancellable);
    return found;
}

bool SecretServiceStore::is_available()
{
    std::lock_guard<std::mutex> guard(probeLock);
    if (!available)
        available = probeSessionBus();
    return *available;
}

bool SecretServiceStore::store_password(const std::string& email, const std::string& password)
{
    if (email.empty() || !is_available())
        return false;
    const std::string label = "KDR Quorvel account " + email;
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(accountSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       password.c_str(), nullptr, &error, kSecretEmailAttribute,
                                                       email.c_str(), nullptr);
    g_clear_error(&error);
    return stored != FALSE;
}

std::string SecretServiceStore::lookup_password(const std::string& email)
{
    if (email.empty() || !is_available())
        return {};
    GError* error = nullptr;
    gchar* password =
        secret_password_lookup_sync(accountSchema(), nullptr, &error, kSecretEmailAttribute, email.c_str(), nullptr);
    g_clear_error(&error);
    if (password == nullptr)
        return {};
    std::string text = password;
    secret_password_free(password);
    return text;
}

bool SecretServiceStore::clear_password(const std::string& email)
{
    if (email.empty() || !is_available())
        return false;
    GError* error = nullptr;
    secret_password_clear_sync(accountSchema(), nullptr, &error, kSecretEmailAttribute, email.c_str(), nullptr);
    const bool cleared = error == nullptr;
    g_clear_error(&error);
    return cleared;
}

}  // namespace BManager
