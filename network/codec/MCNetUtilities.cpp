#include "MCNetUtilities.h"

#include "CDicom.h"
#include "Utility.h"

#include <cstring>

MCNetUtilities::MCNetUtilities() : m_strUIDRoot("1.2.999") {}

MCNetUtilities::MCNetUtilities(unsigned int maximumLength) : m_strUIDRoot("1.2.999"), m_nMaximumLength(maximumLength)
{
}

void MCNetUtilities::SwapEndianShort(short* value)
{
    if (value) ::SwapEndianShort(*value);
}

void MCNetUtilities::SwapEndianShort(unsigned short* value)
{
    if (value) ::SwapEndianShort(*value);
}

void MCNetUtilities::SwapEndianInt(int* value)
{
    if (value) ::SwapEndianInt(*value);
}

void MCNetUtilities::SwapEndianInt(unsigned int* value)
{
    if (value) ::SwapEndianInt(*value);
}

void MCNetUtilities::SwapEndianFloat(float* value)
{
    if (value) ::SwapEndianFloat(*value);
}

void MCNetUtilities::SwapEndianDouble(double* value)
{
    if (value) ::SwapEndianDouble(*value);
}

void MCNetUtilities::WstrToMstr(char* target, CStringA text)
{
    if (!target) return;
    target[0] = 0;
    memcpy(target, text.GetString(), (size_t)text.GetLength() + 1);
}

CStringA MCNetUtilities::UIDGenerator()
{
    char uid[80] = {};
    GenerateDICOMUniqueIdentifier(uid, m_strUIDRoot);
    return CStringA(uid);
}

bool MCNetUtilities::IsValidAETitle(const CStringA& title)
{
    CStringA t = title;
    t.Trim();
    if (t.IsEmpty() || t.GetLength() > 16) return false;
    for (int i = 0; i < t.GetLength(); ++i)
    {
        const unsigned char c = (unsigned char)t[i];
        if (c < 0x20 || c > 0x7E || c == '\\') return false;
    }
    return true;
}
