// The menus in the user's language: the menu bar shows the three-language tables' translations with
// their mnemonics, while the items keep their English names for the code that looks them up.
#include "AppTestSupport.h"
#include "CLocale.h"
#include "GlyphCheck.h"
#include "NSMenu.h"
#include "NSTableView.h"
#include "NSViewDatabase.h"
#include "QtDialogLabels.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLayout>
#include <QMenuBar>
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

// The menu bar after a launch in the language: the first three titles are the table's rows, every menu
// level keeps distinct mnemonics, and code still finds the items by their English names.
void ExpectMenusOf(const QMap<QString, QString>& table)
{
    NSMenu* bar = NSApp->mainMenu();
    ASSERT_NE(bar, nullptr);
    for (NSInteger i = 0; i < 3; ++i)
    {
        NSMenuItem* item = bar->itemAtIndex(i);
        ASSERT_TRUE(table.contains(item->title())) << item->title().toStdString();
        EXPECT_EQ(item->qAction()->text(), table.value(item->title()));
    }
    EXPECT_NE(bar->itemWithTitle(QStringLiteral("File")), nullptr);
    std::function<void(NSMenu*)> check = [&](NSMenu* menu)
    {
        QSet<QChar> letters;
        for (NSMenuItem* item : menu->itemArray())
        {
            if (item->isSeparatorItem() || item->isHidden()) continue;
            const QChar letter = Mnemonic(item->qAction()->text());
            if (!letter.isNull())
            {
                EXPECT_FALSE(letters.contains(letter))
                    << menu->title().toStdString() << ": " << item->qAction()->text().toStdString();
            }
            letters.insert(letter);
            if (item->submenu()) check(item->submenu());
        }
    };
    check(bar);
}

struct Language
{
    const char* code;  // the user's language as the defaults give it
    const char* table; // Mendrel's table of it
};
} // namespace

class AppLanguage : public ::testing::TestWithParam<Language>
{
};

TEST_P(AppLanguage, MenusAndDatabaseColumnsShowTheTableRows)
{
    LocaleReset reset;
    const QMap<QString, QString> table =
        TableRows(QStringLiteral(QM_SOURCE_DIR "/resources/localisation/") + QLatin1String(GetParam().table));
    ASSERT_FALSE(table.isEmpty());
    Shell shell;
    shell.defaults().setObject_forKey(QJsonArray{QLatin1String(GetParam().code)},
                                      QStringLiteral("AppleLanguages"));
    shell.launch();
    ExpectMenusOf(table);
    // The menu bar as drawn: every title in glyphs of its script, none in a missing font's boxes.
    QWidget* window = shell.delegate.getMainWindow();
    ASSERT_TRUE(window && window->layout());
    auto* bar = qobject_cast<QMenuBar*>(window->layout()->menuBar());
    ASSERT_NE(bar, nullptr);
    for (QAction* action : bar->actions())
    {
        const QString text = action->text().remove(QLatin1Char('&'));
        EXPECT_EQ(glyphcheck::MissingGlyphs(bar->font(), text), QStringList()) << text.toStdString();
    }
    // The database window's column titles; its cells still find their columns by identifier.
    NSViewDatabase* page = shell.delegate.getDatabaseView();
    ASSERT_NE(page, nullptr);
    for (const char* id : {"Patient Name", "Study Date", "Referring Physician"})
    {
        NSTableColumn* column =
            page->tableDBStudy().getTableView()->tableColumnWithIdentifier(QLatin1String(id));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->title(), table.value(QLatin1String(id)));
        EXPECT_NE(column->title(), QLatin1String(id));
    }
    // Every column title stands whole in its header section.
    NSTableView* studies = page->tableDBStudy().getTableView();
    QHeaderView* header = studies->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (int i = 0; i < header->count(); ++i)
    {
        const QString title = studies->model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_LE(metrics.horizontalAdvance(title), header->sectionSize(i)) << title.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, AppLanguage,
                         ::testing::Values(Language{"de-DE", "mendrel-de.txt"},
                                           Language{"el", "mendrel-el.txt"}),
                         [](const auto& info) { return std::string(info.param.table).substr(8, 2); });

// Qt's own dialogs speak the interface language too, from the system's Qt translations.
TEST(AppLanguageGerman, QtsOwnFileDialogShowsGermanLabels)
{
    LocaleReset reset;
    {
        Shell shell;
        shell.defaults().setObject_forKey(QJsonArray{QStringLiteral("de-DE")}, QStringLiteral("AppleLanguages"));
        shell.launch();
        EXPECT_TRUE(qtdialogs::FileDialogLabels().contains(QStringLiteral("Suchen in:")));
    }
    Shell english;
    english.defaults().setObject_forKey(QJsonArray{QStringLiteral("en-GB")}, QStringLiteral("AppleLanguages"));
    english.launch();
    EXPECT_TRUE(qtdialogs::FileDialogLabels().contains(QStringLiteral("Look in:")));
}

TEST(AppLanguageEnglish, MenusShowTheirTitles)
{
    LocaleReset reset;
    Shell shell;
    shell.defaults().setObject_forKey(QJsonArray{QStringLiteral("en-GB"), QStringLiteral("de")},
                                      QStringLiteral("AppleLanguages"));
    shell.launch();
    NSMenuItem* file = NSApp->mainMenu()->itemAtIndex(0);
    EXPECT_EQ(file->qAction()->text(), file->title());
}
