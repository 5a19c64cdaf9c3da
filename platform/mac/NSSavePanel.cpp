/*
 * Runs a save or open panel and turns the answer into file URLs. The paths come from the hook when
 * one is set, otherwise from a QFileDialog built from the panel's settings. Both ways end in the
 * same code, which stores the URLs and picks the response, so a hook's answer is treated like a
 * user's.
 */
#include "NSSavePanel.h"

#include "NSApplication.h"
#include "NSBundle.h"

#include <QFileDialog>

namespace
{
NSSavePanel::Hook g_hook;
} // namespace

void NSSavePanel::setPanelHook(Hook hook)
{
    g_hook = std::move(hook);
}

NSModalResponse NSSavePanel::runModal()
{
    // Cleared first, so a cancelled second run does not leave the URLs of the first behind.
    m_urls.clear();
    std::optional<QStringList> chosen;
    if (g_hook)
        chosen = g_hook(*this);
    else
    {
        QFileDialog dialog(NSApp->modalWindow(), NSBundle::localizedLabelForKey(m_title),
                           m_directory.toLocalFile());
        dialog.setLabelText(QFileDialog::Accept, NSBundle::localizedStringForKey(
                                                     m_prompt.isEmpty() ? QStringLiteral("OK") : m_prompt));
        if (isOpenPanel())
        {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // When files and directories may both be chosen, the file modes below apply.
            if (m_canChooseDirectories && !m_canChooseFiles)
            {
                dialog.setFileMode(QFileDialog::Directory);
                dialog.setOption(QFileDialog::ShowDirsOnly, true);
            }
            else
                dialog.setFileMode(m_allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                             : QFileDialog::ExistingFile);
        }
        else
        {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.selectFile(m_nameField);
        }
        if (!m_canCreateDirectories) dialog.setOption(QFileDialog::ReadOnly, isOpenPanel());
        if (!m_allowedFileTypes.isEmpty())
        {
            // The types png and jpg give the single filter *.png *.jpg.
            QStringList patterns;
            for (const QString& type : m_allowedFileTypes)
                patterns << QStringLiteral("*.") + type;
            dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
            // A name typed without an extension gets the first allowed type.
            if (!isOpenPanel()) dialog.setDefaultSuffix(m_allowedFileTypes.front());
        }
        if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedFiles();
    }
    if (!chosen || chosen->isEmpty()) return NSModalResponseCancel;
    for (const QString& path : *chosen)
    {
        m_urls.push_back(QUrl::fromLocalFile(path));
        // A hook may return several paths; without multiple selection just the first is kept.
        if (!m_allowsMultipleSelection) break;
    }
    return NSModalResponseOK;
}
