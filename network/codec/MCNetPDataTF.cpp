#include "MCNetPDataTF.h"

#include "ByteReader.h"
#include "ByteWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

void MCNetPDataTF::Append(ByteWriter& w, uint8_t contextID, bool command, std::span<const uint8_t> bytes,
                          unsigned int maxLength, bool last)
{
    // A PDU of one PDV holds its data plus 6 bytes of PDV header and length.
    size_t room = maxLength == 0 ? 0xFFFFFFF0u : (maxLength > 7 ? maxLength - 6 : 1);
    size_t done = 0;
    do
    {
        const size_t n = std::min(room, bytes.size() - done);
        const bool end = done + n == bytes.size();
        uint8_t header = command ? kCommand : 0;
        if (end && last) header |= kLast;
        w.WriteU8(0x04);
        w.WriteU8(0x00);
        w.WriteU32((uint32_t)(n + 6), ByteOrder::Big);
        w.WriteU32((uint32_t)(n + 2), ByteOrder::Big);
        w.WriteU8(contextID);
        w.WriteU8(header);
        w.WriteBytes(bytes.data() + done, n);
        done += n;
    } while (done < bytes.size());
}

bool MCNetPDataTF::AppendCommand(ByteWriter& w, uint8_t contextID, MCNetFieldArray& command, unsigned int maxLength)
{
    std::vector<uint8_t> bytes;
    if (!command.Encode(0, bytes)) return false;
    Append(w, contextID, true, bytes, maxLength);
    return true;
}

bool MCNetPDataTF::AppendDataSet(ByteWriter& w, uint8_t contextID, MCNetFieldArray& data, unsigned char code,
                                 unsigned int maxLength)
{
    std::vector<uint8_t> bytes;
    if (data.GetFieldCount() && !data.Encode(code, bytes)) return false;
    Append(w, contextID, false, bytes, maxLength);
    return true;
}

MCNetData* MCNetPDataTF::Finish(ByteWriter& w)
{
    return new MCNetData(w.Bytes());
}

MCNetPDataTF::ReadResult MCNetPDataTF::Read(std::span<const uint8_t> buffer, const bool* stop)
{
    ReadResult result;
    ByteReader r(buffer, ByteOrder::Big);
    // Fragments waiting for their last part, per context and kind.
    std::map<std::pair<uint8_t, bool>, std::vector<uint8_t>> pending;
    while (!r.AtEnd())
    {
        if (stop && *stop)
        {
            result.stopped = true;
            break;
        }
        const size_t start = r.Position();
        uint8_t type = 0, reserved = 0;
        uint32_t length = 0;
        if (!r.ReadU8(type) || !r.ReadU8(reserved) || !r.ReadU32(length))
        {
            result.status = type != 0 && type != 0x04 ? Status::Other : Status::Partial;
            result.otherAt = start;
            result.otherType = type;
            return result;
        }
        if (type != 0x04)
        {
            result.status = Status::Other;
            result.otherAt = start;
            result.otherType = type;
            return result;
        }
        if (!r.Has(length))
        {
            result.status = Status::Partial;
            return result;
        }
        const size_t end = r.Position() + length;
        while (r.Position() < end)
        {
            uint32_t pdvLength = 0;
            uint8_t context = 0, header = 0;
            if (end - r.Position() < 6 || !r.ReadU32(pdvLength) || pdvLength < 2 || pdvLength > end - r.Position() ||
                !r.ReadU8(context) || !r.ReadU8(header))
            {
                result.status = Status::Invalid;
                return result;
            }
            std::span<const uint8_t> data;
            if (!r.ReadSpan(pdvLength - 2, data))
            {
                result.status = Status::Invalid;
                return result;
            }
            const bool command = header & kCommand;
            auto& waiting = pending[{context, command}];
            waiting.insert(waiting.end(), data.begin(), data.end());
            if (header & kLast)
            {
                result.parts.push_back(Part{context, command, std::move(waiting)});
                pending.erase({context, command});
            }
        }
    }
    if (!pending.empty()) result.status = Status::Partial;
    return result;
}

void MCNetPDataTF::SetUS(MCNetFieldArray& list, unsigned short group, unsigned short element, unsigned short value)
{
    MCNetField f;
    f.AddUS(group, element, value);
    list.Insert(f);
}

void MCNetPDataTF::SetText(MCNetFieldArray& list, unsigned short group, unsigned short element, const CStringA& text)
{
    MCNetField f;
    f.AddText(group, element, text);
    list.Insert(f);
}

void MCNetPDataTF::AddGroupLength(MCNetFieldArray& command)
{
    MCNetField f;
    f.AddUL(0x0000, 0x0000, 0);
    command.Insert(f);
    command.UpdateSize(0);
}

void MCNetPDataTF::BeginRequest(MCNetFieldArray& command, const CStringA& sopClass, unsigned short commandField,
                                unsigned short messageID, unsigned short dataSetType)
{
    command.Clear();
    SetText(command, 0x0000, 0x0002, sopClass);
    SetUS(command, 0x0000, 0x0100, commandField);
    SetUS(command, 0x0000, 0x0110, messageID);
    SetUS(command, 0x0000, 0x0800, dataSetType);
}

MCNetData* MCNetPDataTF::Encoded(MCNetFieldArray& list, unsigned char code)
{
    std::vector<uint8_t> bytes;
    list.Encode(code, bytes);
    return new MCNetData(bytes);
}

MCNetData* MCNetPDataTF::EncodeCommand(MCNetFieldArray& command)
{
    AddGroupLength(command);
    return Encoded(command, 0);
}

MCNetFieldArray MCNetPDataTF::MakeResponse(const MCNetFieldArray& request, unsigned short commandField,
                                           unsigned short dataSetType, unsigned short status,
                                           std::initializer_list<unsigned short> keepElements)
{
    // Built from nothing: a request may carry any element, and a response that echoed it would
    // send back whatever a peer chose to put there.
    MCNetFieldArray response;
    if (const MCNetField* sop = request.GetField(0x0000, 0x0002); sop && !sop->IsContainer())
        response.Insert(*sop);
    for (unsigned short e : keepElements)
        if (const MCNetField* f = request.GetField((unsigned short)0x0000, e); f && !f->IsContainer())
            response.Insert(*f);
    if (const MCNetField* id = request.GetField(0x0000, 0x0110); id && !id->IsContainer())
    {
        MCNetField moved = *id;
        moved.SetTag(0x0000, 0x0120);
        moved.SetVRName();
        moved.SetDescription();
        response.Insert(moved);
    }
    SetUS(response, 0x0000, 0x0100, commandField);
    SetUS(response, 0x0000, 0x0800, dataSetType);
    SetUS(response, 0x0000, 0x0900, status);
    AddGroupLength(response);
    return response;
}
