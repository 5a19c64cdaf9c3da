// Association and P-DATA-TF parsing of any bytes a peer may send.
#include "MCNetAAssociate.h"
#include "MCNetPDataTF.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A private copy of exactly the input, so reads past it are caught.
    std::vector<uint8_t> bytes(data, data + size);
    bool stop = false;

    MCNetAAssociate rq;
    _A_ASSOCIATE_RQ head;
    MCNetAssociationData assoc;
    unsigned int position = 0;
    const bool parsed = rq.GetAAssociateRQMessage(bytes.data(), (unsigned long)size, stop, head, assoc, position);
    if (position > size) abort();
    if (parsed)
    {
        // Whatever parsed can be answered, and the answer parses again.
        std::unique_ptr<MCNetData> ac(rq.CreateAAssociateAC(head, assoc));
        MCNetAAssociate reader;
        std::vector<MCPresentationContext> accepted;
        if (!ac || !reader.GetAAssociateACMessage(ac->GetData(), ac->GetDataSize(), stop, accepted)) abort();
    }

    MCNetAAssociate acReader;
    std::vector<MCPresentationContext> accepted;
    acReader.GetAAssociateACMessage(bytes.data(), (unsigned long)size, stop, accepted);

    const MCNetPDataTF::ReadResult read = MCNetPDataTF::Read(bytes.data(), (unsigned long)size);
    size_t total = 0;
    for (const MCNetPDataTF::Part& p : read.parts)
        total += p.bytes.size();
    if (total > size) abort();
    return 0;
}
