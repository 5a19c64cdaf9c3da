#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

namespace
{
// Long enough for a busy running copy to read a line; a copy that does not answer in that time is
// treated as gone, so a hung one does not keep the user from starting the program.
constexpr int kAnswerMilliseconds = 5000;
const QByteArray kAnswer = "ok\n";
} // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketName(const QString& program, const QString& settingsPath)
{
    const QByteArray where = QCryptographicHash::hash(QFileInfo(settingsPath).absoluteFilePath().toUtf8(),
                                                      QCryptographicHash::Sha1)
                                 .toHex()
                                 .left(16);
    return QStringLiteral("%1-%2-%3")
        .arg(program.toLower())
        .arg(uint(::getuid()))
        .arg(QString::fromLatin1(where));
}

bool SingleInstance::handOver(const QString& name, const QStringList& paths)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kAnswerMilliseconds)) return false;
    // The running copy has another working folder: paths travel absolute.
    QJsonArray absolute;
    for (const QString& path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());
    socket.write(QJsonDocument(absolute).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(kAnswerMilliseconds)) return false;
    QByteArray answer;
    while (!answer.endsWith('\n') && socket.waitForReadyRead(kAnswerMilliseconds))
        answer += socket.readAll();
    return answer == kAnswer;
}

bool SingleInstance::listen(const QString& name, Handler handler)
{
    m_handler = std::move(handler);
    m_server = std::make_unique<QLocalServer>();
    // Only this user's processes may hand files over.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name))
    {
        // Nothing answered under the name (handOver failed before), so its socket file is a dead
        // copy's: take the name over.
        if (m_server->serverError() != QAbstractSocket::AddressInUseError) return false;
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this,
            [this]
            {
                while (QLocalSocket* socket = m_server->nextPendingConnection())
                {
                    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                    connect(socket, &QLocalSocket::readyRead, this,
                            [this, socket]
                            {
                                if (!socket->canReadLine()) return;
                                const QJsonArray list = QJsonDocument::fromJson(socket->readLine()).array();
                                QStringList paths;
                                for (const QJsonValue& value : list)
                                    if (value.isString()) paths << value.toString();
                                // Answered first: the second start ends while the files open here.
                                socket->write(kAnswer);
                                socket->flush();
                                socket->disconnectFromServer();
                                // Opened from the event loop, not inside this socket's signal: opening
                                // may run modal windows (a password) of its own.
                                QTimer::singleShot(0, this,
                                                   [this, paths]
                                                   {
                                                       if (m_handler) m_handler(paths);
                                                   });
                            });
                }
            });
    return true;
}
