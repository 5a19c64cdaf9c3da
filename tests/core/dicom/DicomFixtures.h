// Builds small DICOM byte streams for reader tests: elements in explicit or
// implicit VR, either byte order, sequences and Part 10 wrappers; and reads them back.
#pragma once

#include "ByteWriter.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixtures
{
using Bytes = std::vector<uint8_t>;

inline Bytes Text(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    if (b.size() % 2) b.push_back(' ');
    return b;
}

inline Bytes Uid(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    if (b.size() % 2) b.push_back(0);
    return b;
}

inline Bytes U16(uint16_t v, ByteOrder order = ByteOrder::Little)
{
    ByteWriter w(order);
    w.WriteU16(v);
    return w.Take();
}

class DataSet
{
  public:
    DataSet(bool explicitVR, ByteOrder order = ByteOrder::Little) : m_explicit(explicitVR), m_w(order) {}

    static bool LongForm(const std::string& vr)
    {
        for (const char* v : {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
            if (vr == v) return true;
        return false;
    }

    // An element header with the given 32-bit length (0xFFFFFFFF for undefined length).
    DataSet& Header(uint16_t group, uint16_t element, const std::string& vr, uint32_t length)
    {
        m_w.WriteU16(group);
        m_w.WriteU16(element);
        if (!m_explicit)
        {
            m_w.WriteU32(length);
            return *this;
        }
        m_w.WriteBytes(vr.data(), 2);
        if (LongForm(vr))
        {
            m_w.WriteU16(0);
            m_w.WriteU32(length);
        }
        else
            m_w.WriteU16(uint16_t(length));
        return *this;
    }

    DataSet& Element(uint16_t group, uint16_t element, const std::string& vr, const Bytes& value)
    {
        Header(group, element, vr, uint32_t(value.size()));
        m_w.WriteBytes(value.data(), value.size());
        return *this;
    }

    DataSet& Us(uint16_t group, uint16_t element, uint16_t v)
    {
        return Element(group, element, "US", Raw16(v));
    }

    // SOP Class UID, SOP Instance UID and Modality: what a hand-made data set opens with.
    DataSet& Identity(const std::string& sopClass = "1.2.3", const std::string& instance = "1.2.3.4",
                      const std::string& modality = "OT")
    {
        return Element(0x0008, 0x0016, "UI", Uid(sopClass))
            .Element(0x0008, 0x0018, "UI", Uid(instance))
            .Element(0x0008, 0x0060, "CS", Text(modality));
    }

    // A grey image's description: one sample of MONOCHROME2, the number of frames when one is given,
    // rows and columns, bits allocated and stored, and the high bit unless it is left out.
    DataSet& GreyImage(uint16_t rows, uint16_t columns, uint16_t bits, int frames = 0, bool highBit = true)
    {
        Element(0x0028, 0x0002, "US", Raw16(1)).Element(0x0028, 0x0004, "CS", Text("MONOCHROME2"));
        if (frames > 0) Element(0x0028, 0x0008, "IS", Text(std::to_string(frames)));
        Element(0x0028, 0x0010, "US", Raw16(rows))
            .Element(0x0028, 0x0011, "US", Raw16(columns))
            .Element(0x0028, 0x0100, "US", Raw16(bits))
            .Element(0x0028, 0x0101, "US", Raw16(bits));
        return highBit ? Element(0x0028, 0x0102, "US", Raw16(uint16_t(bits - 1))) : *this;
    }

    // Encapsulated pixel data: an empty offset table, then one item a fragment.
    DataSet& Encapsulated(std::initializer_list<Bytes> fragments)
    {
        Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFF).Item(0);
        for (const Bytes& fragment : fragments)
            Item(uint32_t(fragment.size())).Raw(fragment);
        return SequenceEnd();
    }

    // Item, item delimiter and sequence delimiter headers.
    DataSet& Item(uint32_t length = 0xFFFFFFFF) { return Tag(0xFFFE, 0xE000, length); }
    DataSet& ItemEnd() { return Tag(0xFFFE, 0xE00D, 0); }
    DataSet& SequenceEnd(uint32_t length = 0) { return Tag(0xFFFE, 0xE0DD, length); }
    DataSet& Tag(uint16_t group, uint16_t element, uint32_t length)
    {
        m_w.WriteU16(group);
        m_w.WriteU16(element);
        m_w.WriteU32(length);
        return *this;
    }
    DataSet& Raw(const Bytes& bytes)
    {
        m_w.WriteBytes(bytes.data(), bytes.size());
        return *this;
    }

    Bytes Raw16(uint16_t v) const
    {
        ByteWriter w(m_w.GetByteOrder());
        w.WriteU16(v);
        return w.Take();
    }

    const Bytes& Get() const { return m_w.Bytes(); }
    size_t Size() const { return m_w.Size(); }

  private:
    bool m_explicit;
    ByteWriter m_w;
};

// A Part 10 file: preamble, "DICM", the meta group (explicit VR little endian) and the data set.
// With a class UID, the meta group also names the implementation that wrote the file (and its version).
inline Bytes Part10(const std::string& transferSyntax, const Bytes& dataSet, const std::string& classUID = "",
                    const std::string& version = "")
{
    DataSet meta(true);
    meta.Element(0x0002, 0x0001, "OB", Bytes{0, 1})
        .Element(0x0002, 0x0002, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"))
        .Element(0x0002, 0x0003, "UI", Uid("1.2.3.4.5.6"))
        .Element(0x0002, 0x0010, "UI", Uid(transferSyntax));
    if (!classUID.empty())
        meta.Element(0x0002, 0x0012, "UI", Uid(classUID)).Element(0x0002, 0x0013, "SH", Text(version));
    DataSet head(true);
    ByteWriter length;
    length.WriteU32(uint32_t(meta.Size()));
    head.Element(0x0002, 0x0000, "UL", length.Bytes()).Raw(meta.Get());
    Bytes out;
    out.reserve(132 + head.Size() + dataSet.size());
    out.resize(128, 0);
    for (char c : {'D', 'I', 'C', 'M'})
        out.push_back(uint8_t(c));
    out.insert(out.end(), head.Get().begin(), head.Get().end());
    out.insert(out.end(), dataSet.begin(), dataSet.end());
    return out;
}

// A small image data set: identifying elements, 4 x 2 pixels of 8 or 16 bits.
inline DataSet SmallImage(bool explicitVR, ByteOrder order = ByteOrder::Little, uint16_t bits = 8,
                          const std::string& modality = "OT")
{
    DataSet d(explicitVR, order);
    d.Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"))
        .Element(0x0008, 0x0018, "UI", Uid("1.2.3.4.5.6"))
        .Element(0x0008, 0x0020, "DA", Text("20240101"))
        .Element(0x0008, 0x0030, "TM", Text("120000"))
        .Element(0x0008, 0x0060, "CS", Text(modality))
        .Element(0x0010, 0x0010, "PN", Text("Doe^John"))
        .GreyImage(2, 4, bits);
    Bytes pixels(8 * (bits / 8));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i + 1);
    d.Element(0x7FE0, 0x0010, bits > 8 ? "OW" : "OB", pixels);
    return d;
}

// Reads the bytes as a file's whole content (from a copy: the reader may change what it is given).
inline bool ReadBytes(CDicomHeader& h, const Bytes& bytes)
{
    Bytes copy = bytes;
    return h.ReadFile(copy.data(), (unsigned long)copy.size());
}

// An element's value as trimmed text, or "<absent>".
inline std::string Ascii(CDicomHeader& h, unsigned short g, unsigned short e)
{
    CDicomTag* t = h.GetTag(g, e);
    if (!t) return "<absent>";
    CStringA s = t->GetAsciiString();
    s.Trim();
    return s.GetString();
}
} // namespace fixtures
