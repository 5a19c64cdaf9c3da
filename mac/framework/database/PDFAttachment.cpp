/*
 * Leads the user from the selected studies to the bytes of one PDF, with each refusal ending in
 * false before anything is read into use. The alert helper serves both the question and the error
 * message.
 */
#include "PDFAttachment.h"

#include "AttachedReport.h"
#include "NSAlert.h"
#include "NSOpenPanel.h"
#include "NSUserOptions.h"

#include <QFile>

NSModalResponse ShowAttachmentAlert(const NSString& message, const QStringList& buttons,
                                    const NSString& informative)
{
    NSAlert alert;
    alert.setWindowTitle(g_nsApplication);
    alert.setAlertStyle(NSAlertStyleInformational);
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    for (const NSString& b : buttons)
        alert.addButtonWithTitle(b);
    return alert.runModal();
}

bool ChooseAttachmentPDF(NSUInteger selectedStudies, std::vector<uint8_t>& pdf)
{
    // The question is skipped for one study. Only the first button, "YES", goes on; any other
    // answer ends the command.
    if (selectedStudies > 1 &&
        ShowAttachmentAlert(
            QStringLiteral("You have selected multiple studies"),
            {QStringLiteral("YES"), QStringLiteral("NO")},
            LoadLocaleText(QStringLiteral("Do you wish to attach a PDF file to all of them?"))) !=
            NSAlertFirstButtonReturn)
        return false;
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setAllowedFileTypes({QStringLiteral("pdf")});
    panel.setPrompt(QStringLiteral("Select"));
    panel.setTitle(QStringLiteral("Select PDF File"));
    // An accepted panel without a local path is treated like Cancel.
    if (panel.runModal() != NSModalResponseOK || panel.URL().toLocalFile().isEmpty()) return false;
    // The path is passed in the file system's encoding. The reader returns null on success, else
    // the message to show.
    if (const char* failure = ReadReportPDF(QFile::encodeName(panel.URL().toLocalFile()).toStdString(), pdf))
    {
        ShowAttachmentAlert(QString::fromUtf8(failure));
        return false;
    }
    return true;
}
