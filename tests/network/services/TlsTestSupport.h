// Keys for the TLS tests, made by openssl for one run, and the scoped TLS settings of this node.
#pragma once

#include "DicomNetLib.h"
#include "NetTestSupport.h"

#include <fstream>
#include <string>

// A CA, certificates for the peer ("peer") and for us ("us") signed by it, both naming this host
// (127.0.0.1, localhost), one signed by it for another host ("elsewhere"), and a foreign CA with a
// certificate of its own ("stranger").
class TlsKeys
{
  public:
    TlsKeys() : dir(nettest::MakeTempDir())
    {
        const char* here = "subjectAltName=IP:127.0.0.1,DNS:localhost";
        ok = MakeCA("ca") && MakeCA("foreign") && MakeCert("peer", "ca", here) &&
             MakeCert("us", "ca", here) && MakeCert("stranger", "foreign", here) &&
             MakeCert("elsewhere", "ca", "subjectAltName=IP:192.0.2.7,DNS:elsewhere.example");
    }
    ~TlsKeys() { nettest::RemoveTree(dir); }
    std::string Path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
    bool ok = false;

  private:
    bool MakeCA(const std::string& name)
    {
        return nettest::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                             Path(name + ".key"), "-out", Path(name + ".pem"), "-days", "2", "-subj",
                             "/CN=" + name + " test CA"}) == 0;
    }
    bool MakeCert(const std::string& name, const std::string& ca, const std::string& names)
    {
        std::ofstream(Path(name + ".ext")) << names << "\n";
        return nettest::Run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout",
                             Path(name + ".key"), "-out", Path(name + ".csr"), "-subj", "/CN=" + name}) ==
                   0 &&
               nettest::Run({"openssl", "x509", "-req", "-in", Path(name + ".csr"), "-CA", Path(ca + ".pem"),
                             "-CAkey", Path(ca + ".key"), "-CAcreateserial", "-out", Path(name + ".pem"),
                             "-days", "2", "-extfile", Path(name + ".ext")}) == 0;
    }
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
