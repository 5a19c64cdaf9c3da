// Helpers of the disc viewer's tests: the shell started from a bundle that lies in a chosen folder.
#pragma once

#include "AppTestSupport.h"
#include "NSBundle.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace disctest
{
// The built bundle, seen at <folder>/Ostrane.app (a link) while the object lives: the folder is the
// one that holds the application.
class BundleIn
{
  public:
    explicit BundleIn(const QString& folder)
    {
        QDir().mkpath(folder);
        m_link = folder + QStringLiteral("/Ostrane.app");
        QFile::link(QStringLiteral(QM_OSTRANE_BUNDLE), m_link);
        NSBundle::setMainBundlePath(m_link);
    }
    ~BundleIn()
    {
        NSBundle::setMainBundlePath(QString());
        QFile::remove(m_link);
    }
    BundleIn(const BundleIn&) = delete;
    BundleIn& operator=(const BundleIn&) = delete;

  private:
    QString m_link;
};

// The disc viewer's shell with its bundle in the folder; launch() opens what lies beside it.
struct Shell
{
    explicit Shell(const QString& folder) : bundle(folder) {}
    BundleIn bundle;
    apptest::Shell shell;
};
} // namespace disctest
