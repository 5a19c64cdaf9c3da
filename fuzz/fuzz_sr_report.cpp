// Fuzzes the structured-report text builder over whatever data set the header reader makes of the
// bytes, and the RTF written from its runs.
#include "CDicomHeader.h"
#include "RtfWriter.h"
#include "SRReportBuilder.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    CDicomHeader header;
    if (!header.ReadFile(bytes.data(), (unsigned long)bytes.size())) return 0;
    const RichTextRuns runs = SRReportBuilder(header).Build();
    RtfWriter::Write(runs);
    return 0;
}
