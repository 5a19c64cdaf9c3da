#include "MCRetrieveProgress.h"

#include "MCNetPDataTF.h"

void MCRetrieveProgress::AddStatus(unsigned short status, const CStringA& sopInstanceUID)
{
    if (status == kSuccess)
        ++m_nCompleted;
    else if (IsWarning(status))
        ++m_nWarning;
    else
        AddFailed(sopInstanceUID);
}

void MCRetrieveProgress::AddFailed(const CStringA& sopInstanceUID)
{
    ++m_nFailed;
    CStringA uid = sopInstanceUID;
    uid.Trim();
    if (!uid.IsEmpty()) m_vFailedUIDs.push_back(uid);
}

unsigned short MCRetrieveProgress::GetRemaining() const
{
    const unsigned int done = m_nCompleted + m_nFailed + m_nWarning;
    return done >= m_nTotal ? 0 : Clamp(m_nTotal - done);
}

unsigned short MCRetrieveProgress::GetFinalStatus() const
{
    if (m_bCancelled) return kCancelled;
    if (m_nFailed == 0 && m_nWarning == 0) return kSuccess;
    if (m_nCompleted == 0 && m_nWarning == 0) return kAllFailed;
    return kSomeFailed;
}

MCNetFieldArray MCRetrieveProgress::GetFinalIdentifier() const
{
    MCNetFieldArray identifier;
    if (m_vFailedUIDs.empty()) return identifier;
    // A UI value has a 16-bit length: a longer list names as many objects as fit.
    CStringA list;
    for (const CStringA& uid : m_vFailedUIDs)
    {
        if (list.GetLength() + uid.GetLength() + 1 > 0xFFFE) break;
        if (!list.IsEmpty()) list += "\\";
        list += uid;
    }
    MCNetPDataTF::SetText(identifier, 0x0008, 0x0058, list);
    return identifier;
}
