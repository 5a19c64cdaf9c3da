/*
 * Fills the callbacks of a copy job with alerts, so the copying code can put its questions without
 * knowing about windows. Each alert is modal, so the job waits inside the callback until the user
 * answers.
 */
#include "CopyQuestions.h"

#include "FolderCopy.h"
#include "NSUserOptions.h"
#include "PlatformShims.h"

#include <QFile>

NSModalResponse ShowPanelAlert(const QString& message, const QString& informative, NSAlertStyle style,
                               const QStringList& buttons)
{
    NSAlert alert;
    alert.setWindowTitle(g_nsApplication);
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.setAlertStyle(style);
    for (const QString& b : buttons)
        alert.addButtonWithTitle(b);
    return alert.runModal();
}

void AskCopyQuestions(CopyToFolderJob& job)
{
    job.step = [] { PeekMessage(); };
    job.emptyName = []
    {
        ShowPanelAlert(QStringLiteral("A file could not be written"), QStringLiteral("The filename is null."),
                       NSAlertStyleWarning, {QStringLiteral("OK")});
    };
    job.askReplace = [](const std::string& name)
    {
        const NSModalResponse answer =
            ShowPanelAlert(QStringLiteral("Replace the existing file?"),
                           LoadLocaleText(QStringLiteral("The file %1 already exists."))
                               .arg(QFile::decodeName(QByteArray::fromStdString(name))),
                           NSAlertStyleInformational,
                           {QStringLiteral("YES"), QStringLiteral("NO"), QStringLiteral("CANCEL")});
        // Answers follow the order in which the buttons were added: YES is first, NO second.
        // CANCEL and any other answer end as Cancel, so an alert that closes without a choice does
        // not replace a file.
        if (answer == NSAlertFirstButtonReturn) return CopyReplace::Replace;
        if (answer == NSAlertSecondButtonReturn) return CopyReplace::Keep;
        return CopyReplace::Cancel;
    };
}
