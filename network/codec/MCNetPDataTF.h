// P-DATA-TF framing shared by every message builder and reader: messages go out as PDUs of one
// presentation data value each, never longer than the peer accepts, and come back as whole
// command and data set parts with their fragments joined.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"

#include <cstdint>
#include <span>
#include <vector>

class ByteWriter;

class MCNetPDataTF
{
  public:
    // Message control header bits.
    static constexpr uint8_t kCommand = 0x01;
    static constexpr uint8_t kLast = 0x02;

    // Appends the bytes as PDUs on the context, cut so that no PDU length exceeds maxLength
    // (0: no limit). The last PDV carries the last-fragment bit when last is set.
    static void Append(ByteWriter& w, uint8_t contextID, bool command, std::span<const uint8_t> bytes,
                       unsigned int maxLength, bool last = true);
    // Encodes the command set (implicit VR little endian) and appends it.
    static bool AppendCommand(ByteWriter& w, uint8_t contextID, MCNetFieldArray& command, unsigned int maxLength);
    // Encodes the data set with the code and appends it; an empty list still sends an empty PDV.
    static bool AppendDataSet(ByteWriter& w, uint8_t contextID, MCNetFieldArray& data, unsigned char code,
                              unsigned int maxLength);
    // The message as an MCNetData owned by the caller.
    static MCNetData* Finish(ByteWriter& w);

    // One command set or data set read back, its fragments joined.
    struct Part
    {
        uint8_t contextID = 0;
        bool command = false;
        std::vector<uint8_t> bytes;
    };

    enum class Status
    {
        Complete, // the buffer is whole PDUs and every value ended with its last fragment
        Partial,  // the buffer ends inside a PDU, or a value still waits for fragments
        Invalid,  // a PDV that does not fit its PDU
        Other     // a PDU of another type starts at `otherAt`
    };

    struct ReadResult
    {
        Status status = Status::Complete;
        std::vector<Part> parts;
        size_t otherAt = 0;
        uint8_t otherType = 0;
        bool stopped = false;
    };

    // Walks the PDUs of the buffer from its start, checking the stop flag before each one.
    static ReadResult Read(std::span<const uint8_t> buffer, const bool* stop = nullptr);
    static ReadResult Read(const unsigned char* bytes, unsigned long size, const bool* stop = nullptr)
    {
        return Read(std::span<const uint8_t>(bytes, bytes ? size : 0), stop);
    }

    // A response command set holding only what a response defines: Group Length, the request's
    // Affected SOP Class UID, its Message ID as Message ID Being Responded To, the listed group 0000
    // elements of the request (plain values only), and Command Field, Data Set Type and Status.
    static MCNetFieldArray MakeResponse(const MCNetFieldArray& request, unsigned short commandField,
                                        unsigned short dataSetType, unsigned short status,
                                        std::initializer_list<unsigned short> keepElements);
    static void SetUS(MCNetFieldArray& list, unsigned short group, unsigned short element,
                      unsigned short value);
    static void SetText(MCNetFieldArray& list, unsigned short group, unsigned short element,
                        const CStringA& text);
    // Adds (0000,0000) for the fields present; its value is confirmed when the list is encoded.
    static void AddGroupLength(MCNetFieldArray& command);
    // Begins a request's command set: emptied, then its Affected SOP Class UID, Command Field, Message ID
    // and Command Data Set Type.
    static void BeginRequest(MCNetFieldArray& command, const CStringA& sopClass, unsigned short commandField,
                             unsigned short messageID, unsigned short dataSetType);
    // The list's bytes under the code (0 for a command set) in a new block the caller owns.
    static MCNetData* Encoded(MCNetFieldArray& list, unsigned char code);
    // The command set given its Group Length and encoded alone, as a new object the caller owns.
    static MCNetData* EncodeCommand(MCNetFieldArray& command);
};
