// The window descriptions the kit's tests load: a .ui text written into a bundle folder of the test.
#pragma once

#include "NSBundle.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Writes the text as the bundle's Contents/Resources/NAME.ui and makes the folder the main bundle; false
// when the file could not be written.
inline bool InstallBundleUi(const QTemporaryDir& bundle, const QString& name, const QByteArray& ui)
{
    QDir(bundle.path()).mkpath(QStringLiteral("Contents/Resources"));
    QFile file(bundle.filePath(QStringLiteral("Contents/Resources/") + name + QStringLiteral(".ui")));
    if (!file.open(QIODevice::WriteOnly) || file.write(ui) != ui.size()) return false;
    file.close();
    NSBundle::setMainBundlePath(bundle.path());
    return true;
}
