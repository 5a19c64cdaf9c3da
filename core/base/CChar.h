// An owned copy of a NUL-terminated text, or null: the result type of the text conversions.
#pragma once

class CChar
{
  public:
    CChar() = default;
    CChar(const CChar& other);
    CChar(CChar&& other) noexcept;
    ~CChar();

    CChar& operator=(const CChar& other);
    CChar& operator=(CChar&& other) noexcept;
    char* operator=(const char* text);

    operator void*() const { return m_pData; }
    operator char*() const { return m_pData; }
    operator unsigned char*() const { return reinterpret_cast<unsigned char*>(m_pData); }
    char* Get() const { return m_pData; }

    // Takes over a malloc'ed buffer (for converters that build the text themselves).
    void Adopt(char* heapText);

  private:
    char* m_pData = nullptr;
};
