/*
 * Keeps at most one Qt translator installed for the whole process, held by the static pointer in
 * Installed. Use takes the old one out, loads the new language from Folder and installs it; from
 * then on Qt's text lookups pass through AdjustingTranslator.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace
{
// Qt's translation with the program's own rules applied to each text it returns.
class AdjustingTranslator : public QTranslator
{
  public:
    explicit AdjustingTranslator(QtTranslations::Adjust adjust) : m_adjust(std::move(adjust)) {}

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        const QString text = QTranslator::translate(context, source, disambiguation, n);
        // An empty text means no translation was found and must stay empty, so that Qt goes on to
        // its other translators or the source text.
        return text.isEmpty() || !m_adjust || !source ? text : m_adjust(QString::fromUtf8(source), text);
    }

  private:
    QtTranslations::Adjust m_adjust;
};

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

bool QtTranslations::Use(const QString& language, Adjust adjust)
{
    std::unique_ptr<QTranslator>& installed = Installed();
    if (installed)
    {
        // Qt holds only a plain pointer to the translator, so it is removed before it is
        // destroyed.
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // English is the source language, so "en" and "en_GB" need only the removal above.
    if (language.isEmpty() || language.startsWith(QLatin1String("en"))) return false;
    std::unique_ptr<QTranslator> translator = std::make_unique<AdjustingTranslator>(std::move(adjust));
    // QLocale's forms of the name find "zh_CN" for "zh" and "pt_BR" for "pt".
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), Folder()) &&
        !translator->load(QStringLiteral("qtbase_") + language, Folder()))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}
