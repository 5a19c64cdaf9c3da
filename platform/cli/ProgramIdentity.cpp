/*
 * Builds an icon from the PNG sizes found in the program's Qt resources and applies it, with the
 * desktop entry, to the application.
 */
#include "ProgramIdentity.h"

#include <QFile>
#include <QGuiApplication>

QIcon ProgramIcon(const QString& icon)
{
    QIcon out;
    for (int size : {48, 128, 256})
    {
        const QString file = QStringLiteral(":/program-icons/%1/%2.png").arg(size).arg(icon);
        if (QFile::exists(file)) out.addFile(file, QSize(size, size));
    }
    return out;
}

void SetProgramIdentity(const QString& desktopEntry, const QString& icon)
{
    if (!desktopEntry.isEmpty()) QGuiApplication::setDesktopFileName(desktopEntry);
    const QIcon shown = ProgramIcon(icon);
    // An unknown name gives a null icon, which leaves the current one.
    if (!shown.isNull()) QGuiApplication::setWindowIcon(shown);
}
