// The common base of the message builders, the association PDU object and the services:
// byte-order helpers, the UID root and the largest PDU a builder may produce.
#pragma once

#include "CStringA.h"

class MCNetUtilities
{
  public:
    MCNetUtilities();
    explicit MCNetUtilities(unsigned int maximumLength);
    virtual ~MCNetUtilities() = default;

    static void SwapEndianShort(short* value);
    static void SwapEndianShort(unsigned short* value);
    static void SwapEndianInt(int* value);
    static void SwapEndianInt(unsigned int* value);
    static void SwapEndianFloat(float* value);
    static void SwapEndianDouble(double* value);

    // Empties target, then copies the text with its NUL; target must be large enough.
    static void WstrToMstr(char* target, CStringA text);

    // Whether the text may be sent as an AE title: 1 to 16 characters after trimming the spaces,
    // printable ASCII without backslash, not only spaces.
    static bool IsValidAETitle(const CStringA& title);

    // A new unique UID under the UID root (at most 56 characters, so that
    // ".n" suffixes stay within the 64 a UID may have).
    CStringA UIDGenerator();

    unsigned int GetMaximumLength() const { return m_nMaximumLength; }
    void SetMaximumLength(unsigned int length) { m_nMaximumLength = length; }
    bool IsPartialData() const { return m_bPartialData; }

    CStringA m_strUIDRoot;
    // 0 means the peer set no limit.
    unsigned int m_nMaximumLength = 0;
    bool m_bPartialData = false;
    bool m_bPending = false;
};
