// The menus in the user's language: the menu bar shows the three-language tables' translations with
// their mnemonics, while the items keep their English names for the code that looks them up.
#include "AppTestSupport.h"
#include "CLocale.h"
#include "NSMenu.h"
#include "NSTableView.h"
#include "NSViewDatabase.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QSet>

using apptest::Shell;

namespace
{
// The rows of a table file whose key and translation hold no escapes (menu titles hold none).
QMap<QString, QString> TableRows(const QString& path)
{
    QMap<QString, QString> rows;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    for (const QByteArray& raw : file.readAll().split('\n'))
    {
        const QString line = QString::fromUtf8(raw);
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 2 || !parts[0].startsWith(QLatin1Char('"')) ||
            parts[0].contains(QLatin1Char('\\')))
            continue;
        const QString key = parts[0].mid(1, parts[0].size() - 2);
        if (!rows.contains(key)) rows.insert(key, parts[1].mid(1, parts[1].size() - 2));
    }
    return rows;
}

// The letter after the single '&' of a text (not "&&"); a null character when there is none.
QChar Mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&'))
        {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

struct LocaleReset
{
    ~LocaleReset() { CLocale::SetMendrelLocale(CLocale::MendrelEnglish); }
};
} // namespace

TEST(AppLanguage, GermanMenusShowTheTableRowsWithDistinctMnemonics)
{
    LocaleReset reset;
    const QMap<QString, QString> german =
        TableRows(QStringLiteral(QM_SOURCE_DIR "/resources/localisation/mendrel-de.txt"));
    ASSERT_FALSE(german.isEmpty());
    Shell shell;
    shell.defaults().setObject_forKey(QJsonArray{QStringLiteral("de-DE")}, QStringLiteral("AppleLanguages"));
    shell.launch();
    NSMenu* bar = NSApp->mainMenu();
    ASSERT_NE(bar, nullptr);
    for (NSInteger i = 0; i < 3; ++i)
    {
        NSMenuItem* item = bar->itemAtIndex(i);
        ASSERT_TRUE(german.contains(item->title())) << item->title().toStdString();
        EXPECT_EQ(item->qAction()->text(), german.value(item->title()));
    }
    // The database window's column titles too; its cells still find their columns by identifier.
    NSViewDatabase* page = shell.delegate.getDatabaseView();
    ASSERT_NE(page, nullptr);
    NSTableColumn* name = page->tableDBStudy().getTableView()->tableColumnWithIdentifier(QStringLiteral("Patient Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->title(), german.value(QStringLiteral("Patient Name")));
    EXPECT_NE(name->title(), QStringLiteral("Patient Name"));
    // Code still finds the items by their English names.
    EXPECT_NE(bar->itemWithTitle(QStringLiteral("File")), nullptr);
    // Every menu's items carry a mnemonic of their own.
    std::function<void(NSMenu*)> check = [&](NSMenu* menu)
    {
        QSet<QChar> letters;
        for (NSMenuItem* item : menu->itemArray())
        {
            if (item->isSeparatorItem() || item->isHidden()) continue;
            const QChar letter = Mnemonic(item->qAction()->text());
            if (!letter.isNull())
                EXPECT_FALSE(letters.contains(letter))
                    << menu->title().toStdString() << ": " << item->qAction()->text().toStdString();
            letters.insert(letter);
            if (item->submenu()) check(item->submenu());
        }
    };
    check(bar);
}

TEST(AppLanguage, EnglishMenusShowTheirTitles)
{
    LocaleReset reset;
    Shell shell;
    shell.defaults().setObject_forKey(QJsonArray{QStringLiteral("en-GB"), QStringLiteral("de")},
                                      QStringLiteral("AppleLanguages"));
    shell.launch();
    NSMenuItem* file = NSApp->mainMenu()->itemAtIndex(0);
    EXPECT_EQ(file->qAction()->text(), file->title());
}
