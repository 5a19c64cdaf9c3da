// One SERVICE row of the service log database.
#pragma once

#include "CStringA.h"

#include <cstdint>

// A plain value record: a new one has empty texts and 0 for key, duration and text size, and
// copies share no fields.
struct CDBService
{
    int32_t nServicePrKey = 0;
    CStringA strServiceID;
    CStringA strService;
    CStringA strServiceRole;
    CStringA strAETitle;
    CStringA strPeerAETitle;
    CStringA strServiceResult;
    CStringA strServiceDate;
    CStringA strServiceTime;
    int32_t nServiceDuration = 0;
    int32_t nServiceTextSize = 0;
    CStringA strServiceMessage;
};
