// One series that received objects during one association, as the application is told of it.
#pragma once

#include "CStringA.h"

#include <cstdint>

class MCTransferredSeries
{
  public:
    MCTransferredSeries() = default;
    MCTransferredSeries(const MCTransferredSeries&) = default;
    MCTransferredSeries& operator=(const MCTransferredSeries&) = default;
    ~MCTransferredSeries() = default;

    int64_t m_nSeriesKey = 0;          // SERIES_PRKEY of the series row
    CStringA m_strStudyInstanceUID;
    int32_t m_nIsFromCMove = 0;        // 1 when the objects answer one of our own retrieves
    CStringA m_strSeriesPath;          // SERIES_PATH followed by a backslash
};
