// An element's value representation: the VR read or looked up, and the VR guessed from the value bytes.
#pragma once

#include "CStringA.h"

class CDicomVR
{
  public:
    CDicomVR() = default;
    CDicomVR(const CDicomVR& other);
    CDicomVR& operator=(const CDicomVR& other);
    ~CDicomVR();

    // The 34 VRs of the current standard, in table order.
    static constexpr int VR_COUNT = 34;
    static const char g_szVRTable[VR_COUNT][3];

    void SetVR(const CStringA& vr);
    void SetVR(const char* vr);
    // The VR when it is set, else the possible VR.
    CStringA GetVR() const;
    // The same text in place, good until the VR changes: for the reader, which asks for every element.
    const char* GetVRText() const { return HasVR() ? VRText() : PossibleText(); }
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
    bool IsValidVR() const { return Flags() & kKnown; }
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
    bool IsAlphaNumeric() const { return !(Flags() & kNotAlphaNumeric); }
    static bool IsAlphaNumeric(const CStringA& vr);
    bool IsBinary() const { return Flags() & kBinary; }
    static bool IsBinary(const CStringA& vr);
    bool IsSequence() const { return Flags() & kSequence; }
    static bool IsSequence(const CStringA& vr);
    bool IsDecimalString() const { return Flags() & kDecimalString; }
    static bool IsDecimalString(const CStringA& vr);
    bool IsDecimalNumber() const { return Flags() & kDecimalNumber; }
    static bool IsDecimalNumber(const CStringA& vr);
    bool IsFloatNumber() const { return Flags() & kFloatNumber; }
    static bool IsFloatNumber(const CStringA& vr);
    bool IsDoubleNumber() const { return Flags() & kDoubleNumber; }
    static bool IsDoubleNumber(const CStringA& vr);
    bool IsShortString() const { return Flags() & kShortString; }
    static bool IsShortString(const CStringA& vr);
    bool IsIntegerString() const { return Flags() & kIntegerString; }
    static bool IsIntegerString(const CStringA& vr);
    bool IsLongString() const { return Flags() & kLongString; }
    static bool IsLongString(const CStringA& vr);
    bool IsIntegerNumber() const { return Flags() & kIntegerNumber; }
    static bool IsIntegerNumber(const CStringA& vr);
    bool IsShortNumber() const { return Flags() & kShortNumber; }
    static bool IsShortNumber(const CStringA& vr);
    bool IsLongNumber() const { return Flags() & kLongNumber; }
    static bool IsLongNumber(const CStringA& vr);
    bool IsSignedNumber() const { return Flags() & kSignedNumber; }
    static bool IsSignedNumber(const CStringA& vr);
    bool IsNumber() const { return Flags() & kNumber; }
    static bool IsNumber(const CStringA& vr);
    bool IsAttributeTag() const { return Flags() & kAttributeTag; }
    static bool IsAttributeTag(const CStringA& vr);
    bool IsDateTag() const { return Flags() & kDateTag; }
    static bool IsDateTag(const CStringA& vr);
    bool IsTimeTag() const { return Flags() & kTimeTag; }
    static bool IsTimeTag(const CStringA& vr);
    bool IsPersonNameTag() const { return Flags() & kPersonNameTag; }
    static bool IsPersonNameTag(const CStringA& vr);

    // What a two-letter code is: bits of the classes above (kKnown for a code of the VR table); 0 for
    // any other text. The class tests look it up instead of comparing texts.
    enum : unsigned int
    {
        kKnown = 1u << 0,
        kNotAlphaNumeric = 1u << 1,
        kBinary = 1u << 2,
        kSequence = 1u << 3,
        kDecimalString = 1u << 4,
        kDecimalNumber = 1u << 5,
        kFloatNumber = 1u << 6,
        kDoubleNumber = 1u << 7,
        kShortString = 1u << 8,
        kIntegerString = 1u << 9,
        kLongString = 1u << 10,
        kIntegerNumber = 1u << 11,
        kShortNumber = 1u << 12,
        kLongNumber = 1u << 13,
        kSignedNumber = 1u << 14,
        kNumber = 1u << 15,
        kAttributeTag = 1u << 16,
        kDateTag = 1u << 17,
        kTimeTag = 1u << 18,
        kPersonNameTag = 1u << 19
    };
    static unsigned int CodeFlags(const char* text, bool upperFirst);

  private:
    // Each text is kept inline up to seven bytes (a VR code has two); a longer one, which only a
    // caller's text can be, goes to m_pLongTexts and marks its slot's last byte.
    static constexpr int kInline = 8;
    const char* VRText() const { return m_szVR[kInline - 1] ? m_pLongTexts[0].GetString() : m_szVR; }
    const char* PossibleText() const
    {
        return m_szPossibleVR[kInline - 1] ? m_pLongTexts[1].GetString() : m_szPossibleVR;
    }
    bool HasVR() const { return m_szVR[0] || m_szVR[kInline - 1]; }
    unsigned int Flags() const { return m_szVR[kInline - 1] ? 0 : CodeFlags(m_szVR, false); }
    // Stores text (already upper case) in slot 0 (the VR) or 1 (the possible VR).
    void Store(int slot, const char* text);

    char m_szVR[kInline] = {};         // upper case; empty when unknown
    char m_szPossibleVR[kInline] = {}; // upper case; empty until guessed or set
    CStringA* m_pLongTexts = nullptr;  // two texts, made when one is longer than seven bytes
};
