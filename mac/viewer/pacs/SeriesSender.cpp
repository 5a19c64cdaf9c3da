#include "SeriesSender.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "DicomNetLib.h"
#include "NSApplication.h"
#include "NSTransferSeries.h"
#include "NSUserOptions.h"

#include <memory>

namespace
{
CStringA TagText(CDicomFile& file, unsigned short group, unsigned short element)
{
    CDicomTag* tag = file.GetTag(group, element);
    return tag ? tag->DataToCString(CStringA("ISO_IR 100")) : CStringA();
}

void Repaint()
{
    NSApp->sendPendingEvents();
}

// Whether every shown frame of the file is still what its stored pixels decoded into: nothing the user
// did changed its samples.
bool ShownAsStored(CDicomSeries& series, CDicomFile* file)
{
    const unsigned long count = series.GetFrameCount();
    for (unsigned long k = 0; k < count; ++k)
    {
        CDicomFrame* frame = series.GetFrame(k);
        if (!frame || frame->GetDicomFile() != file || !frame->HasImage()) continue;
        if (!file->IsImageAsDecoded((unsigned int)frame->GetFrameNumber(), frame->GetImage())) return false;
    }
    return true;
}
} // namespace

void PrepareSeriesFiles(CDicomSeries& series, NSTransferSeries& window, std::vector<MCNetFile>& entries)
{
    const unsigned long count = series.GetDicomFileCount();
    window.setFileMaxValue(count);
    window.setFilePosition(0);
    for (unsigned long n = 1; n <= count; ++n)
    {
        window.setFilePosition(n);
        window.setFileText(
            LoadLocaleText(QStringLiteral("Writing temporary file %1 from %2...")).arg(n).arg(count));
        Repaint();
        CDicomFile* file = series.GetDicomFile(n - 1);
        if (!file) continue;
        const CStringA sopClass = TagText(*file, 0x0008, 0x0016);
        const CStringA sopInstance = TagText(*file, 0x0008, 0x0018);
        if (sopClass.IsEmpty() || sopInstance.IsEmpty()) continue;
        // The copy holds the pixel data of what is shown: the stored element itself (its coding, colour
        // model and byte order) for frames nobody changed, frames built from the images for the others.
        // The job then codes it for the peer as the node's retrieve does. Palette colour becomes RGB only
        // where an edited image has to be coded again; an unchanged one keeps its palette.
        std::unique_ptr<CDicomFile> copy(series.CreateTempFile(n - 1, !ShownAsStored(series, file)));
        if (!copy) continue;
        MCNetFile entry;
        entry.m_strSOPClassUID = sopClass;
        entry.m_strSOPInstanceUID = sopInstance;
        entry.m_strTransferSyntax = copy->GetTransferSyntax();
        entry.m_pFile = copy.release();
        entries.push_back(entry);
    }
    window.setFileMaxValue(1);
    window.setFilePosition(0);
    window.setFileText(QString());
    Repaint();
}

bool SeriesCanBeSent(CDicomSeries* series)
{
    CDicomFile* first = series ? series->GetDicomFile(0) : nullptr;
    return first && !TagText(*first, 0x0008, 0x0016).IsEmpty();
}

bool SendSeriesToCStore(const _SERVERLIST& node, const std::vector<SeriesToSend>& series, unsigned long seriesCount,
                        NSTransferSeries& window, const QString& fixedText)
{
    window.setSeriesMaxValue(seriesCount);
    if (!fixedText.isEmpty())
    {
        window.setSeriesPosition(1);
        window.setSeriesText(fixedText);
    }
    Repaint();
    std::vector<MCNetFile> entries;
    for (const SeriesToSend& s : series)
    {
        if (!SeriesCanBeSent(s.series)) continue;
        if (fixedText.isEmpty())
        {
            window.setSeriesPosition(s.position);
            window.setSeriesText(LoadLocaleText(QStringLiteral("Sending series%1 from %2..."))
                                     .arg(s.position)
                                     .arg(seriesCount));
            Repaint();
        }
        PrepareSeriesFiles(*s.series, window, entries);
    }
    _SERVERLIST destination = node;
    if (DNL_AddFilesToNetJob(destination, entries)) return true;
    for (MCNetFile& entry : entries) delete entry.m_pFile;
    return false;
}
