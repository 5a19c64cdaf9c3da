// One DIMSE command set or data set as an ordered list of fields, with its
// encoder and decoder for implicit VR little endian, explicit VR little
// endian and explicit VR big endian, and its printed form for the service logs.
#pragma once

#include "MCNetField.h"

#include <cstdint>
#include <memory>
#include <vector>

class ByteReader;
class ByteWriter;

class MCNetFieldArray
{
  public:
    // Sequences nest at most this deep when decoded; deeper input is refused.
    static constexpr int kMaxNesting = 16;

    MCNetFieldArray() = default;
    MCNetFieldArray(const MCNetFieldArray& other);
    MCNetFieldArray& operator=(const MCNetFieldArray& other);
    MCNetFieldArray(MCNetFieldArray&&) noexcept = default;
    MCNetFieldArray& operator=(MCNetFieldArray&&) noexcept = default;
    virtual ~MCNetFieldArray() = default;

    void Clear();

    // Copies the field in at its sorted place; a field with the same tag is overwritten.
    void Insert(const MCNetField& field);
    // Copies the field in before the first field with a greater tag; never overwrites.
    void Add(const MCNetField& field);
    // Overwrites the first field with the same tag; false when there is none.
    bool Replace(const MCNetField& field);
    void AddReplace(const MCNetField& field);
    void Remove(unsigned short group, unsigned short element);
    // Removes every group length (element 0000) of any group.
    void RemoveGroupLength();

    unsigned long GetFieldCount() const { return (unsigned long)m_vFields.size(); }
    MCNetField* GetField(unsigned long index) const;
    MCNetField* GetField(unsigned short group, unsigned short element) const;
    MCNetField* GetField(int group, int element) const { return GetField((unsigned short)group, (unsigned short)element); }

    // The first field's 16-bit value; false when it is absent or not 2 bytes long.
    bool GetUS(unsigned short group, unsigned short element, unsigned short& value) const;
    // The field's text with trailing spaces and NULs removed; empty when absent.
    CStringA GetText(unsigned short group, unsigned short element) const;

    // Writes into (0000,0000), when the list holds it, the encoded size of the other fields.
    void UpdateSize(unsigned char nTransferSyntax);
    void RecalcSizes(unsigned char nTransferSyntax);

    // Encodes the list into a new malloc'ed block the caller frees. False for an empty list.
    bool ToBuffer(unsigned char nTransferSyntax, unsigned char*& bytes, unsigned long& size);
    // The same into a vector.
    bool Encode(unsigned char nTransferSyntax, std::vector<uint8_t>& out);

    // Clears the list and decodes the bytes; true when they decode completely. What was decoded
    // before a failure stays in the list.
    bool FillFromBuffer(unsigned char nTransferSyntax, const unsigned char* bytes, unsigned long size);

    // The "Message Contents" block of the service logs.
    CStringA ToString();
    CStringA ToString(const MCNetField* field, CStringA indent);

    const CStringA& GetCharacterSet() const { return m_strCharacterSet; }

    // Encodes one field (a sequence with its items) under the code; shared with the builders.
    static void EncodeField(ByteWriter& w, const MCNetField& field, unsigned char nTransferSyntax);
    // Decodes one element at the reader's position, not past end; false on bad or short input.
    static bool DecodeField(ByteReader& r, size_t end, unsigned char nTransferSyntax, int depth, MCNetField& field);

    // The transfer-syntax code of a transfer syntax UID: 0 implicit VR little endian, 2 explicit
    // VR big endian, 1 for any other.
    static unsigned char TransferSyntaxCode(const CStringA& uid);

  private:
    size_t UpperBound(unsigned short group, unsigned short element) const;

    CStringA m_strCharacterSet;
    std::vector<std::unique_ptr<MCNetField>> m_vFields;
};
