// Reading a transfer-function file from any bytes: what is read stays in range and in order, and
// writing it back reads the same functions again.
#include "TransferFunctionFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A private copy of exactly the input, so reads past it are caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<CTransferFunction> list;
    ReadTransferFunctions(bytes, list);
    for (const CTransferFunction& f : list)
    {
        if (f.m_strName.IsEmpty() || f.m_strName.GetLength() > 255 || f.m_vPoints.empty()) abort();
        if (f.m_nSmoothness < 1 || f.m_nSmoothness > 5) abort();
        for (size_t k = 0; k < f.m_vPoints.size(); ++k)
        {
            const CTFPoint& p = f.m_vPoints[k];
            if (!(p.position >= 0 && p.position <= 1 && p.opacity >= 0 && p.opacity <= 1)) abort();
            if (k && f.m_vPoints[k - 1].position > p.position) abort();
        }
        for (const auto& e : f.m_table)
            for (float v : e)
                if (!(v >= 0 && v <= 1)) abort();
    }
    std::vector<CTransferFunction> again;
    ReadTransferFunctions(WriteTransferFunctions(list), again);
    if (again.size() != list.size()) abort();
    for (size_t i = 0; i < list.size(); ++i)
        if (again[i].m_table != list[i].m_table || again[i].m_strName != list[i].m_strName) abort();
    return 0;
}
