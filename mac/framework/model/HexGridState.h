// The byte grid's state without a window: the working buffer it shares with its panel, the cursor, the
// marked range, the saved copy that restoring puts back, the typed readouts at the cursor and the edits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class HexGridState
{
  public:
    // A position that is not set. Offsets are 64-bit, so no real byte index ever reaches it.
    static constexpr uint64_t kNone = UINT64_MAX;
    static constexpr bool IsNone(uint64_t position) { return position == kNone; }

    HexGridState() = default;
    ~HexGridState();
    HexGridState(const HexGridState&) = delete;
    HexGridState& operator=(const HexGridState&) = delete;

    // Takes the buffer (C heap, shared with the panel, not copied) and its length; cursor and range are
    // cleared. With updateOriginal the saved copy is renewed from it (emptied without a buffer); when
    // that copy cannot be allocated the grid shows no data and the answer is false.
    bool SetData(unsigned char* data, uint64_t size, bool updateOriginal);
    unsigned char* Data() const { return pData; }
    uint64_t Size() const { return nDataSize; }
    uint64_t LineCount() const { return nLineCount; }
    uint64_t SavedSize() const { return nOrgDataSize; }
    const unsigned char* SavedData() const { return pOrgData; }

    // Puts a fresh buffer holding the saved copy in place of the working one (released); no data when it
    // cannot be allocated.
    void Undo();
    // Removes the marked range inside the data, else the cursor byte inside the data; with neither,
    // nothing. The buffer is shrunk in place (released when nothing is left). True when bytes went.
    bool DeleteData();
    // Both range ends set, or a cursor.
    bool CanDelete() const;

    // The cursor byte, when the cursor lies inside the data.
    bool GetCursorValue(unsigned char& value) const;
    bool SetCursorValue(unsigned char value);

    uint64_t Cursor() const { return nHighLightChar; }
    uint64_t CursorLine() const { return nHighLightLine; }
    uint64_t PreviousCursorLine() const { return nPrevHighLightLine; }
    uint64_t RangeStart() const { return nStartSel; }
    uint64_t RangeEnd() const { return nEndSel; }
    bool HasRange() const { return !IsNone(nStartSel) && !IsNone(nEndSel); }
    bool RangeInsideData() const { return HasRange() && nStartSel < nDataSize && nEndSel < nDataSize; }
    bool InRange(uint64_t index) const { return HasRange() && index >= nStartSel && index <= nEndSel; }
    // True when the cursor or the range was placed in the character column.
    bool RightEdit() const { return bRightEdit; }
    void SetRightEdit(bool right) { bRightEdit = right; }
    bool EditingEnabled() const { return bEnableEditing; }
    void EnableEditing(bool on) { bEnableEditing = on; }

    // A click on the byte hit (kNone outside the cells): places the cursor, or removes it when the byte
    // is past the data or is the cursor already. True when a cursor is set afterwards.
    bool FindPosition(uint64_t hit);
    // A mouse press: with editing on, Shift marks a range (an end past the data is taken as the last
    // byte), a plain press clears a started range or places the cursor.
    void MouseDown(uint64_t hit, bool shift);
    // Marks a range from outside; ignored while a range is only half set or reaches past the data. Ends
    // past the data are taken as the last byte. True when taken.
    bool SetSelection(uint64_t start, uint64_t end);

    // Readouts at the cursor, little endian; nothing without data, without a cursor, or when the value
    // would reach past the data's end.
    std::optional<std::string> HexValue() const;
    std::optional<std::string> Char() const;       // 0x20 to 0x7A as itself, else "."
    std::optional<std::string> ActualChar() const; // 0x20 to 0x7A as itself, else empty
    std::optional<std::string> SignedByte() const;
    std::optional<std::string> UnsignedByte() const;
    std::optional<std::string> SignedShort() const;
    std::optional<std::string> UnsignedShort() const;
    std::optional<std::string> SignedLong() const;
    std::optional<std::string> UnsignedLong() const;
    std::optional<std::string> Float() const;
    std::optional<std::string> Double() const;
    // The run of bytes 0x20 to 0x79 from the cursor; nothing when it is empty or longer than 254 bytes.
    std::optional<std::string> String() const;
    std::optional<std::string> Position() const;

    // The character column's form of a byte.
    static char CellChar(unsigned char byte) { return byte >= 0x20 && byte <= 0x7A ? char(byte) : '.'; }

  private:
    // The bytes from the cursor on, when width of them lie inside the data.
    const unsigned char* At(uint64_t width) const;
    uint64_t Clamp(uint64_t index) const;
    void Reset();
    void FreeSaved();

    unsigned char* pData = nullptr;
    uint64_t nDataSize = 0;
    uint64_t nLineCount = 0;
    uint64_t nHighLightChar = kNone;
    uint64_t nHighLightLine = kNone;
    uint64_t nPrevHighLightChar = kNone;
    uint64_t nPrevHighLightLine = kNone;
    bool bRightEdit = false;
    unsigned char* pOrgData = nullptr;
    uint64_t nOrgDataSize = 0;
    uint64_t nStartSel = kNone;
    uint64_t nEndSel = kNone;
    bool bEnableEditing = false;
};
