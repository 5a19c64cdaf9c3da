// The response readers of the C-service and print users, the providers' recognisers and the
// print provider's answers, over any bytes.
#include "MCNetCEchoSCU.h"
#include "MCNetCFindSCU.h"
#include "MCNetCMoveSCU.h"
#include "MCNetCStoreSCP.h"
#include "MCNetNCreateSCP.h"
#include "MCNetNCreateSCU.h"
#include "MCNetNGetSCP.h"
#include "MCNetNGetSCU.h"
#include "MCNetPDataTF.h"

#include <cstdint>
#include <memory>
#include <vector>

// The first byte sets the encoding and a provider option, and the rest is handed in turn to every
// response reader as if a peer had sent it. The same bytes are then taken as a request, whose
// recognised fields and data set feed the two provider answers. Results go unchecked; the target
// looks for crashes and memory errors.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // For example 5 gives code 5 % 3 = 2, and since 5 & 4 is non-zero it also passes true to the
    // N-CREATE provider below.
    const unsigned char code = data[0] % 3;
    std::vector<uint8_t> bytes(data + 1, data + size);
    // p points into bytes, so the vector must not be resized while the readers use it.
    unsigned char* p = bytes.data();
    const unsigned long n = (unsigned long)bytes.size();
    bool stop = false;
    unsigned short status = 0;

    MCNetFieldArray command;
    std::vector<MCNetFieldArray> sets, responses, identifiers;
    MCNetNGetSCU nget(16384);
    nget.GetNGetRQResponse(p, n, stop, code, command, sets, status);
    MCNetNCreateSCU ncreate(MCNGetPrintData(), 16384);
    ncreate.GetNCreateRQResponse(p, n, stop, code, command, sets, status);
    MCNetCEchoSCU echo(16384);
    echo.GetCEchoRQResponse(p, n, stop, command);
    MCNetCFindSCU find(16384);
    find.GetCFindRQResponse(p, n, stop, code, responses, identifiers, status);
    MCNetCMoveSCU move(16384);
    move.GetCMoveRQResponse(p, n, stop, responses);

    // A request the print provider answers: the data set of its first data PDV.
    MCNetCStoreSCP recogniser(16384);
    unsigned char context = 0;
    MCNetFieldArray request;
    // The result is not tested, so the answers below are also built from a request that was not
    // recognised.
    recogniser.GetCStoreRQ(p, n, code, request, context);
    const MCNetPDataTF::ReadResult read = MCNetPDataTF::Read(p, n);
    MCNetFieldArray dataSet;
    for (const MCNetPDataTF::Part& part : read.parts)
        if (!part.command) dataSet.FillFromBuffer(code, part.bytes.data(), (unsigned long)part.bytes.size());
    MCNetNCreateSCP create("1.2.999.1", 16384, data[0] & 4);
    MCNetFieldArray out;
    // The caller owns the returned message, and unique_ptr frees it.
    std::unique_ptr<MCNetData> answer(create.CreateNCreateRSP(code, request, context, out, dataSet));
    MCNetNGetSCP get(0);
    std::unique_ptr<MCNetData> getAnswer(get.CreateNGetRSP(code, request, context, out, dataSet));
    return 0;
}
