#include "MCNetField.h"

#include "NetDictionary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

MCNetField::MCNetField() : m_strCharacterSet("ISO_IR 100") {}

MCNetField::MCNetField(unsigned short group, unsigned short element) : MCNetField()
{
    m_nGroup = group;
    m_nElement = element;
    SetVRName();
    SetDescription();
}

MCNetField::MCNetField(const MCNetField& other) : MCNetField()
{
    *this = other;
}

MCNetField::MCNetField(MCNetField&& other) noexcept : MCNetField()
{
    *this = std::move(other);
}

MCNetField& MCNetField::operator=(const MCNetField& other)
{
    if (this == &other) return *this;
    Clear();
    m_nGroup = other.m_nGroup;
    m_nElement = other.m_nElement;
    memcpy(m_szVR, other.m_szVR, sizeof m_szVR);
    m_strDescription = other.m_strDescription;
    m_nShortSize = other.m_nShortSize;
    m_nLongSize = other.m_nLongSize;
    m_strCharacterSet = other.m_strCharacterSet;
    if (other.m_pData && other.m_nAllocated)
    {
        m_pData = static_cast<unsigned char*>(malloc(other.m_nAllocated));
        if (m_pData)
        {
            memcpy(m_pData, other.m_pData, other.m_nAllocated);
            m_nAllocated = other.m_nAllocated;
        }
    }
    m_vItems = other.m_vItems;
    return *this;
}

MCNetField& MCNetField::operator=(MCNetField&& other) noexcept
{
    if (this == &other) return *this;
    FreeValue();
    m_nGroup = other.m_nGroup;
    m_nElement = other.m_nElement;
    memcpy(m_szVR, other.m_szVR, sizeof m_szVR);
    m_strDescription = std::move(other.m_strDescription);
    m_nShortSize = other.m_nShortSize;
    m_nLongSize = other.m_nLongSize;
    m_strCharacterSet = std::move(other.m_strCharacterSet);
    m_pData = other.m_pData;
    m_nAllocated = other.m_nAllocated;
    other.m_pData = nullptr;
    other.m_nAllocated = 0;
    m_vItems = std::move(other.m_vItems);
    other.Clear();
    return *this;
}

MCNetField::~MCNetField()
{
    FreeValue();
}

void MCNetField::FreeValue()
{
    free(m_pData);
    m_pData = nullptr;
    m_nAllocated = 0;
}

void MCNetField::Clear()
{
    FreeValue();
    m_nGroup = m_nElement = 0;
    m_nShortSize = 0;
    m_nLongSize = 0;
    m_szVR[0] = 0;
    m_strDescription.Empty();
    m_strCharacterSet = "ISO_IR 100";
    m_vItems.clear();
}

bool MCNetField::SetVRName()
{
    if (const MCNetDictElem* row = FindNetDictElem(m_nGroup, m_nElement))
    {
        SetVR(row->m_szVR1);
        return true;
    }
    if (m_nElement == 0x0000)
    {
        SetVR("UL");
        return true;
    }
    return false;
}

bool MCNetField::SetDescription()
{
    if (const MCNetDictElem* row = FindNetDictElem(m_nGroup, m_nElement))
    {
        m_strDescription = row->m_szDescription;
        return true;
    }
    return false;
}

void MCNetField::SetVR(const char* vr)
{
    m_szVR[0] = m_szVR[1] = m_szVR[2] = 0;
    if (vr && vr[0])
    {
        m_szVR[0] = vr[0];
        m_szVR[1] = vr[1];
    }
}

void MCNetField::SetTag(unsigned short group, unsigned short element)
{
    m_nGroup = group;
    m_nElement = element;
}

void MCNetField::SetCharacterSet(const CStringA& charset)
{
    m_strCharacterSet = charset;
    for (MCNetField& item : m_vItems)
        item.SetCharacterSet(charset);
}

bool MCNetField::IsLongVR(const char* vr)
{
    static const char* const kLong[] = {"OB", "OW", "OF", "SQ", "UC", "UN", "UR", "UT", "OD", "OL", "OV", "SV", "UV"};
    if (!vr || !vr[0]) return false;
    for (const char* l : kLong)
        if (vr[0] == l[0] && vr[1] == l[1]) return true;
    return false;
}

bool MCNetField::IsContainer() const
{
    if (IsItem()) return false;
    return (m_szVR[0] == 'S' && m_szVR[1] == 'Q') || m_nLongSize == kUndefinedLength;
}

const char* MCNetField::WireVR() const
{
    if (m_szVR[0]) return m_szVR;
    return IsContainer() ? "SQ" : "UN";
}

void MCNetField::AddField(unsigned short group, unsigned short element, unsigned int length,
                          const unsigned char* bytes, char padChar)
{
    Clear();
    m_nGroup = group;
    m_nElement = element;
    SetVRName();
    SetDescription();
    if (length == kUndefinedLength)
    {
        m_nShortSize = 0;
        m_nLongSize = kUndefinedLength;
        return;
    }
    if (m_szVR[0] == 'U' && m_szVR[1] == 'I' && padChar == ' ') padChar = 0;
    if (!bytes) length = 0;
    const unsigned int padded = length + (length & 1);
    SetValueSize(padded);
    if (padded == 0) return;
    m_pData = static_cast<unsigned char*>(malloc(padded));
    if (!m_pData) return;
    m_nAllocated = padded;
    memcpy(m_pData, bytes, length);
    if (padded != length) m_pData[length] = (unsigned char)padChar;
}

void MCNetField::AddText(unsigned short group, unsigned short element, const CStringA& text)
{
    AddField(group, element, (unsigned int)text.GetLength(), reinterpret_cast<const unsigned char*>(text.GetString()),
             ' ');
}

void MCNetField::AddUS(unsigned short group, unsigned short element, unsigned short value)
{
    const unsigned char b[2] = {(unsigned char)(value & 0xFF), (unsigned char)(value >> 8)};
    AddField(group, element, 2, b, ' ');
}

void MCNetField::AddUL(unsigned short group, unsigned short element, unsigned int value)
{
    const unsigned char b[4] = {(unsigned char)(value & 0xFF), (unsigned char)((value >> 8) & 0xFF),
                                (unsigned char)((value >> 16) & 0xFF), (unsigned char)(value >> 24)};
    AddField(group, element, 4, b, ' ');
}

bool MCNetField::InsertSQField(unsigned char nTransferSyntax, const MCNetField* child)
{
    if (!child) return false;
    m_vItems.push_back(*child);
    if (m_nLongSize == kUndefinedLength) return true;
    unsigned long total = 0;
    for (const MCNetField& item : m_vItems)
        total += item.GetSize(nTransferSyntax);
    m_nLongSize = (unsigned int)total;
    m_nShortSize = 0;
    return true;
}

bool MCNetField::SetData(const unsigned char* bytes)
{
    FreeValue();
    const unsigned int size = GetDataSize();
    if (size == 0 || size == kUndefinedLength) return true;
    m_pData = static_cast<unsigned char*>(malloc(size));
    if (!m_pData) return false;
    m_nAllocated = size;
    if (bytes) memcpy(m_pData, bytes, size);
    else memset(m_pData, 0, size);
    return true;
}

void MCNetField::AttachData(unsigned char* bytes, unsigned int length)
{
    FreeValue();
    m_pData = bytes;
    m_nAllocated = bytes ? length : 0;
    SetValueSize(length);
}

void MCNetField::SetValueSize(unsigned int length)
{
    if (IsLongVR(m_szVR))
    {
        m_nLongSize = length;
        m_nShortSize = 0;
    }
    else
    {
        m_nShortSize = (unsigned short)length;
        m_nLongSize = 0;
    }
}

unsigned char* MCNetField::DetachData()
{
    unsigned char* data = m_pData;
    m_pData = nullptr;
    m_nAllocated = 0;
    m_nGroup = m_nElement = 0;
    m_szVR[0] = 0;
    m_strDescription.Empty();
    m_nShortSize = 0;
    m_nLongSize = 0;
    return data;
}

unsigned int MCNetField::GetDataSize() const
{
    return std::max<unsigned int>(m_nShortSize, m_nLongSize);
}

unsigned long MCNetField::CalculateVRAndSizesSize(unsigned char nTransferSyntax) const
{
    // The bytes after the tag: 4 in implicit VR; 4 or 8 in explicit VR.
    if (nTransferSyntax == 0 || IsItem()) return 4;
    const char* vr = WireVR();
    if (IsLongVR(vr) || (!IsContainer() && GetDataSize() > 0xFFFF)) return 8;
    return 4;
}

unsigned long MCNetField::CalculateSequenceSize(unsigned char nTransferSyntax) const
{
    // Items of an undefined-length UN value are implicit VR little endian.
    const bool un = m_szVR[0] == 'U' && m_szVR[1] == 'N';
    const unsigned char childCode = un ? 0 : nTransferSyntax;
    unsigned long total = 4 + CalculateVRAndSizesSize(nTransferSyntax);
    for (const MCNetField& item : m_vItems)
    {
        total += item.CalculateTagSize(childCode);
    }
    if (IsUndefinedLength()) total += 8;
    return total;
}

unsigned long MCNetField::ItemContentSize(unsigned char nTransferSyntax) const
{
    if (m_vItems.empty()) return IsUndefinedLength() ? 0 : GetDataSize(); // a fragment's bytes
    unsigned long content = 0;
    for (const MCNetField& e : m_vItems)
        content += e.CalculateTagSize(nTransferSyntax);
    return content;
}

unsigned long MCNetField::CalculateSequenceItemSize(unsigned char nTransferSyntax)
{
    if (!IsItem()) return CalculateTagSize(nTransferSyntax);
    const unsigned long content = ItemContentSize(nTransferSyntax);
    if (!IsUndefinedLength())
    {
        m_nLongSize = (unsigned int)content;
        m_nShortSize = 0;
        return 8 + content;
    }
    return 8 + content + 8;
}

unsigned long MCNetField::CalculateTagItemSize(unsigned char nTransferSyntax) const
{
    return CalculateTagSize(nTransferSyntax);
}

unsigned long MCNetField::CalculateTagSize(unsigned char nTransferSyntax) const
{
    if (IsItem()) return 8 + ItemContentSize(nTransferSyntax) + (IsUndefinedLength() ? 8 : 0);
    if (IsContainer()) return CalculateSequenceSize(nTransferSyntax);
    return 4 + CalculateVRAndSizesSize(nTransferSyntax) + GetDataSize();
}

unsigned long MCNetField::GetSize(unsigned char nTransferSyntax) const
{
    return CalculateTagSize(nTransferSyntax);
}

CStringA MCNetField::ToString() const
{
    if (!m_pData || m_nAllocated == 0) return CStringA();
    const unsigned int n = std::min(GetDataSize(), m_nAllocated);
    return CStringA(reinterpret_cast<const char*>(m_pData), n);
}

unsigned long MCNetField::ToULong() const
{
    if (!m_pData) return 0;
    const unsigned int size = GetDataSize();
    if (size == 4 && m_nAllocated >= 4)
        return (unsigned long)m_pData[0] | ((unsigned long)m_pData[1] << 8) | ((unsigned long)m_pData[2] << 16) |
               ((unsigned long)m_pData[3] << 24);
    if (size == 2 && m_nAllocated >= 2) return (unsigned long)m_pData[0] | ((unsigned long)m_pData[1] << 8);
    return 0;
}
