// The sub-operation counts of one C-MOVE or C-GET, kept from what each C-STORE really came to,
// and the final status and Failed SOP Instance UID List they lead to.
#pragma once

#include "CStringA.h"
#include "MCNetFieldArray.h"

#include <vector>

class MCRetrieveProgress
{
  public:
    static constexpr unsigned short kPending = 0xFF00;
    static constexpr unsigned short kSuccess = 0x0000;
    static constexpr unsigned short kSomeFailed = 0xB000;
    static constexpr unsigned short kAllFailed = 0xA702;
    static constexpr unsigned short kCancelled = 0xFE00;
    static constexpr unsigned short kUnknownDestination = 0xA801;
    static constexpr unsigned short kUnableToProcess = 0xC000;
    // The identifier names nothing the node can match (no level, a key it cannot use).
    static constexpr unsigned short kIdentifierDoesNotMatch = 0xA900;

    explicit MCRetrieveProgress(unsigned int total) : m_nTotal(total) {}

    // One sub-operation answered with the status of its C-STORE-RSP.
    void AddStatus(unsigned short status, const CStringA& sopInstanceUID);
    // One sub-operation that could not be carried out (no context, unreadable, not sent, no answer).
    void AddFailed(const CStringA& sopInstanceUID);
    void SetCancelled() { m_bCancelled = true; }

    unsigned int GetTotal() const { return m_nTotal; }
    unsigned short GetCompleted() const { return Clamp(m_nCompleted); }
    unsigned short GetFailed() const { return Clamp(m_nFailed); }
    unsigned short GetWarning() const { return Clamp(m_nWarning); }
    unsigned short GetRemaining() const;
    bool IsCancelled() const { return m_bCancelled; }
    // Success only when every sub-operation succeeded; all failed is a refusal; anything between
    // is a warning. A cancelled retrieve says so.
    unsigned short GetFinalStatus() const;
    // (0008,0058) with the failed objects' UIDs, as long as the value fits its length field;
    // empty when nothing failed.
    MCNetFieldArray GetFinalIdentifier() const;

    static bool IsWarning(unsigned short status) { return status == 0x0001 || (status & 0xF000) == 0xB000; }

  private:
    static unsigned short Clamp(unsigned int n) { return n > 0xFFFF ? 0xFFFF : (unsigned short)n; }

    unsigned int m_nTotal = 0;
    unsigned int m_nCompleted = 0;
    unsigned int m_nFailed = 0;
    unsigned int m_nWarning = 0;
    bool m_bCancelled = false;
    std::vector<CStringA> m_vFailedUIDs;
};
