// The one test of a remote DICOM node entry (AE title, host, port) that every window which adds,
// edits or calls a node applies before it accepts the entry.
#pragma once

#include "CStringA.h"

class MCNetNodeValidator
{
  public:
    // The title the association would send: what MCNetUtilities::IsValidAETitle accepts (at most 16
    // characters once the padding spaces are trimmed, printable ASCII without backslash, not only
    // spaces), and no control character anywhere, not even as trimmed padding.
    static bool IsValidAETitle(const CStringA& title);
    // A dotted IPv4 address: four decimal parts of 0 to 255, no leading zeros (which some readers take
    // as octal), no signs, spaces or host names.
    static bool IsValidHost(const CStringA& host);
    // 1 to 65535.
    static bool IsValidPort(long long port);

    static bool IsValidNode(const CStringA& title, const CStringA& host, long long port)
    {
        return IsValidAETitle(title) && IsValidHost(host) && IsValidPort(port);
    }
};
