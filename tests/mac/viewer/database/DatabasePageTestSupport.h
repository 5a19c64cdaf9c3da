// The database page's tests' fixture: a study database in a folder (also the image folder) that the
// page finds through its user default, and the page made on a host widget with the test's delegate.
#pragma once

#include "DatabaseSchema.h"
#include "MacTestSupport.h"
#include "NSUserDefaults.h"
#include "NSViewDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

template <class Delegate> class DatabasePageTest : public ::testing::Test
{
  protected:
    void MakeDatabaseFolder()
    {
        folder = m_dir.filePath(QStringLiteral("db"));
        QDir().mkpath(folder);
        ASSERT_TRUE(DatabaseSchema::CreateMainDatabase(file().toUtf8().constData()));
        NSUserDefaults::standardUserDefaults().setURL_forKey(QUrl::fromLocalFile(folder),
                                                             QStringLiteral("Kelmo Database Folder"));
    }
    void MakePage()
    {
        host = std::make_unique<QWidget>();
        page = std::make_unique<NSViewDatabase>(host.get(), &delegate);
    }
    QString file() const { return folder + QStringLiteral("/KelmoDBv3.db"); }
    // The files below the folder, relative to it, sorted.
    QStringList FilesBelow(const QString& root)
    {
        QStringList names;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(root).relativeFilePath(it.next());
        names.sort();
        return names;
    }

    MacHomeScope home;
    QTemporaryDir m_dir;
    QString folder;
    Delegate delegate;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<NSViewDatabase> page;
};
