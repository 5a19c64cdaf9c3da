// One queued retrieve or send job: the node it goes to, its kind and what it carries.
#pragma once

#include "CStringA.h"
#include "MCNetFieldArray.h"
#include "MCNetFile.h"
#include "MCPresentationContext.h"

#include <cstdint>
#include <vector>

class MCService;
class MCServiceCP;

class MCNetJob
{
  public:
    static constexpr unsigned int kMove = 1;
    static constexpr unsigned int kStore = 2;
    static constexpr unsigned int kGet = 3;

    MCService* m_pService = nullptr;     // null in every job this system makes
    MCServiceCP* m_pServiceCP = nullptr; // the provider association a C-MOVE's store serves
    int64_t m_nReserved = 0;
    bool m_bDone = false; // set by the job thread when the job ends
    CStringA m_strPeerAETitle;
    CStringA m_strHost;
    unsigned int m_nPort = 0;
    bool m_bTLS = false;
    unsigned int m_nKind = 0; // kMove, kStore or kGet
    unsigned char m_nUnused = 0;
    MCNetFieldArray m_Query;         // identifier of a C-MOVE or C-GET
    std::vector<MCNetFile> m_vFiles; // objects of a C-STORE
    std::vector<MCPresentationContext> m_vContexts;
};
