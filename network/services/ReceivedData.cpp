// Decoding of received DIMSE messages from upper-layer bytes, and the kinds of request.
#include "ByteReader.h"
#include "DicomNetUtilities.h"
#include "MCNetMessageAssembler.h"

#include <cstdlib>
#include <cstring>

// On an unknown command, kServiceNone is returned and name keeps whatever the caller had in it.
unsigned int DNL_ServiceKindOfCommand(unsigned short commandField, CStringA& name)
{
    struct Entry
    {
        unsigned short field;
        unsigned int kind;
        const char* name;
    };
    static constexpr Entry kTable[] = {
        {0x0001, kServiceCStore, "C-STORE"},   {0x0010, kServiceCGet, "C-GET"},
        {0x0020, kServiceCFind, "C-FIND"},     {0x0021, kServiceCMove, "C-MOVE"},
        {0x0030, kServiceCEcho, "C-ECHO"},     {0x0100, kServiceNEventReport, "N-EVENT-REPORT"},
        {0x0110, kServiceNGet, "N-GET"},       {0x0120, kServiceNSet, "N-SET"},
        {0x0130, kServiceNAction, "N-ACTION"}, {0x0140, kServiceNCreate, "N-CREATE"},
        {0x0150, kServiceNDelete, "N-DELETE"}, {0x0FFF, kServiceCCancel, "C-CANCEL"}};
    // A response carries its request's code with the top bit set, so 0x8020 is looked up as 0x0020
    // and gives C-FIND. 0x8000 itself is below the limit, stays as it is and matches no entry.
    const unsigned short request =
        commandField >= 0x8001 ? (unsigned short)(commandField & 0x7FFF) : commandField;
    for (const Entry& e : kTable)
        if (e.field == request)
        {
            name = e.name;
            return e.kind;
        }
    return kServiceNone;
}

// The assembler lives for one call only, so after false with partial true the caller must pass the
// same bytes again from the start with more appended. False with partial false means no message
// can come of them. With size 0 no output is touched, not even partial.
bool DNL_GetReceivedData(const unsigned char* bytes, unsigned long size, unsigned int& kind, CStringA& name,
                         unsigned int& consumed, MCNetFieldArray& command, MCNetData*& data,
                         unsigned char& contextID, unsigned short& commandField, bool& partial)
{
    if (size == 0) return false;
    partial = true;
    if (!bytes) return false;
    // The object passed in is deleted, so data must be null or own a heap object. From here on the
    // caller holds a fresh one, even when the result is false.
    delete data;
    data = new MCNetData();

    ByteReader r(bytes, size, ByteOrder::Big);
    const uint8_t type = bytes[0];
    if (type == 0x05 || type == 0x07)
    {
        // Release and abort are whole at 10 bytes, a 6-byte header and 4 more; name is not set for
        // them.
        kind = type == 0x05 ? kServiceARelease : kServiceAAbort;
        partial = size < 10;
        consumed = size < 10 ? 0u : 10u;
        return !partial;
    }

    MCNetMessageAssembler assembler;
    command.Clear();
    while (!r.AtEnd())
    {
        uint8_t pduType = 0, reserved = 0;
        uint32_t length = 0;
        std::span<const uint8_t> body;
        if (!r.ReadU8(pduType) || !r.ReadU8(reserved) || !r.ReadU32(length)) return false; // ends in a header
        if (pduType != 0x04)
        {
            // Another PDU before the message was whole: it will never be completed.
            partial = false;
            return false;
        }
        if (!r.ReadSpan(length, body, "P-DATA-TF body")) return false;
        const auto status = assembler.AddPData(body);
        if (status == MCNetMessageAssembler::Status::Invalid)
        {
            partial = false;
            return false;
        }
        // A message may be spread over several P-DATA-TF PDUs, so the assembler keeps the
        // fragments while the loop goes on.
        if (status != MCNetMessageAssembler::Status::Complete) continue;

        contextID = assembler.GetContextID();
        command = assembler.GetCommand();
        commandField = assembler.GetCommandField();
        if (commandField >= 0x8001) commandField &= 0x7FFF;
        kind = DNL_ServiceKindOfCommand(commandField, name);
        auto& set = assembler.GetDataSet();
        if (!set.empty()) data->CopyData(set.data(), (unsigned long)set.size());
        // Bytes after the completing PDU belong to the next call: one PDU with a 20-byte body
        // gives 6 + 20 = 26.
        consumed = (unsigned int)r.Position();
        partial = false;
        return true;
    }
    return false;
}
