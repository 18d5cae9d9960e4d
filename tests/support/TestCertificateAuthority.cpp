#include "support/TestCertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key makeKey()
{
    Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Signed by the issuer's key, or by its own key when no issuer is given. Valid from a day ago
// for a day, so that a clock a little off does not matter.
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, const char* altNames, bool authority, X509* issuer,
                            EVP_PKEY* issuerKey, long serial)
{
    Certificate certificate(X509_new());
    require(certificate != nullptr, "certificate");
    X509* cert = certificate.get();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quorvel tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    if (authority) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert, signer, NID_subject_alt_name, altNames);
    }
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    require(X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return certificate;
}

void writeCertificate(const std::string& path, X509* certificate)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr, "certificate file");
    const int written = PEM_write_X509(file, certificate);
    std::fclose(file);
    require(written == 1, "certificate file");
}

void writeKey(const std::string& path, EVP_PKEY* key)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr, "key file");
    const int written = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    require(written == 1, "key file");
}

CertificateFiles writePair(const std::filesystem::path& folder, const char* stem, X509* certificate, EVP_PKEY* key)
{
    CertificateFiles files{(folder / (std::string(stem) + ".pem")).string(), (folder / (std::string(stem) + ".key")).string()};
    writeCertificate(files.certificate, certificate);
    writeKey(files.key, key);
    return files;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::filesystem::path& folder)
{
    const Key caKey = makeKey();
    const Certificate ca = makeCertificate(caKey.get(), "Quorvel test CA", nullptr, true, nullptr, nullptr, 1);
    caFile = (folder / "ca.pem").string();
    writeCertificate(caFile, ca.get());

    const Key loopbackKey = makeKey();
    const Certificate loopback =
        makeCertificate(loopbackKey.get(), "127.0.0.1", "IP:127.0.0.1", false, ca.get(), caKey.get(), 2);
    loopbackFiles = writePair(folder, "loopback", loopback.get(), loopbackKey.get());

    const Key otherKey = makeKey();
    const std::string otherNames = std::string("DNS:") + kOtherHostName;
    const Certificate other =
        makeCertificate(otherKey.get(), kOtherHostName, otherNames.c_str(), false, ca.get(), caKey.get(), 3);
    otherHostFiles = writePair(folder, "other-host", other.get(), otherKey.get());

    const Key selfKey = makeKey();
    const Certificate self = makeCertificate(selfKey.get(), "127.0.0.1", "IP:127.0.0.1", false, nullptr, nullptr, 4);
    selfSignedFiles = writePair(folder, "self-signed", self.get(), selfKey.get());
}

}  // namespace testsupport
