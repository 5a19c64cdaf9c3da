// Keys for the TLS tests, made by openssl once per build, and the scoped TLS settings of this node.
#pragma once

#include "DicomNetLib.h"
#include "NetTestSupport.h"

#include <filesystem>
#include <string>

// A CA, certificates for the peer ("peer") and for us ("us") signed by it, both naming this host
// (127.0.0.1, localhost), one signed by it for another host ("elsewhere"), and a foreign CA with a
// certificate of its own ("stranger"). The build makes the set once (make_tls_keys.cmake); each test
// takes a copy of its own, so that one test's extra files never reach another's.
class TlsKeys
{
  public:
    TlsKeys() : dir(nettest::MakeTempDir())
    {
        namespace fs = std::filesystem;
        const fs::path made = QM_TLS_KEYS_DIR;
        std::error_code error;
        ok = fs::exists(made / "made", error);
        for (const char* name : {"ca", "foreign", "peer", "us", "stranger", "elsewhere"})
            for (const char* kind : {".key", ".pem"})
                ok = ok && fs::copy_file(made / (std::string(name) + kind), Path(std::string(name) + kind), error);
    }
    ~TlsKeys() { nettest::RemoveTree(dir); }
    TlsKeys(const TlsKeys&) = delete;
    TlsKeys& operator=(const TlsKeys&) = delete;
    std::string Path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
    bool ok = false;
};

struct TlsSettings
{
    TlsSettings(const TlsKeys& k, const std::string& cert, const std::string& ca)
    {
        DNL_SetTLSCertificateFile(k.Path(cert + ".pem").c_str());
        DNL_SetTLSPrivateKeyFile(k.Path(cert + ".key").c_str());
        DNL_SetTLSCAFile(k.Path(ca + ".pem").c_str());
    }
    ~TlsSettings()
    {
        DNL_SetTLSCertificateFile("");
        DNL_SetTLSPrivateKeyFile("");
        DNL_SetTLSCAFile("");
    }
};
