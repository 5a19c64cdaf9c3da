// Checks of a built bundle's help book against the help anchors the viewers' sources open.
#pragma once

#include "MacTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

// The anchors of every Help button, as tools/list_help_anchors.py finds them in the sources.
inline QStringList SourceHelpAnchors()
{
    const ProcessResult r =
        RunPython3({QStringLiteral(QM_SOURCE_DIR "/tools/list_help_anchors.py"),
                    QStringLiteral(QM_SOURCE_DIR "/mac"), QStringLiteral(QM_SOURCE_DIR "/platform")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The folder of the book that the bundle's information file names; empty when it names none.
inline QString HelpBookFolder(const QString& bundle)
{
    QFile info(bundle + QStringLiteral("/Contents/Info.json"));
    if (!info.open(QIODevice::ReadOnly)) return QString();
    const QString book = QJsonDocument::fromJson(info.readAll())
                             .object()
                             .value(QStringLiteral("CFBundleHelpBookName"))
                             .toString();
    return book.isEmpty() ? QString() : bundle + QStringLiteral("/Contents/Resources/") + book;
}

// Every anchor has its page in the bundle's book, and the page carries the anchor as a target.
inline void ExpectEveryAnchorHasItsPage(const QString& bundle)
{
    const QString book = HelpBookFolder(bundle);
    ASSERT_FALSE(book.isEmpty()) << "no CFBundleHelpBookName in " << bundle.toStdString();
    EXPECT_TRUE(QFile::exists(book + QStringLiteral("/index.html")));
    const QStringList anchors = SourceHelpAnchors();
    // The viewers' windows have some seventy Help buttons; far fewer means the scan lost its way.
    EXPECT_GE(anchors.size(), 60);
    for (const QString& anchor : anchors)
    {
        QFile page(book + QLatin1Char('/') + anchor + QStringLiteral(".html"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << "no page for " << anchor.toStdString();
        const QString html = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("name=\"%1\"").arg(anchor))) << anchor.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<h1>"))) << anchor.toStdString();
    }
}
