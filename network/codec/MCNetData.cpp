#include "MCNetData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

MCNetData::MCNetData(unsigned char* bytes, unsigned long size) : m_pData(bytes), m_nSize(bytes ? size : 0) {}

MCNetData::MCNetData(const std::vector<uint8_t>& bytes)
{
    CopyData(bytes.data(), (unsigned long)bytes.size());
}

MCNetData::MCNetData(std::vector<uint8_t>&& bytes) : m_vTaken(std::move(bytes))
{
    if (m_vTaken.empty()) return;
    m_pData = m_vTaken.data();
    m_nSize = (unsigned long)m_vTaken.size();
}

MCNetData::~MCNetData()
{
    Free();
}

void MCNetData::SetData(unsigned char* bytes, unsigned long size)
{
    if (bytes != m_pData) Free();
    m_pData = bytes;
    m_nSize = bytes ? size : 0;
}

bool MCNetData::CopyData(const uint8_t* bytes, unsigned long size)
{
    Free();
    if (!bytes || size == 0) return true;
    m_pData = static_cast<unsigned char*>(malloc(size));
    if (!m_pData) return false;
    memcpy(m_pData, bytes, size);
    m_nSize = size;
    return true;
}

void MCNetData::Free()
{
    if (!m_vTaken.empty() && m_pData == m_vTaken.data())
        std::vector<uint8_t>().swap(m_vTaken);
    else
        free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
}

bool MCNetData::ReadFile(CStringA path)
{
    Free();
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    bool ok = size > 0 && fseek(f, 0, SEEK_SET) == 0;
    if (ok)
    {
        m_pData = static_cast<unsigned char*>(calloc((size_t)size, 1));
        ok = m_pData && fread(m_pData, 1, (size_t)size, f) == (size_t)size;
        if (ok) m_nSize = (unsigned long)size;
        else Free();
    }
    fclose(f);
    return ok;
}
