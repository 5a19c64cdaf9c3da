// Builds and parses the association PDUs: the request a requester sends, the accept or
// reject that answers it, aborts and releases, and negotiates each proposed context.
#pragma once

#include "MCNetAssociationData.h"
#include "MCNetData.h"
#include "MCNetUtilities.h"
#include "MCPresentationContext.h"
#include "MCServiceLog.h"

#include <cstdint>
#include <vector>

#pragma pack(push, 1)
// The fixed 74-byte head of A-ASSOCIATE-RQ and -AC, as on the wire (PDU_length big endian).
struct _A_ASSOCIATE_RQ
{
    uint8_t PDU_type;
    uint8_t reserved1;
    uint8_t PDU_length[4];
    uint8_t protocol_version[2];
    uint8_t reserved2[2];
    char called_AE_title[16];
    char calling_AE_title[16];
    uint8_t reserved3[32];
};
#pragma pack(pop)
static_assert(sizeof(_A_ASSOCIATE_RQ) == 74, "the association head is 74 bytes");
using _A_ASSOCIATE_AC = _A_ASSOCIATE_RQ;

class MCNetAAssociate : public MCNetUtilities
{
  public:
    // Results of a presentation context in the accept.
    static constexpr unsigned char kAcceptance = 0;
    static constexpr unsigned char kAbstractSyntaxNotSupported = 3;
    static constexpr unsigned char kTransferSyntaxesNotSupported = 4;

    MCNetAAssociate();

    // The head of a request; false (the head all spaces) when a title is not a valid AE title.
    bool CreateAAssociateRQ(CStringA& callingAETitle, CStringA& calledAETitle, _A_ASSOCIATE_RQ& head);
    // The whole request; null when a title is not a valid AE title.
    MCNetData* CreateAAssociateRQ(CStringA& callingAETitle, CStringA& calledAETitle,
                                  std::vector<MCPresentationContext> contexts);

    void CreateAAssociateAC(_A_ASSOCIATE_AC& head);
    // The accept for a parsed request: each context is negotiated (result and transfer syntax
    // written back into data), role selections are answered as proposed.
    MCNetData* CreateAAssociateAC(_A_ASSOCIATE_RQ& request, MCNetAssociationData& data);
    // The same with the results the caller chose (in context order); the transfer syntax of
    // an accepted context is chosen here.
    MCNetData* CreateAAssociateAC(_A_ASSOCIATE_RQ& request, MCNetAssociationData& data,
                                  const std::vector<unsigned char>& results);
    // A-ASSOCIATE-RJ (result 1 permanent / 2 transient, source, reason) and A-ABORT.
    static MCNetData* CreateAAssociateRJ(unsigned char result, unsigned char source, unsigned char reason);
    static MCNetData* CreateAAbort(unsigned char source, unsigned char reason);
    static MCNetData* CreateAReleaseRQ();
    static MCNetData* CreateAReleaseRP();

    // Parses the answer to a request; true for a complete accept. accepted receives the contexts
    // with result 0 and their transfer syntax.
    bool GetAAssociateACMessage(unsigned char* buffer, unsigned long size, bool& stop,
                                std::vector<MCPresentationContext>& accepted);
    // Parses a request; true only when it ends exactly at size.
    bool GetAAssociateRQMessage(unsigned char* buffer, unsigned long size, bool& stop, _A_ASSOCIATE_RQ& head,
                                MCNetAssociationData& data, unsigned int& position);
    // The same, writing each step into the service's detail log.
    bool GetAAssociateRQMessage(MCServiceLog* service, unsigned char* buffer, unsigned long size, bool& stop,
                                _A_ASSOCIATE_RQ& head, MCNetAssociationData& data);

    bool IsAssociateMsg() const { return m_bAssociateMsg; }
    bool IsRejected() const { return m_bRejected; }
    // Result, source and reason of the last reject parsed.
    unsigned char GetRejectResult() const { return m_nRejectResult; }
    unsigned char GetRejectSource() const { return m_nRejectSource; }
    unsigned char GetRejectReason() const { return m_nRejectReason; }

    // The role selections of the last accept parsed (the accept does not repeat the abstract
    // syntaxes, so the requester matches them against its own proposal).
    const std::vector<MCRoleSelection>& GetAcceptedRoles() const { return m_vAcceptedRoles; }

    static bool IsAAssociateRQRejected(unsigned char* buffer, unsigned long size);
    static bool IsAAssociateRQResponseMessage(unsigned char* buffer, unsigned long size);

    // The result of a proposed context: 3 for an abstract syntax this node does not serve, 4 when
    // none of its transfer syntaxes can be decoded, else 0 with the chosen transfer syntax.
    static unsigned char NegotiateContext(const MCPresentationContext& context, bool acceptCompressed,
                                          bool printEnabled, CStringA& chosen);
    static bool IsServedAbstractSyntax(const CStringA& uid, bool printEnabled);
    static bool IsDecodableTransferSyntax(const CStringA& uid);
    // Every storage class this node files that a retrieving user proposes for objects to come back
    // on: the core's table, then structured reports and newer objects, then those outside the
    // storage root (all served by IsServedAbstractSyntax).
    static std::vector<CStringA> StorageClasses();
    // The transfer syntaxes the core reads, uncompressed and lossless before lossy.
    static std::vector<CStringA> ReadableTransferSyntaxes();

    CStringA m_strApplicationContext;
    CStringA m_strImplementationClassUID;
    CStringA m_strImplementationVersionName;

  private:
    bool ParseRQ(MCServiceLog* log, const unsigned char* buffer, unsigned long size, const bool& stop,
                 _A_ASSOCIATE_RQ& head, MCNetAssociationData& data, unsigned int& position);

    std::vector<MCRoleSelection> m_vAcceptedRoles;
    bool m_bAssociateMsg = false;
    bool m_bRejected = false;
    unsigned char m_nRejectResult = 0;
    unsigned char m_nRejectSource = 0;
    unsigned char m_nRejectReason = 0;
};
