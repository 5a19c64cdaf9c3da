// What a desktop knows a program's windows by: the desktop entry they belong to (Wayland's application
// id, and the X11 hints a desktop matches against the entry) and the icon they carry.
#pragma once

#include <QIcon>
#include <QString>

// Once the application object exists: the windows belong to <desktopEntry>.desktop (empty: to none) and
// carry the icon named `icon` of the desktop entries, in every size it is installed in.
void SetProgramIdentity(const QString& desktopEntry, const QString& icon);

// The icon named `icon` (quillmere-pellucor, quillmere-tarnwick) as the program carries it; null for
// another name.
QIcon ProgramIcon(const QString& icon);
