// One element of a DIMSE command set or data set, with its dictionary VR and
// name, its value and, for sequences, items and encapsulated values, its children.
#pragma once

#include "CStringA.h"

#include <cstdint>
#include <vector>

class MCNetField
{
  public:
    static constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;

    MCNetField();
    MCNetField(unsigned short group, unsigned short element);
    MCNetField(const MCNetField& other);
    MCNetField(MCNetField&& other) noexcept;
    MCNetField& operator=(const MCNetField& other);
    MCNetField& operator=(MCNetField&& other) noexcept;
    virtual ~MCNetField();

    void Clear();

    // VR and description from the network dictionary; true when found.
    bool SetVRName();
    bool SetDescription();
    const char* GetVR() const { return m_szVR; }
    void SetVR(const char* vr);
    const char* GetDescription() const { return m_strDescription; }

    unsigned short GetGroup() const { return m_nGroup; }
    unsigned short GetElement() const { return m_nElement; }
    // Renumbers the element (a response turns a request's Message ID into
    // Message ID Being Responded To); VR and value stay.
    void SetTag(unsigned short group, unsigned short element);

    // Makes the field a complete element: tag, dictionary VR and name, the value padded to even
    // length (UIDs with NUL, others with padChar). length kUndefinedLength gives an empty
    // undefined-length sequence or item.
    void AddField(unsigned short group, unsigned short element, unsigned int length, const unsigned char* bytes,
                  char padChar = ' ');
    // Convenience forms of AddField for text and 16/32-bit values.
    void AddText(unsigned short group, unsigned short element, const CStringA& text);
    void AddUS(unsigned short group, unsigned short element, unsigned short value);
    void AddUL(unsigned short group, unsigned short element, unsigned int value);

    // Appends a copy of child to the items and sets this field's long length to the sum of the
    // items' sizes under the transfer-syntax code. False when child is null.
    bool InsertSQField(unsigned char nTransferSyntax, const MCNetField* child);

    // Copies value-size bytes as the value; false when no block could be allocated.
    bool SetData(const unsigned char* bytes);
    // Takes a malloc'ed block as the value without copying.
    void AttachData(unsigned char* bytes, unsigned int length);
    // Hands the value block to the caller (who frees it) and resets the field.
    unsigned char* DetachData();
    const unsigned char* GetData() const { return m_pData; }
    // Bytes held in the value block (at least the value size for any value read or built).
    unsigned int AllocatedSize() const { return m_nAllocated; }

    void SetShortSize(unsigned short size) { m_nShortSize = size; }
    void SetLongSize(unsigned int size) { m_nLongSize = size; }
    unsigned short GetShortSize() const { return m_nShortSize; }
    unsigned int GetLongSize() const { return m_nLongSize; }
    bool IsUndefinedLength() const { return m_nLongSize == kUndefinedLength; }

    // The value size: the larger of the two lengths.
    unsigned int GetDataSize() const;
    unsigned int CalculateTagDataSize() const { return GetDataSize(); }

    // The exact number of bytes the field list writes for this field under the code (header,
    // value, items and delimitation items); used for group and container lengths.
    unsigned long GetSize(unsigned char nTransferSyntax) const;
    unsigned long CalculateTagSize(unsigned char nTransferSyntax) const;
    unsigned long CalculateTagItemSize(unsigned char nTransferSyntax) const;
    unsigned long CalculateSequenceSize(unsigned char nTransferSyntax) const;
    unsigned long CalculateVRAndSizesSize(unsigned char nTransferSyntax) const;
    // Of an item: header, elements and, for an undefined length, the delimitation item; an item
    // of defined length takes the content size as its length.
    unsigned long CalculateSequenceItemSize(unsigned char nTransferSyntax);

    // The value as text (whole value, NUL-terminated copy); empty without a value.
    CStringA ToString() const;
    // A 4-byte value as 32-bit, a 2-byte value as 16-bit little-endian number; else 0.
    unsigned long ToULong() const;

    const CStringA& GetCharacterSet() const { return m_strCharacterSet; }
    void SetCharacterSet(const CStringA& charset);

    std::vector<MCNetField>& GetItems() { return m_vItems; }
    const std::vector<MCNetField>& GetItems() const { return m_vItems; }
    bool IsItem() const { return m_nGroup == 0xFFFE && m_nElement == 0xE000; }
    // Whether the field is written as a container: a sequence, or any value of undefined length
    // (encapsulated fragments, undefined-length UN).
    bool IsContainer() const;

    // Long-form VRs carry a 4-byte length in explicit VR.
    static bool IsLongVR(const char* vr);
    // The VR written in explicit VR: the field's, or UN for an element the dictionary lacks.
    const char* WireVR() const;

    // The bytes between an item's header and its end: its elements, or a fragment's value.
    unsigned long ItemContentSize(unsigned char nTransferSyntax) const;

  private:
    void FreeValue();
    // The value's length in the size field its VR's header form has (the other one 0).
    void SetValueSize(unsigned int length);

    unsigned short m_nGroup = 0;
    unsigned short m_nElement = 0;
    char m_szVR[3] = {};
    CStringA m_strDescription;
    unsigned short m_nShortSize = 0;
    unsigned int m_nLongSize = 0;
    unsigned char* m_pData = nullptr; // malloc'ed
    unsigned int m_nAllocated = 0;    // bytes in m_pData; encoders never read past them
    CStringA m_strCharacterSet;
    std::vector<MCNetField> m_vItems;
};
