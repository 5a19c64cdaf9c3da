// The questions a copy to a folder asks as the panels ask them: an alert for a file without a name,
// and "Replace the existing file?" with YES, NO and CANCEL for a target that exists; before each file
// the pending events are handled once.
#pragma once

#include "MacTypes.h"
#include "NSAlert.h"

#include <QStringList>

struct CopyToFolderJob;

void AskCopyQuestions(CopyToFolderJob& job);

// An application-modal alert titled with the program's name; the button pressed.
NSModalResponse ShowPanelAlert(const QString& message, const QString& informative, NSAlertStyle style,
                               const QStringList& buttons);
