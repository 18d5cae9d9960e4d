#pragma once

// A throw-away certificate authority made at test time: a CA certificate, a server certificate
// for 127.0.0.1, one for another host name, and a self-signed certificate for 127.0.0.1, all as
// PEM files in a folder of the test's. Keys are P-256 and live only in that folder.

#include <filesystem>
#include <string>

namespace testsupport {

struct CertificateFiles {
    std::string certificate;
    std::string key;
};

class TestCertificateAuthority {
public:
    static constexpr const char* kOtherHostName = "downloads.quorvel.invalid";

    // Writes every file into the folder; throws std::runtime_error when OpenSSL fails.
    explicit TestCertificateAuthority(const std::filesystem::path& folder);

    const std::string& ca_file() const { return caFile; }
    const CertificateFiles& loopback() const { return loopbackFiles; }
    const CertificateFiles& other_host() const { return otherHostFiles; }
    const CertificateFiles& self_signed() const { return selfSignedFiles; }

private:
    std::string caFile;
    CertificateFiles loopbackFiles;
    CertificateFiles otherHostFiles;
    CertificateFiles selfSignedFiles;
};

}  // namespace testsupport
