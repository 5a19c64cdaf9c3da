#include "MCNetFieldArray.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "CDicomDictionary.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr unsigned char kMaxCode = 6;

bool IsExplicit(unsigned char code)
{
    return code != 0;
}

ByteOrder OrderOf(unsigned char code)
{
    return code == 2 ? ByteOrder::Big : ByteOrder::Little;
}

bool VRIs(const char* vr, const char* what)
{
    return vr && vr[0] == what[0] && vr[1] == what[1];
}

// The unit in which a value of this VR is byte-swapped in big endian; 1 for byte strings.
unsigned SwapUnit(const char* vr)
{
    if (VRIs(vr, "OW") || VRIs(vr, "SS") || VRIs(vr, "US") || VRIs(vr, "AT")) return 2;
    if (VRIs(vr, "SL") || VRIs(vr, "UL") || VRIs(vr, "FL") || VRIs(vr, "OF") || VRIs(vr, "OL")) return 4;
    if (VRIs(vr, "FD") || VRIs(vr, "OD") || VRIs(vr, "OV") || VRIs(vr, "SV") || VRIs(vr, "UV")) return 8;
    return 1;
}

void SwapUnits(uint8_t* p, size_t n, unsigned unit)
{
    if (unit < 2) return;
    for (size_t i = 0; i + unit <= n; i += unit)
        for (unsigned a = 0, b = unit - 1; a < b; ++a, --b)
            std::swap(p[i + a], p[i + b]);
}

void WriteTag(ByteWriter& w, unsigned short group, unsigned short element, ByteOrder order)
{
    w.WriteU16(group, order);
    w.WriteU16(element, order);
}

// Element header: tag, then the VR and length in the form of the code.
void WriteHeader(ByteWriter& w, const MCNetField& f, unsigned char code, uint32_t length)
{
    const ByteOrder order = OrderOf(code);
    WriteTag(w, f.GetGroup(), f.GetElement(), order);
    if (!IsExplicit(code))
    {
        w.WriteU32(length, order);
        return;
    }
    const char* vr = f.WireVR();
    const bool tooLong = !f.IsContainer() && f.GetDataSize() > 0xFFFF;
    if (tooLong && !MCNetField::IsLongVR(vr)) vr = "UN"; // a short form cannot carry the length
    w.WriteU8((uint8_t)vr[0]);
    w.WriteU8((uint8_t)vr[1]);
    if (MCNetField::IsLongVR(vr))
    {
        w.WriteU16(0, order);
        w.WriteU32(length, order);
    }
    else
        w.WriteU16((uint16_t)length, order);
}

// Writes the value bytes the field holds; the caller has checked that they cover its size
// (HoldsItsValues), so nothing is ever invented, and an undefined length writes nothing.
void WriteValue(ByteWriter& w, const MCNetField& f, unsigned char code)
{
    const unsigned int size = f.GetDataSize();
    if (size == 0 || size == MCNetField::kUndefinedLength || !f.GetData()) return;
    const size_t start = w.Size();
    w.WriteBytes(f.GetData(), size);
    if (code == 2) SwapUnits(w.Bytes().data() + start, size, SwapUnit(f.WireVR()));
}

// Whether every plain value of the field, its items and fragments has the bytes its length
// announces, so that the encoder writes exactly what it holds.
bool HoldsItsValues(const MCNetField& f, int depth)
{
    if (depth > 2 * MCNetFieldArray::kMaxNesting + 2) return false;
    const bool fragment = f.IsItem() && f.GetItems().empty() && !f.IsUndefinedLength();
    if (fragment || (!f.IsItem() && !f.IsContainer()))
    {
        const unsigned int size = f.GetDataSize();
        if (size == MCNetField::kUndefinedLength) return false;
        return size == 0 || (f.GetData() && f.AllocatedSize() >= size);
    }
    for (const MCNetField& child : f.GetItems())
        if (!HoldsItsValues(child, depth + 1)) return false;
    return true;
}
} // namespace

unsigned char MCNetFieldArray::TransferSyntaxCode(const CStringA& uid)
{
    if (uid == "1.2.840.10008.1.2") return 0;
    if (uid == "1.2.840.10008.1.2.2") return 2;
    return 1;
}

MCNetFieldArray::MCNetFieldArray(const MCNetFieldArray& other)
{
    m_vFields.reserve(other.m_vFields.size());
    for (const auto& f : other.m_vFields)
        m_vFields.push_back(std::make_unique<MCNetField>(*f));
}

MCNetFieldArray& MCNetFieldArray::operator=(const MCNetFieldArray& other)
{
    if (this == &other) return *this;
    Clear();
    for (const auto& f : other.m_vFields)
        m_vFields.push_back(std::make_unique<MCNetField>(*f));
    return *this;
}

void MCNetFieldArray::Clear()
{
    m_vFields.clear();
}

size_t MCNetFieldArray::UpperBound(unsigned short group, unsigned short element) const
{
    const uint32_t key = (uint32_t(group) << 16) | element;
    size_t i = 0;
    while (i < m_vFields.size())
    {
        const uint32_t k = (uint32_t(m_vFields[i]->GetGroup()) << 16) | m_vFields[i]->GetElement();
        if (k > key) break;
        ++i;
    }
    return i;
}

void MCNetFieldArray::Insert(const MCNetField& field)
{
    if (MCNetField* existing = GetField(field.GetGroup(), field.GetElement()))
    {
        *existing = field;
        return;
    }
    Add(field);
}

void MCNetFieldArray::Add(const MCNetField& field)
{
    const size_t at = UpperBound(field.GetGroup(), field.GetElement());
    m_vFields.insert(m_vFields.begin() + (std::ptrdiff_t)at, std::make_unique<MCNetField>(field));
}

bool MCNetFieldArray::Replace(const MCNetField& field)
{
    MCNetField* existing = GetField(field.GetGroup(), field.GetElement());
    if (!existing) return false;
    *existing = field;
    return true;
}

void MCNetFieldArray::AddReplace(const MCNetField& field)
{
    if (!Replace(field)) Add(field);
}

void MCNetFieldArray::Remove(unsigned short group, unsigned short element)
{
    for (auto it = m_vFields.begin(); it != m_vFields.end(); ++it)
        if ((*it)->GetGroup() == group && (*it)->GetElement() == element)
        {
            m_vFields.erase(it);
            return;
        }
}

void MCNetFieldArray::RemoveGroupLength()
{
    std::erase_if(m_vFields, [](const std::unique_ptr<MCNetField>& f) { return f->GetElement() == 0x0000; });
}

MCNetField* MCNetFieldArray::GetField(unsigned long index) const
{
    return index < m_vFields.size() ? m_vFields[index].get() : nullptr;
}

MCNetField* MCNetFieldArray::GetField(unsigned short group, unsigned short element) const
{
    for (const auto& f : m_vFields)
        if (f->GetGroup() == group && f->GetElement() == element) return f.get();
    return nullptr;
}

bool MCNetFieldArray::GetUS(unsigned short group, unsigned short element, unsigned short& value) const
{
    const MCNetField* f = GetField(group, element);
    if (!f || f->GetDataSize() != 2 || !f->GetData()) return false;
    value = (unsigned short)f->ToULong();
    return true;
}

CStringA MCNetFieldArray::GetText(unsigned short group, unsigned short element) const
{
    const MCNetField* f = GetField(group, element);
    if (!f) return CStringA();
    CStringA text = f->ToString();
    text.TrimRight(" ");
    return text;
}

void MCNetFieldArray::UpdateSize(unsigned char nTransferSyntax)
{
    MCNetField* length = GetField(0x0000, 0x0000);
    if (!length) return;
    unsigned long total = 0;
    for (const auto& f : m_vFields)
        if (f.get() != length) total += f->GetSize(nTransferSyntax);
    length->AddUL(0x0000, 0x0000, (unsigned int)total);
}

void MCNetFieldArray::RecalcSizes(unsigned char nTransferSyntax)
{
    UpdateSize(nTransferSyntax);
}

void MCNetFieldArray::EncodeField(ByteWriter& w, const MCNetField& f, unsigned char code)
{
    const ByteOrder order = OrderOf(code);
    if (f.IsItem())
    {
        WriteTag(w, 0xFFFE, 0xE000, order);
        w.WriteU32(f.IsUndefinedLength() ? MCNetField::kUndefinedLength : (uint32_t)f.ItemContentSize(code),
                   order);
        if (f.GetItems().empty() && !f.IsUndefinedLength())
            WriteValue(w, f, 1); // a fragment: raw bytes, never swapped; an empty item writes nothing
        else
            for (const MCNetField& e : f.GetItems())
                EncodeField(w, e, code);
        if (f.IsUndefinedLength())
        {
            WriteTag(w, 0xFFFE, 0xE00D, order);
            w.WriteU32(0, order);
        }
        return;
    }
    if (!f.IsContainer())
    {
        WriteHeader(w, f, code, f.GetDataSize());
        WriteValue(w, f, code);
        return;
    }
    // Sequence or encapsulated value: lengths are computed from the content, so they always
    // match what is written.
    const unsigned char childCode = VRIs(f.GetVR(), "UN") ? 0 : code;
    uint32_t length = MCNetField::kUndefinedLength;
    if (!f.IsUndefinedLength())
    {
        unsigned long content = 0;
        for (const MCNetField& item : f.GetItems())
            content += item.CalculateTagSize(childCode);
        length = (uint32_t)content;
    }
    WriteHeader(w, f, code, length);
    for (const MCNetField& item : f.GetItems())
        EncodeField(w, item, childCode);
    if (f.IsUndefinedLength())
    {
        // The delimiter belongs to the value, in the order its items were written (as it is read).
        WriteTag(w, 0xFFFE, 0xE0DD, OrderOf(childCode));
        w.WriteU32(0, OrderOf(childCode));
    }
}

bool MCNetFieldArray::Encode(unsigned char nTransferSyntax, std::vector<uint8_t>& out)
{
    out.clear();
    if (m_vFields.empty()) return false;
    UpdateSize(0);
    if (nTransferSyntax > kMaxCode) return true;
    // What is written is bounded by what the list holds: every value has its bytes, and the whole
    // fits the 32-bit lengths of the upper layer.
    unsigned long long total = 0;
    for (const auto& f : m_vFields)
    {
        if (!HoldsItsValues(*f, 0)) return false;
        total += f->CalculateTagSize(nTransferSyntax);
    }
    if (total >= MCNetField::kUndefinedLength) return false;
    ByteWriter w;
    w.Bytes().reserve((size_t)total);
    for (const auto& f : m_vFields)
        EncodeField(w, *f, nTransferSyntax);
    out = w.Take();
    return true;
}

bool MCNetFieldArray::ToBuffer(unsigned char nTransferSyntax, unsigned char*& bytes, unsigned long& size)
{
    bytes = nullptr;
    size = 0;
    std::vector<uint8_t> out;
    if (!Encode(nTransferSyntax, out)) return false;
    if (out.empty()) return true;
    bytes = static_cast<unsigned char*>(malloc(out.size()));
    if (!bytes) return false;
    memcpy(bytes, out.data(), out.size());
    size = (unsigned long)out.size();
    return true;
}

namespace
{
bool ReadTagAt(ByteReader& r, ByteOrder order, unsigned short& group, unsigned short& element)
{
    uint16_t g = 0, e = 0;
    if (!r.ReadU16(g, order, "group") || !r.ReadU16(e, order, "element")) return false;
    group = g;
    element = e;
    return true;
}

// Reads the items of a container value: until the sequence delimiter for an undefined length,
// else until end. Items of a UN value are implicit VR little endian; items of any other non-SQ
// value are encapsulated fragments.
bool DecodeItems(ByteReader& r, size_t end, unsigned char code, int depth, MCNetField& container, const char* wireVR)
{
    const bool fragments = !VRIs(wireVR, "SQ") && !VRIs(wireVR, "UN") && wireVR[0];
    const unsigned char childCode = VRIs(wireVR, "UN") ? 0 : code;
    const ByteOrder order = OrderOf(childCode);
    const bool undefined = container.IsUndefinedLength();
    while (true)
    {
        if (!undefined && r.Position() >= end) return r.Position() == end;
        unsigned short group = 0, element = 0;
        uint32_t length = 0;
        if (!ReadTagAt(r, order, group, element) || !r.ReadU32(length, order, "item length")) return false;
        if (r.Position() > end) return false;
        if (group != 0xFFFE) return false;
        if (element == 0xE0DD || element == 0xE00D)
        {
            // The delimiter of an undefined-length sequence; a defined-length sequence holding only a
            // delimiter is an empty sequence.
            if (length != 0) return false;
            if (undefined) return element == 0xE0DD;
            if (!container.GetItems().empty() || r.Position() != end) return false;
            container.SetLongSize(0);
            return true;
        }
        if (element != 0xE000) return false;
        MCNetField item;
        item.SetTag(0xFFFE, 0xE000);
        item.SetLongSize(length);
        bool ok = true;
        if (fragments)
        {
            std::span<const uint8_t> bytes;
            if (length == MCNetField::kUndefinedLength || length > end - r.Position() ||
                !r.ReadSpan(length, bytes, "fragment"))
                return false;
            item.SetVR("OB");
            ok = item.SetData(bytes.data());
        }
        else if (length == MCNetField::kUndefinedLength)
        {
            while (true)
            {
                uint16_t g = 0, e = 0;
                if (!r.PeekU16(g) || !r.PeekU16(e, 2)) return false;
                if (childCode == 2) g = uint16_t((g >> 8) | (g << 8)), e = uint16_t((e >> 8) | (e << 8));
                if (g == 0xFFFE && e == 0xE00D)
                {
                    uint32_t zero = 0;
                    r.Skip(4);
                    if (!r.ReadU32(zero, order, "item delimiter") || zero != 0 || r.Position() > end) return false;
                    break;
                }
                MCNetField child;
                ok = MCNetFieldArray::DecodeField(r, end, childCode, depth + 1, child);
                if (!ok) break;
                item.GetItems().push_back(std::move(child));
            }
        }
        else
        {
            if (length > end - r.Position()) return false;
            const size_t itemEnd = r.Position() + length;
            while (ok && r.Position() < itemEnd)
            {
                MCNetField child;
                ok = MCNetFieldArray::DecodeField(r, itemEnd, childCode, depth + 1, child);
                if (ok) item.GetItems().push_back(std::move(child));
            }
            ok = ok && r.Position() == itemEnd;
        }
        container.GetItems().push_back(std::move(item));
        if (!ok) return false;
    }
}
} // namespace

bool MCNetFieldArray::DecodeField(ByteReader& r, size_t end, unsigned char code, int depth, MCNetField& field)
{
    if (depth > kMaxNesting) return false;
    const ByteOrder order = OrderOf(code);
    unsigned short group = 0, element = 0;
    if (!ReadTagAt(r, order, group, element)) return false;
    // Item and delimiter tags belong to the sequence structure; as an element they could not be
    // written back the way they were read.
    if (group == 0xFFFE) return false;
    char wireVR[3] = {};
    uint32_t length = 0;
    if (!IsExplicit(code))
    {
        if (!r.ReadU32(length, order, "length")) return false;
    }
    else
    {
        uint8_t v0 = 0, v1 = 0;
        if (!r.ReadU8(v0, "VR") || !r.ReadU8(v1, "VR")) return false;
        wireVR[0] = (char)v0;
        wireVR[1] = (char)v1;
        // A VR code is two capital letters; anything else means the stream is not explicit VR here.
        if (v0 < 'A' || v0 > 'Z' || v1 < 'A' || v1 > 'Z') return false;
        if (MCNetField::IsLongVR(wireVR))
        {
            uint16_t reserved = 0;
            if (!r.ReadU16(reserved, order, "reserved") || !r.ReadU32(length, order, "length")) return false;
        }
        else
        {
            uint16_t shortLength = 0;
            if (!r.ReadU16(shortLength, order, "length")) return false;
            length = shortLength;
        }
    }
    if (r.Position() > end) return false;

    field.Clear();
    field.SetTag(group, element);
    if (!IsExplicit(code))
    {
        // Implicit VR: only the dictionary tells a sequence from a value.
        const CStringA vr = g_clDicomDictionary.GetVR(group, element);
        if (vr.GetLength() == 2) wireVR[0] = vr[0], wireVR[1] = vr[1];
        else wireVR[0] = 0;
        if (length == MCNetField::kUndefinedLength && !VRIs(wireVR, "SQ")) wireVR[0] = 'U', wireVR[1] = 'N';
    }
    const bool container = VRIs(wireVR, "SQ") || length == MCNetField::kUndefinedLength;
    bool ok = true;
    if (container)
    {
        field.SetVR(VRIs(wireVR, "UN") && !IsExplicit(code) ? "" : wireVR);
        field.SetLongSize(length);
        if (length != MCNetField::kUndefinedLength && length > end - r.Position()) return false;
        const size_t seqEnd = length == MCNetField::kUndefinedLength ? end : r.Position() + length;
        ok = DecodeItems(r, seqEnd, code, depth, field, wireVR);
        if (ok && length != MCNetField::kUndefinedLength) ok = r.Position() == seqEnd;
    }
    else
    {
        field.SetVR(IsExplicit(code) ? wireVR : "");
        if (IsExplicit(code) && !MCNetField::IsLongVR(wireVR)) field.SetShortSize((unsigned short)length);
        else field.SetLongSize(length);
        std::span<const uint8_t> bytes;
        if (length > end - r.Position() || !r.ReadSpan(length, bytes, "value")) return false;
        if (!field.SetData(bytes.data())) return false;
        if (code == 2 && length)
            SwapUnits(const_cast<uint8_t*>(field.GetData()), length, SwapUnit(wireVR));
    }
    // A listed element takes the dictionary's VR, unless that would turn a plain value into a
    // sequence (a sequence sent as UN keeps its bytes), or change how a container's items were
    // written: an explicit VR container keeps its wire VR (an undefined-length UN value stays UN
    // with implicit VR items), an implicit one becomes SQ only when the dictionary says so.
    const char* before = field.GetVR();
    char keep[3] = {before[0], before[0] ? before[1] : '\0', 0};
    if (field.SetVRName())
    {
        if (!container && VRIs(field.GetVR(), "SQ"))
            field.SetVR(keep[0] ? keep : "UN");
        else if (container && (IsExplicit(code) || !VRIs(field.GetVR(), "SQ")))
            field.SetVR(keep);
    }
    field.SetDescription();
    return ok;
}

bool MCNetFieldArray::FillFromBuffer(unsigned char nTransferSyntax, const unsigned char* bytes, unsigned long size)
{
    Clear();
    if (!bytes || size == 0) return true;
    if (nTransferSyntax > kMaxCode) return false;
    ByteReader r(bytes, size);
    while (!r.AtEnd())
    {
        MCNetField field;
        const bool ok = DecodeField(r, size, nTransferSyntax, 0, field);
        if (!ok) return false;
        Insert(field);
    }
    return true;
}

namespace
{
// Upper-case hexadecimal digits of the value, at least `width` of them.
void AppendHex(std::string& text, unsigned long value, int width)
{
    char digits[2 * sizeof value];
    int n = 0;
    do
    {
        digits[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n < width)
        digits[n++] = '0';
    while (n > 0)
        text += digits[--n];
}
} // namespace

CStringA MCNetFieldArray::ToString(const MCNetField* field, CStringA indent)
{
    CStringA out;
    if (!field) return out;
    const char* vr = field->GetVR();
    const int size = (int)field->GetDataSize();
    // Every message of an association is listed: the line is put together piece by piece rather
    // than through a format, which would cost a good part of the listing.
    std::string line(indent.GetString());
    AppendHex(line, field->GetGroup(), 4);
    line += "\t ";
    AppendHex(line, field->GetElement(), 4);
    line += "\t ";
    line += vr ? vr : "(null)";
    line += "\t ";
    if (field->IsContainer() || VRIs(vr, "OB") || VRIs(vr, "OW") || VRIs(vr, "SQ") || VRIs(vr, "UN"))
    {
        line += std::to_string(field->IsUndefinedLength() ? -1 : size);
        line += "\t\r\n";
    }
    else
    {
        line += std::to_string(size);
        line += "\t ";
        if (field->GetGroup() == 0x0000 && VRIs(vr, "US"))
        {
            AppendHex(line, field->ToULong(), 1);
            line += 'H';
        }
        else if (size <= 4 && (VRIs(vr, "SS") || VRIs(vr, "US") || VRIs(vr, "SL") || VRIs(vr, "UL") ||
                               VRIs(vr, "FL") || VRIs(vr, "OF") || VRIs(vr, "FD")))
            line += std::to_string((int)field->ToULong());
        else
            // The value as a C string: it ends at its first zero byte.
            line += field->ToString().GetString();
        line += "\r\n";
    }
    out = line.c_str();
    const CStringA deeper = indent + "        ";
    for (const MCNetField& item : field->GetItems())
        for (const MCNetField& e : item.GetItems())
            out += ToString(&e, deeper);
    return out;
}

CStringA MCNetFieldArray::ToString()
{
    if (m_strCharacterSet.IsEmpty())
        if (const MCNetField* cs = GetField(0x0008, 0x0005))
        {
            m_strCharacterSet = cs->ToString();
            m_strCharacterSet.TrimRight(" ");
            for (auto& f : m_vFields)
                f->SetCharacterSet(m_strCharacterSet);
        }
    CStringA out;
    if (m_vFields.empty()) return out;
    out = "        - Message Contents:\r\n          Group\t Elem\t VR\t Size\t Data\r\n";
    for (const auto& f : m_vFields)
        out += ToString(f.get(), "          ");
    return out;
}
