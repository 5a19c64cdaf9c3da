// Replay of a received association's dump: the data sets of its C-STORE requests are filed again.
#include "ByteReader.h"
#include "CDicomFile.h"
#include "DatabaseNetLink.h"
#include "DicomNetUtilities.h"
#include "MCNetAAssociate.h"
#include "NSSQLServer.h"
#include "Utility.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// The transfer syntax the provider accepts for each proposed context, as it would have answered.
CStringA NegotiatedSyntax(const MCNetAssociationData& association, unsigned char contextID)
{
    for (const MCPresentationContext& context : association.m_vContexts)
    {
        if (context.m_nID != contextID) continue;
        CStringA chosen;
        if (MCNetAAssociate::NegotiateContext(context, DNL_GetAcceptCompressed(), DNL_GetEnablePrintSCP(),
                                              chosen) == MCNetAAssociate::kAcceptance)
            return chosen;
        return context.m_vTransferSyntaxes.empty() ? CStringA() : context.m_vTransferSyntaxes.front();
    }
    return CStringA();
}

CStringA TemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    CStringA folder = tmp && *tmp ? tmp : "/tmp";
    if (folder[folder.GetLength() - 1] != '/') folder += "/";
    return folder;
}

// A new file "Test%03d.dcm" in the temporary folder, never one that exists already (nor a link
// someone placed there).
int CreateReplayFile(CStringA& path)
{
    const CStringA folder = TemporaryFolder();
    for (int n = 1; n < 100000; ++n)
    {
        path.Format("%sTest%03d.dcm", folder.GetString(), n);
        const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The data set as a Part 10 object in the syntax it arrived in.
std::unique_ptr<CDicomFile> MakeFile(const MCNetData& data, CStringA syntax)
{
    if (syntax.IsEmpty()) syntax = "1.2.840.10008.1.2";
    std::vector<unsigned char> image(128, 0);
    image.insert(image.end(), {'D', 'I', 'C', 'M'});
    const unsigned short length = (unsigned short)((syntax.GetLength() + 1) & ~1);
    const unsigned char head[] = {
        0x02, 0x00, 0x10, 0x00, 'U', 'I', (unsigned char)(length & 0xFF), (unsigned char)(length >> 8)};
    image.insert(image.end(), head, head + sizeof head);
    image.insert(image.end(), syntax.GetString(), syntax.GetString() + syntax.GetLength());
    if (syntax.GetLength() & 1) image.push_back(0);
    image.insert(image.end(), data.GetData(), data.GetData() + data.GetDataSize());
    auto file = std::make_unique<CDicomFile>(image.data(), (unsigned long)image.size(), false);
    if (file->GetTagCount() == 0) return nullptr;
    while (file->GetTagCount() > 0 && file->GetTag(0ul)->GetGroup() <= 0x0002)
        file->RemoveTag(0ul);
    file->SetHasPreable(false);
    file->ConvertToPart10(syntax);
    return file;
}

void WriteReplayFile(const MCNetData& data, const CStringA& syntax)
{
    std::unique_ptr<CDicomFile> file = MakeFile(data, syntax);
    if (!file) return;
    CStringA path;
    const int fd = CreateReplayFile(path);
    if (fd < 0) return;
    FILE* stream = fdopen(fd, "wb");
    if (!stream)
    {
        close(fd);
        unlink(path);
        return;
    }
    bool ok = file->WriteFile(stream);
    ok = std::fclose(stream) == 0 && ok;
    if (!ok) unlink(path);
}
} // namespace

void DNL_DumpFileAnalyzer(CStringA& path)
{
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    if (!ReadBinaryFile(path, raw, size)) return;
    std::unique_ptr<unsigned char, decltype(&std::free)> bytes(raw, &std::free);

    // The association request, by its own length.
    ByteReader r(bytes.get(), size, ByteOrder::Big);
    uint8_t type = 0, reserved = 0;
    uint32_t length = 0;
    if (!r.ReadU8(type) || type != 0x01 || !r.ReadU8(reserved) || !r.ReadU32(length) || !r.Has(length))
        return;
    const unsigned long requestSize = 6 + (unsigned long)length;
    MCNetAAssociate associate;
    _A_ASSOCIATE_RQ head{};
    MCNetAssociationData association;
    bool stop = false;
    unsigned int position = 0;
    if (!associate.GetAAssociateRQMessage(bytes.get(), requestSize, stop, head, association, position))
        return;

    unsigned long offset = requestSize;
    MCNetData* data = nullptr;
    while (offset < size)
    {
        const unsigned char first = bytes.get()[offset];
        if (first == 0x05 || first == 0x07) break;
        unsigned int kind = 0, consumed = 0;
        CStringA name;
        MCNetFieldArray command;
        unsigned char contextID = 0;
        unsigned short commandField = 0;
        bool partial = false;
        if (!DNL_GetReceivedData(bytes.get() + offset, size - offset, kind, name, consumed, command, data,
                                 contextID, commandField, partial) ||
            consumed == 0)
            break;
        offset += consumed;
        if (kind != kServiceCStore || !data || data->GetDataSize() == 0) continue;

        const CStringA syntax = NegotiatedSyntax(association, contextID);
        CDicomFile* filed = nullptr;
        CStringA report;
        WriteFileToDatabase(nullptr, data, syntax, filed, report);
        delete filed;
        WriteReplayFile(*data, syntax);
    }
    delete data;
}
