// What the database and the codec write into a service's transcript; the
// network service implements it, so lower layers need not know the service.
#pragma once

#include "CStringA.h"

class MCServiceLog
{
  public:
    virtual ~MCServiceLog() = default;
    // A detail line of the service's log file (written in debug mode only).
    virtual void InsertLog(CStringA text) = 0;
    // Appends text to the service's message contents (its transcript).
    virtual void AppendLogMessage(CStringA text) = 0;
    // The AE title of the peer, recorded as the source of the objects it sends; empty when unknown.
    virtual CStringA GetPeerAETitle() const { return CStringA(); }
};
