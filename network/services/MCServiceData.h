// The copyable snapshot of a running or finished service: the only form in which the
// application sees a service.
#pragma once

#include "CStringA.h"

#include <cstdint>
#include <ctime>

class MCService;

class MCServiceData
{
  public:
    MCServiceData();
    explicit MCServiceData(MCService* service);
    MCServiceData(const MCServiceData&) = default;
    MCServiceData& operator=(const MCServiceData&) = default;
    virtual ~MCServiceData() = default;

    void SetServiceData(MCService* service);

    unsigned int GetServiceID() const { return m_nServiceID; }
    CStringA GetService() const { return m_strService; }
    CStringA GetRole() const { return m_strRole; }
    CStringA GetAETitle() const { return m_strPeerAETitle; }
    CStringA GetConnectionStatus() const { return m_strConnectionStatus; }
    CStringA GetAction() const { return m_strAction; }
    CStringA GetServiceResult() const { return m_strServiceResult; }
    CStringA GetLogMessage() const { return m_strLogMessage; }
    uint64_t GetDataReceived() const { return m_nDataReceived; }
    uint64_t GetDataSent() const { return m_nDataSent; }
    unsigned int GetDuration() const { return m_nDuration; }
    void GetDateTime(tm& time) const { time = m_tmDateTime; }

  private:
    unsigned int m_nServiceID = 0;
    CStringA m_strService;
    CStringA m_strRole;
    CStringA m_strPeerAETitle;
    CStringA m_strConnectionStatus;
    CStringA m_strAction;
    CStringA m_strServiceResult;
    CStringA m_strLogMessage;
    tm m_tmDateTime{};
    uint64_t m_nDataReceived = 0;
    uint64_t m_nDataSent = 0;
    unsigned int m_nDuration = 0;
};
