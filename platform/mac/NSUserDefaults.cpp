/*
 * Reads a JSON object from disk into memory when a value is first asked for or changed, answers
 * lookups from that copy and writes the whole object back after a change. The typed getters go
 * through objectForKey and the typed setters through setObject_forKey, so loading, removal and
 * saving each follow a single path. The standard store is created on first use, at a path derived
 * from the environment and the application name.
 */
#include "NSUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdlib>
#include <memory>

namespace
{
// Null until the first standardUserDefaults call and again after a reset.
std::unique_ptr<NSUserDefaults> g_standard;

// URLs keep their kind in the file: a record with this one key.
const QString kUrlKey = QStringLiteral("$url");
} // namespace

NSString NSUserDefaults::standardPath()
{
    // An empty variable counts as unset. With MENDREL_HOME=/tmp/t and the application name Viewer
    // the result is /tmp/t/Viewer/Defaults.json.
    const QByteArray home = qgetenv("MENDREL_HOME");
    const QString base = home.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             : QString::fromLocal8Bit(home);
    QString app = QCoreApplication::applicationName();
    if (app.isEmpty()) app = QStringLiteral("Mendrel");
    return base + QLatin1Char('/') + app + QStringLiteral("/Defaults.json");
}

NSUserDefaults& NSUserDefaults::standardUserDefaults()
{
    // The path is fixed here, so the application name and environment must be set before the first
    // call; later changes take effect only after a reset.
    if (!g_standard) g_standard = std::make_unique<NSUserDefaults>(standardPath());
    return *g_standard;
}

void NSUserDefaults::resetStandardUserDefaults()
{
    // Destroys the store, so references obtained earlier from standardUserDefaults must not be
    // used afterwards.
    g_standard.reset();
}

NSUserDefaults::NSUserDefaults(NSString path) : m_path(std::move(path)) {}

void NSUserDefaults::Load() const
{
    if (m_loaded) return;
    // Set before the read, so a missing file is tried once and the store then starts empty.
    m_loaded = true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // A damaged file reads as an empty store; the next change writes a sound one.
    if (doc.isObject()) m_values = doc.object();
}

QJsonValue NSUserDefaults::objectForKey(const NSString& key) const
{
    Load();
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? QJsonValue(QJsonValue::Undefined) : it.value();
}

std::optional<QJsonArray> NSUserDefaults::arrayForKey(const NSString& key) const
{
    const QJsonValue v = objectForKey(key);
    if (!v.isArray()) return std::nullopt;
    return v.toArray();
}

NSString NSUserDefaults::stringForKey(const NSString& key) const
{
    const QJsonValue v = objectForKey(key);
    return v.isString() ? v.toString() : QString();
}

NSInteger NSUserDefaults::integerForKey(const NSString& key) const
{
    const QJsonValue v = objectForKey(key);
    if (v.isDouble())
    {
        const double d = v.toDouble();
        // Casting a double outside the integer's range is undefined, so values near the 64-bit
        // limit (about 9.22e18) read as 0. Within range the cast drops the fraction: 3.9 gives 3
        // and -3.9 gives -3.
        if (d >= 9.2e18 || d <= -9.2e18) return 0;
        return NSInteger(d);
    }
    if (v.isBool()) return v.toBool() ? 1 : 0;
    if (v.isString())
    {
        const QByteArray text = v.toString().trimmed().toLatin1();
        // Parsing stops at the first character that is no digit: "42abc" gives 42, "abc" gives 0.
        return std::strtol(text.constData(), nullptr, 10);
    }
    return 0;
}

QUrl NSUserDefaults::URLForKey(const NSString& key) const
{
    const QJsonValue v = objectForKey(key);
    if (!v.isObject()) return QUrl();
    const QJsonValue url = v.toObject().value(kUrlKey);
    return url.isString() ? QUrl(url.toString()) : QUrl();
}

void NSUserDefaults::setObject_forKey(const QJsonValue& value, const NSString& key)
{
    // Must come before the change: a later load would replace m_values and lose it.
    Load();
    if (value.isUndefined() || value.isNull())
        m_values.remove(key);
    else
        m_values.insert(key, value);
    synchronize();
}

void NSUserDefaults::setInteger_forKey(NSInteger value, const NSString& key)
{
    setObject_forKey(QJsonValue(qint64(value)), key);
}

void NSUserDefaults::setBool_forKey(bool value, const NSString& key)
{
    setObject_forKey(QJsonValue(value), key);
}

void NSUserDefaults::setURL_forKey(const QUrl& url, const NSString& key)
{
    setObject_forKey(QJsonObject{{kUrlKey, url.toString()}}, key);
}

void NSUserDefaults::removeObjectForKey(const NSString& key)
{
    setObject_forKey(QJsonValue(QJsonValue::Undefined), key);
}

bool NSUserDefaults::synchronize()
{
    Load();
    // QSaveFile does not create folders, and on the first save the application's folder may not
    // exist yet.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes a sibling temporary file and renames it, so a failed write keeps the old store.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    // Also returns false when the write before it failed, so that result needs no check of its
    // own.
    return file.commit();
}
