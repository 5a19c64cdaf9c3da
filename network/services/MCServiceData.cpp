#include "MCServiceData.h"

#include "MCService.h"

MCServiceData::MCServiceData()
{
    const time_t now = time(nullptr);
    localtime_r(&now, &m_tmDateTime);
}

MCServiceData::MCServiceData(MCService* service) : MCServiceData()
{
    SetServiceData(service);
}

void MCServiceData::SetServiceData(MCService* service)
{
    if (!service) return;
    m_nServiceID = service->GetServiceID();
    m_strService = service->GetService();
    m_strRole = service->GetRole();
    m_strPeerAETitle = service->GetPeerAETitle();
    m_strConnectionStatus = service->GetConnectionStatus();
    m_strAction = service->GetAction();
    m_strServiceResult = service->GetServiceResult();
    m_strLogMessage = service->GetLogMessage();
    service->GetDateTime(m_tmDateTime);
    m_nDataReceived = service->GetDataReceived();
    m_nDataSent = service->GetDataSent();
    m_nDuration = service->GetDuration();
}
