/*
 * Fills the panel's texts when its window loads and ends the modal run when it closes. The OK
 * button and any other way of closing meet in windowWillClose, which passes on closeCode; that
 * stays 0 until OK sets it to 1.
 */
#include "NSAboutPanel.h"

#include "NSApplication.h"
#include "NSUserOptions.h"
#include "NSWorkspace.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

// The header declares these extern, which gives them external linkage; without that include a
// namespace-scope const would be local to this file and other users would not link.
const char* const kPellucorWebSite = "https://www.example.org/pellucor/";
const char* const kPellucorMail = "pellucor@example.org";
const char* const kPellucorSurvey = "https://www.example.org/pellucor/survey/";

NSString NSAboutPanel::creditsText()
{
    const QStringList lines{
        LoadLocaleText(QStringLiteral("Portions of this software are based on:")),
        QString(),
        QStringLiteral("The Independent JPEG Group's JPEG software"),
        QStringLiteral("This software is based in part on the work of the Independent JPEG Group."),
        QString(),
        QStringLiteral("CharLS, the JPEG-LS lossless codec"),
        QStringLiteral("Copyright (c) Team CharLS. Distributed under the BSD 3-clause licence."),
        QString(),
        QStringLiteral("OpenJpeg Library"),
        QStringLiteral(
            "Copyright (c) the OpenJPEG authors and contributors. Distributed under the BSD 2-clause "
            "licence."),
        QString(),
        LoadLocaleText(QStringLiteral(
            "Disclaimer. This program has no CE mark or FDA approval, and is not to be used for clinical "
            "purposes, or in any way to affect patient management.")),
        QString(),
        QString(),
        QString(),
        LoadLocaleText(QStringLiteral("Pellucor is made by the Pellucor developers.")),
        QString::fromLatin1(kPellucorWebSite),
    };
    // The break goes between entries only, so an empty entry becomes a blank line: three empty
    // ones in a row leave three blank lines before the maker's line.
    return lines.join(QStringLiteral("\r\n"));
}

void NSAboutPanel::windowDidLoad()
{
    if (auto* libraries = outlet<QPlainTextEdit>("textFieldLibraries")) libraries->setPlainText(creditsText());
    // The label's own text is the key for the translation, so rewording the label changes what is
    // looked up.
    if (auto* copyright = outlet<QLabel>("textFieldCopyright")) copyright->setText(LoadLocaleText(copyright->text()));
    if (auto* ok = outlet<QPushButton>("buttonOK")) QObject::connect(ok, &QPushButton::clicked, this, [this] { onButtonOK(); });
    if (auto* url = outlet<QPushButton>("buttonURL"))
        QObject::connect(url, &QPushButton::clicked, this, [this] { onButtonURL(); });
}

void NSAboutPanel::onButtonOK()
{
    // Set before close(), since windowWillClose reads it.
    closeCode = 1;
    close();
}

void NSAboutPanel::windowWillClose()
{
    NSApp->stopModalWithCode(closeCode);
}

void NSAboutPanel::onButtonURL()
{
    NSWorkspace::sharedWorkspace().openURL(QUrl(QString::fromLatin1(kPellucorWebSite)));
}
