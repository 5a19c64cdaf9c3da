#include "CChar.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
char* CopyOrNull(const char* text)
{
    if (!text || !*text) return nullptr;
    return strdup(text);
}
} // namespace

CChar::CChar(const CChar& other) : m_pData(CopyOrNull(other.m_pData)) {}
CChar::CChar(CChar&& other) noexcept : m_pData(std::exchange(other.m_pData, nullptr)) {}
CChar::~CChar()
{
    free(m_pData);
}

CChar& CChar::operator=(const CChar& other)
{
    if (this != &other)
    {
        char* copy = CopyOrNull(other.m_pData);
        free(m_pData);
        m_pData = copy;
    }
    return *this;
}

CChar& CChar::operator=(CChar&& other) noexcept
{
    if (this != &other)
    {
        free(m_pData);
        m_pData = std::exchange(other.m_pData, nullptr);
    }
    return *this;
}

char* CChar::operator=(const char* text)
{
    char* copy = CopyOrNull(text);
    free(m_pData);
    m_pData = copy;
    return m_pData;
}

void CChar::Adopt(char* heapText)
{
    free(m_pData);
    m_pData = heapText;
    if (m_pData && !*m_pData)
    {
        free(m_pData);
        m_pData = nullptr;
    }
}
