#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace
{
std::unique_ptr<QTranslator>& Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

QString QtTranslations::Folder()
{
    const QString moved = qEnvironmentVariable("QM_QT_TRANSLATIONS");
    return moved.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : moved;
}

bool QtTranslations::Use(const QString& language)
{
    std::unique_ptr<QTranslator>& installed = Installed();
    if (installed)
    {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (language.isEmpty() || language.startsWith(QLatin1String("en"))) return false;
    auto translator = std::make_unique<QTranslator>();
    // QLocale's forms of the name find "zh_CN" for "zh" and "pt_BR" for "pt".
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), Folder()) &&
        !translator->load(QStringLiteral("qtbase_") + language, Folder()))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}
