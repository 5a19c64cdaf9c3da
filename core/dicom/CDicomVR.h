// An element's value representation: the VR read or looked up, and the VR guessed from the value bytes.
#pragma once

#include "CStringA.h"

class CDicomVR
{
  public:
    CDicomVR() = default;
    CDicomVR(const CDicomVR&) = default;
    CDicomVR& operator=(const CDicomVR&) = default;
    ~CDicomVR() = default;

    // The 34 VRs of the current standard, in table order.
    static constexpr int VR_COUNT = 34;
    static const char g_szVRTable[VR_COUNT][3];

    void SetVR(const CStringA& vr);
    void SetVR(const char* vr);
    // The VR when it is set, else the possible VR.
    CStringA GetVR() const;
    void SetPossibleVR(const CStringA& vr);
    // The VR when it is set; else the possible VR, guessed from the value the first time it is asked for.
    CStringA GetPossibleVR(unsigned char* value, unsigned int length, bool longLength);
    // Guesses the possible VR from the value bytes; always true.
    bool FindPossibleVR(unsigned char* value, unsigned int length, bool longLength);
    // The value as a number in host byte order (1, 2 or 4 bytes) for an integer VR or an empty VR; else 0.
    int GetIntegerValue(unsigned char* value, unsigned int size) const;
    bool IsEqual(const CStringA& vr) const;
    void Clear();

    // Class tests: the member forms look at the VR alone (never the possible VR); the static forms at
    // the given text, upper-cased first except by IsAlphaNumeric and IsValidVR.
    bool IsValidVR() const { return IsValidVR(m_strVR); }
    static bool IsValidVR(const CStringA& vr);
    static bool IsValidVR(const char* vr);
    // Two upper-case letters: the form of a VR code, known or not. An explicit-VR element with an
    // unknown code has a reserved field and a 4-byte length, so a later VR never breaks a file.
    static bool IsVRCode(const CStringA& vr);
    static bool IsVRCode(const char* vr);
    // Size of the units a value of this VR is byte-swapped in between little- and big-endian
    // data sets (AT in 16-bit halves, OL in 32-bit words, OD/OV/SV/UV in 64-bit words); 0 for bytes
    // and text, which keep their order.
    static unsigned int GetByteOrderUnit(const CStringA& vr);
    bool IsAlphaNumeric() const { return IsAlphaNumeric(m_strVR); }
    static bool IsAlphaNumeric(const CStringA& vr);
    bool IsBinary() const { return IsBinary(m_strVR); }
    static bool IsBinary(const CStringA& vr);
    bool IsSequence() const { return IsSequence(m_strVR); }
    static bool IsSequence(const CStringA& vr);
    bool IsDecimalString() const { return IsDecimalString(m_strVR); }
    static bool IsDecimalString(const CStringA& vr);
    bool IsDecimalNumber() const { return IsDecimalNumber(m_strVR); }
    static bool IsDecimalNumber(const CStringA& vr);
    bool IsFloatNumber() const { return IsFloatNumber(m_strVR); }
    static bool IsFloatNumber(const CStringA& vr);
    bool IsDoubleNumber() const { return IsDoubleNumber(m_strVR); }
    static bool IsDoubleNumber(const CStringA& vr);
    bool IsShortString() const { return IsShortString(m_strVR); }
    static bool IsShortString(const CStringA& vr);
    bool IsIntegerString() const { return IsIntegerString(m_strVR); }
    static bool IsIntegerString(const CStringA& vr);
    bool IsLongString() const { return IsLongString(m_strVR); }
    static bool IsLongString(const CStringA& vr);
    bool IsIntegerNumber() const { return IsIntegerNumber(m_strVR); }
    static bool IsIntegerNumber(const CStringA& vr);
    bool IsShortNumber() const { return IsShortNumber(m_strVR); }
    static bool IsShortNumber(const CStringA& vr);
    bool IsLongNumber() const { return IsLongNumber(m_strVR); }
    static bool IsLongNumber(const CStringA& vr);
    bool IsSignedNumber() const { return IsSignedNumber(m_strVR); }
    static bool IsSignedNumber(const CStringA& vr);
    bool IsNumber() const { return IsNumber(m_strVR); }
    static bool IsNumber(const CStringA& vr);
    bool IsAttributeTag() const { return IsAttributeTag(m_strVR); }
    static bool IsAttributeTag(const CStringA& vr);
    bool IsDateTag() const { return IsDateTag(m_strVR); }
    static bool IsDateTag(const CStringA& vr);
    bool IsTimeTag() const { return IsTimeTag(m_strVR); }
    static bool IsTimeTag(const CStringA& vr);
    bool IsPersonNameTag() const { return IsPersonNameTag(m_strVR); }
    static bool IsPersonNameTag(const CStringA& vr);

  private:
    CStringA m_strVR;         // upper case; empty when unknown
    CStringA m_strPossibleVR; // upper case; empty until guessed or set
};
