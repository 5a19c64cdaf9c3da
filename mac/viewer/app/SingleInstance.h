// Keeps each viewer to one running copy per user and settings folder: a second start hands its files to
// the running copy over a local socket and ends, as the desktop of the viewers' design runs them.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject
{
  public:
    // Called in the running copy with the absolute paths another start handed over (maybe none).
    using Handler = std::function<void(const QStringList& paths)>;

    // The socket's name for the program and the settings file it runs with: one user's copies of the
    // program with the same settings meet there, copies with settings moved elsewhere (tests) do not.
    static QString socketName(const QString& program, const QString& settingsPath);

    // True when a running copy took the paths (made absolute against the working folder); the caller
    // then ends with success. False when none runs (or it did not answer in time).
    static bool handOver(const QString& name, const QStringList& paths);

    // Listens under the name for later starts; a socket left behind by a copy that crashed is removed
    // first. False when the name cannot be taken.
    bool listen(const QString& name, Handler handler);

    SingleInstance();
    ~SingleInstance() override;

  private:
    std::unique_ptr<QLocalServer> m_server;
    Handler m_handler;
};
