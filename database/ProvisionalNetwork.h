// PROVISIONAL: the few network-service settings, records and the filing lock that the database uses,
// declared here only until the network wire-format library provides them; then this pair goes.
#pragma once

#include "CStringA.h"
#include "PlatformShims.h"

#include <cstdint>
#include <cstdlib>

void DNL_InitDBase(CStringA dbFile, CStringA imageFolder);
CStringA DNL_GetDBFile();
CStringA DNL_GetImageFolder();
int DNL_GetUSSingleFrameCompression();
int DNL_GetUSMultiFrameCompression();
int DNL_GetSingleFrameCompression();
int DNL_GetMultiFrameCompression();
int DNL_GetCompressedUSFileQuality();
void DNL_SetUSSingleFrameCompression(int value);
void DNL_SetUSMultiFrameCompression(int value);
void DNL_SetSingleFrameCompression(int value);
void DNL_SetMultiFrameCompression(int value);
void DNL_SetCompressedUSFileQuality(int value);

extern HANDLE g_hSQLMutex;

class MCNetData
{
  public:
    MCNetData() = default;
    // Takes over a block allocated with malloc.
    MCNetData(unsigned char* bytes, unsigned long size) : m_pData(bytes), m_nSize(size) {}
    MCNetData(const MCNetData&) = delete;
    MCNetData& operator=(const MCNetData&) = delete;
    ~MCNetData() { std::free(m_pData); }
    void SetData(unsigned char* bytes, unsigned long size)
    {
        std::free(m_pData);
        m_pData = bytes;
        m_nSize = size;
    }
    unsigned char* GetData() const { return m_pData; }
    unsigned long GetDataSize() const { return m_nSize; }

  private:
    unsigned char* m_pData = nullptr;
    unsigned long m_nSize = 0;
};

class MCServiceLog
{
  public:
    virtual ~MCServiceLog() = default;
    virtual void InsertLog(CStringA text) = 0;
    virtual void AppendLogMessage(CStringA text) = 0;
};

class MCTransferredSeries
{
  public:
    int64_t m_nSeriesKey = 0;
    CStringA m_strStudyInstanceUID;
    int32_t m_nIsFromCMove = 0;
    CStringA m_strSeriesPath;
};
