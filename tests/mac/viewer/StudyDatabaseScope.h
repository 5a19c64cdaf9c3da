// A fresh study database for a viewer test, installed as the network settings' database and image
// folder, and read back through the sqlite3 program.
#pragma once

#include "DatabaseSchema.h"
#include "DicomNetSettings.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class StudyDatabaseScope
{
  public:
    // The images go to a folder of that name beside the database, or beside it in its own folder when
    // the name is empty.
    explicit StudyDatabaseScope(const QString& imagesName = QStringLiteral("images")) : m_imagesName(imagesName)
    {
        QDir().mkpath(images());
        EXPECT_TRUE(DatabaseSchema::CreateMainDatabase(file().toUtf8().constData()));
        Point();
        DNL_SetCreateDICOMDIR(false);
    }
    // Makes the network settings name this database and its image folder again.
    void Point() const { DNL_InitDBase(file().toUtf8().constData(), images().toUtf8().constData()); }
    QString folder() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QStringLiteral("KelmoDBv3.db")); }
    QString images() const { return m_imagesName.isEmpty() ? folder() : m_dir.filePath(m_imagesName); }
    // sqlite3's rows of the statement, columns split by '|', trimmed.
    QString Query(const QString& sql) const
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("|"), file(), sql});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput().trimmed());
    }

  private:
    QTemporaryDir m_dir;
    QString m_imagesName;
};
