/*
 * Converts transfer functions to and from their binary file. Reading goes from file to bytes to a
 * parser that checks each count against the bytes left, then clamps and sorts the points before
 * building the table. Writing lays out the same records in memory first and hands them over in one
 * piece. Reader and writer must change together: a header of magic and 64-bit count, then per
 * function a 512-byte name, a point count, 11 bytes per point and two 32-bit settings.
 */
#include "TransferFunctionFile.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "CStringA.h"
#include "Utility.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
// Three colour bytes plus two 4-byte floats, as stored; sizeof(CTFPoint) may differ through
// padding.
constexpr size_t kPointBytes = 11;

// NaN passes through std::clamp unchanged and would break the ordering the sort needs. Infinities
// also become 0, not the nearer bound.
float Clamp01(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

bool ReadFloat(ByteReader& reader, float& v)
{
    uint32_t bits = 0;
    if (!reader.ReadU32(bits, "float")) return false;
    std::memcpy(&v, &bits, 4);
    return true;
}

void WriteFloat(ByteWriter& writer, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    writer.WriteU32(bits);
}

// The name up to its terminator, never past the field, and at most 255 units.
CString NameFromField(const uint8_t* field)
{
    std::u16string name;
    for (size_t i = 0; i + 1 < kTransferFunctionNameUnits; ++i)
    {
        const char16_t unit = char16_t(field[2 * i] | (field[2 * i + 1] << 8));
        if (unit == 0) break;
        name.push_back(unit);
    }
    return CString(std::move(name));
}
} // namespace

bool ReadTransferFunctions(std::span<const uint8_t> bytes, std::vector<CTransferFunction>& list)
{
    ByteReader reader(bytes);
    uint32_t magic = 0;
    if (!reader.ReadU32(magic, "magic") || magic != kTransferFunctionMagic) return false;
    uint64_t count = 0;
    // A file that ends after its magic counts as valid and adds nothing.
    if (!reader.ReadU64(count, "count")) return true;
    // Every stored function takes at least its name field: a count beyond the bytes left ends early.
    for (uint64_t f = 0; f < count && !reader.AtEnd(); ++f)
    {
        uint8_t field[2 * kTransferFunctionNameUnits] = {};
        // A truncated name is read as far as it goes and the zeroed rest ends it; the missing
        // point count then stops the loop.
        const size_t take = std::min(sizeof field, reader.Remaining());
        reader.ReadBytes(field, take, "name");
        CString name = NameFromField(field);
        if (name.IsEmpty()) continue;
        uint64_t raw = 0;
        if (!reader.ReadU64(raw, "point count")) break;
        const int64_t n = int64_t(raw);
        // The writer stores no settings after a count of zero, so the next record starts right
        // here.
        if (n == 0) continue;
        // A negative count or one the remaining bytes cannot hold marks the rest as damaged.
        if (n < 0 || uint64_t(n) > reader.Remaining() / kPointBytes) break;
        CTransferFunction function;
        function.SetName(name);
        // The check above bounds this allocation and guarantees the bytes for every point: with
        // 100 bytes left, at most 9 points are accepted.
        function.m_vPoints.resize(size_t(n));
        for (CTFPoint& p : function.m_vPoints)
        {
            reader.ReadU8(p.R);
            reader.ReadU8(p.G);
            reader.ReadU8(p.B);
            ReadFloat(reader, p.opacity);
            ReadFloat(reader, p.position);
            p.opacity = Clamp01(p.opacity);
            p.position = Clamp01(p.position);
        }
        // The table is built from points in increasing position.
        std::stable_sort(function.m_vPoints.begin(), function.m_vPoints.end(),
                         [](const CTFPoint& a, const CTFPoint& b) { return a.position < b.position; });
        // A file cut off here still yields its function, with the defaults for whichever settings
        // are missing.
        uint32_t value = 0;
        if (reader.ReadU32(value, "opacity strength")) function.m_nOpacityStrength = int32_t(value);
        if (reader.ReadU32(value, "smoothness"))
        {
            const int32_t smoothness = int32_t(value);
            function.m_nSmoothness = smoothness >= 1 && smoothness <= 5 ? smoothness : 3;
        }
        function.BuildTable();
        list.push_back(std::move(function));
    }
    return true;
}

bool LoadTransferFunctions(const std::string& path, std::vector<CTransferFunction>& list)
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (!ReadBinaryFile(path.c_str(), data, size)) return false;
    const bool ok = ReadTransferFunctions(std::span<const uint8_t>(data, size), list);
    std::free(data);
    return ok;
}

// A named function with two points takes 512 + 8 + 22 + 8 = 550 bytes, after a 12-byte header.
std::vector<uint8_t> WriteTransferFunctions(std::span<const CTransferFunction> functions)
{
    ByteWriter writer(ByteOrder::Little);
    writer.WriteU32(kTransferFunctionMagic);
    // Only named functions are written, so the count says exactly what follows.
    const auto named = std::count_if(functions.begin(), functions.end(),
                                     [](const CTransferFunction& f) { return !f.m_strName.IsEmpty(); });
    writer.WriteU64(uint64_t(named));
    for (const CTransferFunction& f : functions)
    {
        if (f.m_strName.IsEmpty()) continue;
        std::u16string name = f.m_strName.str();
        // A 300-unit name is cut to 255, or to 254 if unit 254 opens a surrogate pair; zeros fill
        // the field.
        size_t units = std::min(name.size(), kTransferFunctionNameUnits - 1);
        // Never leave half of a surrogate pair at the cut.
        if (units < name.size() && units > 0 && name[units - 1] >= 0xD800 && name[units - 1] <= 0xDBFF)
            --units;
        for (size_t i = 0; i < kTransferFunctionNameUnits; ++i)
            writer.WriteU16(i < units ? uint16_t(name[i]) : 0);
        writer.WriteU64(uint64_t(f.m_vPoints.size()));
        for (const CTFPoint& p : f.m_vPoints)
        {
            writer.WriteU8(p.R);
            writer.WriteU8(p.G);
            writer.WriteU8(p.B);
            WriteFloat(writer, p.opacity);
            WriteFloat(writer, p.position);
        }
        // Must mirror the reader, which skips the settings of a function without points.
        if (!f.m_vPoints.empty())
        {
            writer.WriteU32(uint32_t(int32_t(f.m_nOpacityStrength)));
            writer.WriteU32(uint32_t(int32_t(f.m_nSmoothness)));
        }
    }
    return writer.Take();
}

bool SaveTransferFunctions(const std::string& path, const std::vector<CTransferFunction>& list,
                           size_t builtIn)
{
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // Also keeps subspan within its precondition, as an offset beyond the list's size is undefined
    // behaviour.
    if (list.size() <= builtIn)
    {
        std::filesystem::remove(target, ec);
        return true;
    }
    const std::vector<uint8_t> bytes =
        WriteTransferFunctions(std::span<const CTransferFunction>(list).subspan(builtIn));
    return WriteBinaryFile(CStringA(path.c_str()), bytes.data(), (unsigned long)bytes.size());
}
