// What the PACS page and the database window share when they attach a PDF report to selected studies:
// their informational alerts, and the steps before any study is touched (the question for several
// studies, the file panel, reading the file).
#pragma once

#include "MacTypes.h"

#include <QStringList>
#include <cstdint>
#include <vector>

// An alert titled with the application's name, informational, with the buttons given.
NSModalResponse ShowAttachmentAlert(const NSString& message,
                                    const QStringList& buttons = {QStringLiteral("OK")},
                                    const NSString& informative = QString());

// Asks, when several studies are selected, whether to attach to all of them; runs the panel for one PDF
// file and reads it whole. False when the command should end: "NO", Cancel, or a file that cannot be
// used (told with its reason, e.g. "The file does not contain data").
bool ChooseAttachmentPDF(NSUInteger selectedStudies, std::vector<uint8_t>& pdf);
