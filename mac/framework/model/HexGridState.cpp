/*
 * Keeps a byte buffer shown 16 to a line, together with one cursor byte, one marked range and a
 * private copy of the original bytes. SetData installs the buffer; presses and SetSelection then
 * move the cursor or the range, and placing one clears the other. The edits change the shared
 * buffer directly, and Undo rebuilds it from the private copy. The readouts reach the bytes
 * through At, which checks that enough of them lie from the cursor on. Undo and DeleteData can
 * replace or release the buffer, so a pointer taken from Data() earlier must be fetched again
 * after them.
 */
#include "HexGridState.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
template <class... Args> std::string Format(const char* format, Args... args)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, args...);
    // snprintf returns the length the full text needs, which can exceed the array; the cap at 63
    // keeps the string inside what was really written.
    return n < 0 ? std::string()
                 : std::string(text, std::size_t(n) < sizeof text ? std::size_t(n) : sizeof text - 1);
}

template <class T> T Read(const unsigned char* p)
{
    // The readouts are little endian whatever the machine; assemble the bytes in that order.
    uint64_t v = 0;
    // Runs from the highest byte down, so the first byte ends up lowest: 34 12 gives 0x12, then
    // 0x1234.
    for (std::size_t i = sizeof(T); i-- > 0;)
        v = (v << 8) | p[i];
    T out;
    if constexpr (sizeof(T) == 8)
        std::memcpy(&out, &v, 8);
    else
    {
        // The value is narrowed to T's own width before its bits are copied; copying the first
        // bytes of the 64-bit v would pick the wrong end on a big endian machine.
        const auto narrow =
            static_cast<std::conditional_t<sizeof(T) == 4, uint32_t,
                                           std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>(v);
        std::memcpy(&out, &narrow, sizeof(T));
    }
    return out;
}

uint64_t LinesOf(uint64_t size)
{
    // A partly filled last line counts as a line: 33 bytes give 2 + 1 = 3. Adding 15 before
    // dividing could overflow for sizes near the 64-bit limit.
    return size / 16 + (size % 16 ? 1 : 0);
}
} // namespace

HexGridState::~HexGridState()
{
    // Only the saved copy is released here; the working buffer is shared with the panel and
    // outlives the grid.
    FreeSaved();
}

void HexGridState::FreeSaved()
{
    std::free(pOrgData);
    pOrgData = nullptr;
    nOrgDataSize = 0;
}

void HexGridState::Reset()
{
    nHighLightChar = nHighLightLine = nPrevHighLightChar = nPrevHighLightLine = kNone;
    nStartSel = nEndSel = kNone;
}

bool HexGridState::SetData(unsigned char* data, uint64_t size, bool updateOriginal)
{
    // The previous working buffer is replaced without being freed.
    pData = data;
    nDataSize = data ? size : 0;
    nLineCount = LinesOf(nDataSize);
    Reset();
    if (!updateOriginal) return true;
    // Handing in nothing as the original makes nothing what restoring gives back.
    FreeSaved();
    if (nDataSize == 0) return true;
    pOrgData = static_cast<unsigned char*>(std::malloc(nDataSize));
    if (!pOrgData)
    {
        // The buffer stays the panel's; the grid only stops showing it.
        pData = nullptr;
        nDataSize = nLineCount = 0;
        return false;
    }
    std::memcpy(pOrgData, data, nDataSize);
    nOrgDataSize = nDataSize;
    return true;
}

// Copies the saved bytes rather than handing them over, so they remain for another Undo and later
// edits cannot touch them.
void HexGridState::Undo()
{
    Reset();
    std::free(pData);
    pData = nullptr;
    nDataSize = 0;
    if (pOrgData && nOrgDataSize > 0)
    {
        pData = static_cast<unsigned char*>(std::malloc(nOrgDataSize));
        if (pData)
        {
            std::memcpy(pData, pOrgData, nOrgDataSize);
            nDataSize = nOrgDataSize;
        }
    }
    nLineCount = LinesOf(nDataSize);
}

bool HexGridState::DeleteData()
{
    if (!pData || nDataSize == 0) return false;
    uint64_t first = 0, count = 0;
    if (RangeInsideData())
    {
        // Both ends belong to the range: 2 to 4 in 10 bytes gives count 3, the 5 bytes from index
        // 5 move down to index 2, and 7 remain.
        first = nStartSel;
        count = nEndSel - nStartSel + 1;
    }
    else if (!IsNone(nHighLightChar) && nHighLightChar < nDataSize)
    {
        first = nHighLightChar;
        count = 1;
    }
    else
        return false; // nothing chosen: nothing goes
    // Source and target overlap whenever more bytes follow than are removed, hence memmove.
    std::memmove(pData + first, pData + first + count, nDataSize - first - count);
    nDataSize -= count;
    if (nDataSize == 0)
    {
        // An empty result is freed explicitly because realloc with size 0 does not behave the same
        // everywhere.
        std::free(pData);
        pData = nullptr;
    }
    else if (auto* shrunk = static_cast<unsigned char*>(std::realloc(pData, nDataSize)))
        pData = shrunk; // a failed shrink keeps the larger block, which still holds every byte
    if (HasRange())
    {
        nStartSel = nEndSel = kNone;
        nHighLightChar = nHighLightLine = kNone;
    }
    // A deleted cursor byte keeps its index, which now names the byte that followed.
    nLineCount = LinesOf(nDataSize);
    return true;
}

bool HexGridState::CanDelete() const
{
    // Tests only whether positions are set; DeleteData checks them against the data itself and may
    // still answer false.
    return HasRange() || !IsNone(nHighLightChar);
}

bool HexGridState::GetCursorValue(unsigned char& value) const
{
    const unsigned char* p = At(1);
    if (!p) return false;
    value = *p;
    return true;
}

bool HexGridState::SetCursorValue(unsigned char value)
{
    if (!At(1)) return false;
    // Writes into the shared buffer, so the panel sees the change at once, while the saved copy
    // keeps the old byte for Undo.
    pData[nHighLightChar] = value;
    return true;
}

bool HexGridState::FindPosition(uint64_t hit)
{
    // The old cursor is recorded before it is cleared, because the repeat-click test below
    // compares against it.
    nPrevHighLightChar = nHighLightChar;
    nPrevHighLightLine = nHighLightLine;
    nHighLightChar = nHighLightLine = kNone;
    if (!pData || nDataSize == 0 || IsNone(hit)) return false;
    // A second click on the cursor byte, or one past the data, leaves no cursor.
    if (hit >= nDataSize || hit == nPrevHighLightChar) return false;
    nHighLightChar = hit;
    nHighLightLine = hit / 16;
    return true;
}

uint64_t HexGridState::Clamp(uint64_t index) const
{
    // kNone passes through unchanged, so a press outside the cells is not mistaken for one on the
    // last byte.
    if (IsNone(index) || nDataSize == 0) return index;
    return index < nDataSize ? index : nDataSize - 1;
}

void HexGridState::MouseDown(uint64_t hit, bool shift)
{
    if (!bEnableEditing || !pData || nDataSize == 0)
    {
        // With editing off or no data a range cannot be started, so any existing one is dropped
        // and Shift is ignored.
        nStartSel = nEndSel = kNone;
        FindPosition(hit);
        return;
    }
    if (shift)
    {
        hit = Clamp(hit);
        if (IsNone(nStartSel))
        {
            // The cursor, if there is one, becomes the fixed end: cursor 5 and a Shift press on 9
            // mark 5 to 9.
            nStartSel = IsNone(nHighLightChar) ? hit : nHighLightChar;
            nEndSel = hit;
        }
        else
            nEndSel = hit;
        // Keeps start at or below end, as InRange and the count in DeleteData require. The lower
        // end is the fixed one afterwards: 10 to 20 with a Shift press on 5 becomes 5 to 10, and a
        // further one on 20 gives 5 to 20.
        if (!IsNone(nEndSel) && nEndSel < nStartSel) std::swap(nStartSel, nEndSel);
        nPrevHighLightChar = nHighLightChar;
        nPrevHighLightLine = nHighLightLine;
        nHighLightChar = nHighLightLine = kNone;
        return;
    }
    if (IsNone(nStartSel))
        FindPosition(hit);
    else
    {
        // This press only clears the range; it takes another plain press to place a cursor.
        nStartSel = nEndSel = kNone;
        nPrevHighLightChar = nHighLightChar;
        nPrevHighLightLine = nHighLightLine;
        nHighLightChar = nHighLightLine = kNone;
    }
}

bool HexGridState::SetSelection(uint64_t start, uint64_t end)
{
    const bool none = IsNone(nStartSel) && IsNone(nEndSel);
    if (!none && !RangeInsideData()) return false;
    // With either end kNone both are stored as given, so passing kNone twice clears the range.
    if (!IsNone(start) && !IsNone(end))
    {
        if (nDataSize == 0)
            start = end = kNone;
        else
        {
            // A range computed from a damaged file may reach past the bytes; it is shown up to the last one.
            start = Clamp(start);
            end = Clamp(end);
            if (end < start) std::swap(start, end);
        }
    }
    nStartSel = start;
    nEndSel = end;
    nPrevHighLightChar = nHighLightChar;
    nPrevHighLightLine = nHighLightLine;
    nHighLightChar = nHighLightLine = kNone;
    return true;
}

const unsigned char* HexGridState::At(uint64_t width) const
{
    if (!pData || IsNone(nHighLightChar) || nHighLightChar >= nDataSize) return nullptr;
    // Subtracting cannot wrap, since the cursor is below the size here. With 10 bytes and the
    // cursor on 8, two bytes are left: width 2 passes, width 4 does not.
    if (nDataSize - nHighLightChar < width) return nullptr;
    return pData + nHighLightChar;
}

std::optional<std::string> HexGridState::HexValue() const
{
    if (const auto* p = At(1)) return Format("%02X", unsigned(*p));
    return std::nullopt;
}

std::optional<std::string> HexGridState::Char() const
{
    if (const auto* p = At(1)) return std::string(1, CellChar(*p));
    return std::nullopt;
}

std::optional<std::string> HexGridState::ActualChar() const
{
    // An empty string means there is a byte but it is outside the shown characters; nullopt means
    // there is no byte at the cursor.
    if (const auto* p = At(1)) return *p >= 0x20 && *p <= 0x7A ? std::string(1, char(*p)) : std::string();
    return std::nullopt;
}

std::optional<std::string> HexGridState::SignedByte() const
{
    if (const auto* p = At(1)) return Format("%d", int(Read<int8_t>(p)));
    return std::nullopt;
}

std::optional<std::string> HexGridState::UnsignedByte() const
{
    if (const auto* p = At(1)) return Format("%d", int(*p));
    return std::nullopt;
}

std::optional<std::string> HexGridState::SignedShort() const
{
    if (const auto* p = At(2)) return Format("%d", int(Read<int16_t>(p)));
    return std::nullopt;
}

std::optional<std::string> HexGridState::UnsignedShort() const
{
    if (const auto* p = At(2)) return Format("%d", int(Read<uint16_t>(p)));
    return std::nullopt;
}

std::optional<std::string> HexGridState::SignedLong() const
{
    if (const auto* p = At(4)) return Format("%d", int(Read<int32_t>(p)));
    return std::nullopt;
}

std::optional<std::string> HexGridState::UnsignedLong() const
{
    if (const auto* p = At(4)) return Format("%u", unsigned(Read<uint32_t>(p)));
    return std::nullopt;
}

std::optional<std::string> HexGridState::Float() const
{
    if (const auto* p = At(4)) return Format("%e", double(Read<float>(p)));
    return std::nullopt;
}

std::optional<std::string> HexGridState::Double() const
{
    if (const auto* p = At(8)) return Format("%e", Read<double>(p));
    return std::nullopt;
}

std::optional<std::string> HexGridState::String() const
{
    const auto* p = At(1);
    if (!p) return std::nullopt;
    const uint64_t left = nDataSize - nHighLightChar;
    // 0x7A ends the run here, though the character column shows it.
    uint64_t n = 0;
    // Counting may reach 255, which is how a run that is too long is told from one of exactly 254
    // bytes.
    while (n < left && n <= 254 && p[n] >= 0x20 && p[n] <= 0x79)
        ++n;
    if (n == 0 || n > 254) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p), std::size_t(n));
}

std::optional<std::string> HexGridState::Position() const
{
    if (At(1)) return Format("%" PRIu64, nHighLightChar);
    return std::nullopt;
}
