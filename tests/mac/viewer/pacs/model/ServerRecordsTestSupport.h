// What the node and printer list files' tests share: list files written by Python's struct module, the
// records a reader kept as text, and the services' node list.
#pragma once

#include "DicomNetLib.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Python writes the file from (title, host, port) tuples given as Python source: the header of the
// caller's choosing, the version 1, each record's title and host in 256 bytes each and its port, then
// `reserved` bytes of 0xEE (which readers ignore), and any tail bytes.
inline void PythonWriteRecords(const std::string& path, const std::string& records, const std::string& header,
                               const std::string& tail, int reserved)
{
    const std::string script =
        "import struct,sys\n"
        "def rec(t,h,p): return t.ljust(256,b'\\0')+h.ljust(256,b'\\0')+struct.pack('<I',p)+b'\\xee'*" +
        std::to_string(reserved) + "\ndata=" + header + "+struct.pack('<q',1)+b''.join(rec(*r) for r in [" +
        records + "])+" + tail + "\nopen(sys.argv[1],'wb').write(data)\n";
    ASSERT_EQ(testsupport::Run({testsupport::kPython, "-c", script, path}).exitCode, 0);
}

// The records as "title@host:port;" each, with "+tls" after the port of a record that uses TLS.
inline std::string RecordNames(const std::vector<_SERVERLIST>& records)
{
    std::string s;
    for (const _SERVERLIST& r : records)
        s += std::string(r.m_szAETitle) + "@" + r.m_szHost + ":" + std::to_string(r.m_nPort) +
             (r.m_bTLS ? "+tls" : "") + ";";
    return s;
}

// The node list the network services hold.
inline std::vector<_SERVERLIST> ServicesList()
{
    std::vector<_SERVERLIST> list;
    DNL_GetServerList(list);
    return list;
}
