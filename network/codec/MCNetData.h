// An owned byte block with its size: a built message or a received data set in transit.
#pragma once

#include "CStringA.h"

#include <cstdint>
#include <vector>

class MCNetData
{
  public:
    MCNetData() = default;
    // Takes ownership of a block allocated with malloc.
    MCNetData(unsigned char* bytes, unsigned long size);
    explicit MCNetData(const std::vector<uint8_t>& bytes);
    // Takes over the vector's block, without a copy.
    explicit MCNetData(std::vector<uint8_t>&& bytes);
    MCNetData(const MCNetData&) = delete;
    MCNetData& operator=(const MCNetData&) = delete;
    virtual ~MCNetData();

    // Frees the old block and takes the new one (malloc'ed).
    void SetData(unsigned char* bytes, unsigned long size);
    // Frees the old block and holds a copy of the bytes.
    bool CopyData(const uint8_t* bytes, unsigned long size);
    unsigned char* GetData() const { return m_pData; }
    unsigned long GetDataSize() const { return m_nSize; }
    void Free();

    // Replaces the block with the whole content of a file; false when it is
    // missing, empty or unreadable (the size is then 0).
    bool ReadFile(CStringA path);

  private:
    unsigned char* m_pData = nullptr;
    unsigned long m_nSize = 0;
    // The block taken from a vector, when m_pData points into it rather than at a malloc'ed one.
    std::vector<uint8_t> m_vTaken;
};
