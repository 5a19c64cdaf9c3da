// View > File Content: the active frame's file as a structured report, as its PDF document or as its
// header; the DICOMDIR
// contents panel; the series and study windows of a DICOMDIR the shell has read.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "DICOMDIRWindows.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSSQLServer.h"
#include "NSStructuredReport.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSViewFileHeader.h"
#include "NSWorkspace.h"

#include <QGuiApplication>
#include <algorithm>

namespace
{
bool IsStructuredReport(const CDicomFile& file)
{
    static const char* const kReportClasses[] = {
        "1.2.840.10008.5.1.4.1.1.88.11", "1.2.840.10008.5.1.4.1.1.88.22", "1.2.840.10008.5.1.4.1.1.88.33",
        "1.2.840.10008.5.1.4.1.1.88.50", "1.2.840.10008.5.1.4.1.1.88.59", "1.2.840.10008.5.1.4.1.1.88.65",
        "1.2.840.10008.5.1.4.1.1.88.67",
    };
    CStringA sopClass = file.GetSOPClassUID();
    sopClass.Trim();
    for (const char* uid : kReportClasses)
        if (sopClass == uid) return true;
    CStringA modality = file.GetModality();
    modality.Trim();
    return modality == "SR";
}
bool IsEncapsulatedPDF(const CDicomFile& file)
{
    CStringA sopClass = file.GetSOPClassUID();
    sopClass.Trim();
    return sopClass == "1.2.840.10008.5.1.4.1.1.104.1";
}
} // namespace

NSString AppDelegate::extractEncapsulatedPDF(CDicomFile& file)
{
    CDicomTag* document = file.GetTag(0x0042, 0x0011);
    if (!document || document->GetDataSize() == 0 || !document->GetData()) return QString();
    size_t size = document->GetDataSize();
    // The document's own length leaves out the pad byte of an odd-sized PDF; without it, trailing
    // NULs are padding (a PDF ends in its end-of-file marker).
    bool sized = false;
    if (CDicomTag* length = file.GetTag(0x0042, 0x0015); length && length->GetDataSize() == 4 && length->GetData())
    {
        uint32_t stored = 0;
        std::copy_n(length->GetData(), 4, reinterpret_cast<unsigned char*>(&stored));
        if (stored > 0 && stored <= size)
        {
            size = stored;
            sized = true;
        }
    }
    const unsigned char* bytes = document->GetData();
    while (!sized && size > 0 && bytes[size - 1] == 0) --size;
    if (size == 0) return QString();
    // The instance UID names the file; one that is not a plain UID takes the database's safe name, so
    // no text of the file reaches the path.
    const CStringA uid = file.GetSOPInstanceUID();
    const NSString name = QStringLiteral("~") + QString::fromLatin1(NSSQLServer::GetSafeUIDName(uid).GetString()) +
                          QStringLiteral(".pdf");
    const NSString path = NSUtilities::writePrivateTempFile_named_bytes(name, bytes, size);
    if (path.isEmpty()) return path;
    if (std::find(vcFilesToDelete.begin(), vcFilesToDelete.end(), path) == vcFilesToDelete.end())
        vcFilesToDelete.push_back(path);
    return path;
}

void AppDelegate::onMenuViewFileContent(NSObject*)
{
    DICOMSeries* series = theDoc ? theDoc->getSeries() : nullptr;
    CDicomFile* file = series ? series->getActiveDicomFile() : nullptr;
    if (!file) return;
    // Shift asks for the header whatever the file holds.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (!shift && IsStructuredReport(*file))
    {
        NSStructuredReport report;
        report.setDicomSeries(series->getDICOMSeries());
        report.runModal();
        return;
    }
    if (!shift && IsEncapsulatedPDF(*file))
    {
        // Nothing is shown when the document is missing or cannot be written.
        const NSString path = extractEncapsulatedPDF(*file);
        if (path.isEmpty()) return;
        // Without a program for PDF the desktop would open it in nothing, without a word on screen.
        NSWorkspace& workspace = NSWorkspace::sharedWorkspace();
        if (!workspace.hasApplicationForFile(path) || !workspace.openFile(path))
            NSUtilities::showWarningMessage(
                LoadLocaleText(
                    QStringLiteral("No program on this computer opens PDF documents, so the document "
                                   "cannot be shown. It was saved as:\n%1\nThe file is removed when "
                                   "the program quits."))
                    .arg(path));
        return;
    }
    NSViewFileHeader header;
    header.setDicomFile(file);
    header.runModal();
}

void AppDelegate::onMenuViewDICOMDIRPanel(NSObject*)
{
    if (!panelDICOMDIRContents) return;
    QWidget* window = panelDICOMDIRContents->window();
    if (window && window->isVisible())
        panelDICOMDIRContents->close();
    else
        panelDICOMDIRContents->showWindow();
}

void AppDelegate::runSeriesChooser(AppDelegate&, CDicomDir* dir)
{
    NSOpenSeries window;
    window.setDICOMDIR(dir);
    window.runModal();
}

void AppDelegate::runStudyChooser(AppDelegate&, CDicomDir* dir)
{
    NSOpenStudy window;
    window.setDICOMDIR(dir);
    window.runModal();
}
