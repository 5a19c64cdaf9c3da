/*
 * Finds the program's main bundle and answers for its resource paths, its information map and the
 * texts the program shows. The main bundle is built on the first mainBundle() call from the path
 * set by the program, else the environment variable, else the program's own location, and is then
 * kept. Texts take a separate way: they pass through one process-wide localizer, and labels then
 * lose their mnemonic marks.
 */
#include "NSBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <memory>

namespace
{
std::unique_ptr<NSBundle> g_main;
QString g_mainPath;

// A program in <name>.app/Contents/MacOS belongs to that bundle. An installed program (<prefix>/bin/<name>)
// finds its bundle's contents in <prefix>/share/quillmere/<name>. Any other's bundle is its own folder, as
// in the build tree.
QString ProgramBundlePath()
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString suffix = QStringLiteral("/Contents/MacOS");
    if (program.endsWith(suffix))
    {
        // Cutting the suffix off /Apps/Foo.app/Contents/MacOS leaves /Apps/Foo.app. The size test
        // below turns down a folder named just ".app", which is 4 characters long.
        const QString bundle = program.left(program.size() - suffix.size());
        if (bundle.endsWith(QStringLiteral(".app")) && QFileInfo(bundle).fileName().size() > 4) return bundle;
    }
    // A Contents folder beside the program wins over an installed one. From /usr/bin/foo the path
    // cleans to /usr/share/quillmere/foo, which counts only if it holds a Contents folder itself.
    if (!QFileInfo::exists(program + QStringLiteral("/Contents")))
    {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const QString installed = QDir::cleanPath(program + QStringLiteral("/../share/quillmere/") + name);
        if (!name.isEmpty() && QFileInfo(installed + QStringLiteral("/Contents")).isDir()) return installed;
    }
    return program;
}
} // namespace

NSBundle& NSBundle::mainBundle()
{
    if (!g_main)
    {
        QString path = g_mainPath;
        if (path.isEmpty()) path = QString::fromLocal8Bit(qgetenv("MENDREL_BUNDLE"));
        if (path.isEmpty()) path = ProgramBundlePath();
        g_main = std::make_unique<NSBundle>(path);
    }
    return *g_main;
}

void NSBundle::setMainBundlePath(const NSString& path)
{
    g_mainPath = path;
    // The next mainBundle() call builds a bundle from the new path. References handed out earlier
    // end here, so callers must ask again after a move.
    g_main.reset();
}

NSBundle::NSBundle(NSString path) : m_path(std::move(path))
{
    // "/a/b//" becomes "/a/b", while the size test keeps a lone "/" whole.
    while (m_path.size() > 1 && m_path.endsWith(QLatin1Char('/')))
        m_path.chop(1);
}

NSString NSBundle::pathForResource_ofType(const NSString& name, const NSString& type) const
{
    QString file = resourcePath() + QLatin1Char('/') + name;
    if (!type.isEmpty()) file += QLatin1Char('.') + type;
    return QFileInfo::exists(file) ? file : QString();
}

QJsonObject NSBundle::infoDictionary() const
{
    QFile file(m_path + QStringLiteral("/Contents/Info.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The file is read anew on each call; malformed JSON gives an empty object, just as a file
    // that cannot be opened does.
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonValue NSBundle::objectForInfoDictionaryKey(const NSString& key) const
{
    return infoDictionary().value(key);
}

namespace
{
NSBundle::Localizer& CurrentLocalizer()
{
    static NSBundle::Localizer localizer;
    return localizer;
}
} // namespace

void NSBundle::setLocalizer(Localizer localizer)
{
    CurrentLocalizer() = std::move(localizer);
}

NSString NSBundle::localizedStringForKey(const NSString& key)
{
    const Localizer& localizer = CurrentLocalizer();
    if (!localizer || key.isEmpty()) return key;
    return localizer(key);
}

NSString NSBundle::withoutMnemonic(const NSString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        if (text[i] != QLatin1Char('&'))
        {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
        {
            out += QLatin1Char('&');
            ++i;
            continue;
        }
        // "(&X)" as a whole goes, with the space before it.
        if (i > 0 && text[i - 1] == QLatin1Char('(') && i + 2 < text.size() &&
            text[i + 2] == QLatin1Char(')'))
        {
            // The "(" is already in the output, so it is taken back first. Skipping 2 here and 1
            // in the loop passes "&X)": "Open (&O)..." becomes "Open...".
            out.chop(1);
            if (out.endsWith(QLatin1Char(' '))) out.chop(1);
            i += 2;
        }
    }
    return out;
}

NSString NSBundle::localizedLabelForKey(const NSString& key)
{
    const NSString text = localizedStringForKey(key);
    // An untranslated key must keep its own '&', so "R&D" stays "R&D" instead of becoming "RD".
    return text == key ? key : withoutMnemonic(text);
}
