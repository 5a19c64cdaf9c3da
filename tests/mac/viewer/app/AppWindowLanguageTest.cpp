// Every window the viewer loads, its toolbar, alerts and built-in panels in the user's language: each
// text whose key the table holds shows the row, every other text stays exactly as it was, and no text
// is cut off by its control once the window is laid out.
#include "AppTestSupport.h"
#include "CLocale.h"
#include "NSBundle.h"
#include "NSHelpManager.h"
#include "NSMacTestDriver.h"
#include "NSNib.h"
#include "NSSecondWindow.h"
#include "NSTableView.h"
#include "NSOutlineView.h"
#include "NSToolbar.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "TableHexValue.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QHeaderView>
#include <QRadioButton>
#include <QTextBrowser>
#include <memory>

using apptest::Shell;

namespace
{
struct Shown
{
    QString what; // the control and the property, for the failure message
    QString text;
    bool mnemonic; // a button's text keeps its '&'
};

// The texts a widget shows, in the order NSNib::localize visits them.
std::vector<Shown> TextsOf(QWidget* w)
{
    std::vector<Shown> out;
    const QString name = w->objectName() + QLatin1Char(' ');
    const auto add = [&](const char* what, const QString& text, bool mnemonic = false)
    {
        if (!text.isEmpty()) out.push_back({name + QLatin1String(what), text, mnemonic});
    };
    add("windowTitle", w->windowTitle());
    add("toolTip", w->toolTip());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add("text", button->text(), true);
    if (auto* label = qobject_cast<QLabel*>(w)) add("text", label->text());
    if (auto* box = qobject_cast<QGroupBox*>(w)) add("title", box->title());
    if (auto* line = qobject_cast<QLineEdit*>(w))
    {
        add("placeholder", line->placeholderText());
        if (line->isReadOnly()) add("text", line->text()); // an editable field's text is a value
    }
    if (auto* combo = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < combo->count(); ++i)
            add("item", combo->itemText(i));
    if (auto* table = dynamic_cast<NSTableView*>(w))
        for (int i = 0; i < int(table->numberOfColumns()); ++i)
            add("column", table->model()->headerData(i, Qt::Horizontal).toString());
    if (auto* outline = dynamic_cast<NSOutlineView*>(w))
        for (int i = 0; i < int(outline->numberOfColumns()); ++i)
            add("column", outline->model()->headerData(i, Qt::Horizontal).toString());
    return out;
}

std::vector<Shown> TreeTexts(QWidget* root)
{
    std::vector<Shown> out = TextsOf(root);
    for (QWidget* w : root->findChildren<QWidget*>())
    {
        auto texts = TextsOf(w);
        out.insert(out.end(), texts.begin(), texts.end());
    }
    return out;
}

// What a text with the key shows in the language: the lookup's row (without a mnemonic where the
// control takes none), or the key itself when there is none.
QString Expected(const QString& key, bool mnemonic)
{
    const QString row = LoadLocaleMenuText(key);
    if (row == key) return key;
    return mnemonic ? row : NSBundle::withoutMnemonic(row);
}

QStringList UiNames()
{
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/mac/ui")).entryList({QStringLiteral("*.ui")}))
        names << file.chopped(3);
    return names;
}

struct LocaleReset
{
    ~LocaleReset()
    {
        CLocale::SetMendrelLocale(CLocale::MendrelEnglish);
        NSBundle::setLocalizer({});
    }
};

struct Language
{
    const char* code; // the user's language as the defaults give it
    const char* name; // the test's name
};

// Lays a loaded window out as it opens: at least as large as its layout asks.
void LayOut(QWidget* window)
{
    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
    window->resize(window->size().expandedTo(window->minimumSizeHint()));
    if (QLayout* layout = window->layout()) layout->activate();
}

// The window of a .ui file, shown off screen and laid out as it opens; null when it does not load.
std::unique_ptr<QWidget> OpenedWindow(const QString& name)
{
    std::unique_ptr<QWidget> window(NSNib::instantiate(name));
    if (!window) return window;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    LayOut(window.get());
    return window;
}

// The width a control needs to show its whole one-line text; 0 where the control wraps or scrolls.
int WidthNeeded(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
    {
        if (label->wordWrap() || label->text().contains(QLatin1Char('\n')) || label->text().isEmpty() ||
            !label->pixmap().isNull())
            return 0;
        return label->minimumSizeHint().width();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().isEmpty() || !button->isVisibleTo(w->window())
                   ? 0
                   : button->minimumSizeHint().width();
    return 0;
}
} // namespace

class AppWindowLanguage : public ::testing::TestWithParam<Language>
{
};

// Each .ui window loaded in the language against the same window loaded in English: every text whose
// key has a row shows it, every other text (a value, a name, a key without a row) is left as it was.
TEST_P(AppWindowLanguage, EveryLoadedWindowShowsItsRowsAndKeepsTheRest)
{
    LocaleReset reset;
    Shell shell;
    shell.defaults().setObject_forKey(QJsonArray{QLatin1String(GetParam().code)},
                                      QStringLiteral("AppleLanguages"));
    shell.launch();
    const QStringList names = UiNames();
    ASSERT_GT(names.size(), 100); // every window of the viewer, the database and network pages
    int translated = 0;
    for (const QString& name : names)
    {
        NSBundle::setLocalizer({});
        std::unique_ptr<QWidget> english(NSNib::instantiate(name));
        NSBundle::setLocalizer(&LoadLocaleMenuText);
        std::unique_ptr<QWidget> shown(NSNib::instantiate(name));
        ASSERT_TRUE(english && shown) << name.toStdString();
        const std::vector<Shown> keys = TreeTexts(english.get());
        const std::vector<Shown> texts = TreeTexts(shown.get());
        ASSERT_EQ(keys.size(), texts.size()) << name.toStdString();
        for (size_t i = 0; i < keys.size(); ++i)
        {
            EXPECT_EQ(texts[i].text.toStdString(), Expected(keys[i].text, keys[i].mnemonic).toStdString())
                << name.toStdString() << " " << keys[i].what.toStdString() << ": "
                << keys[i].text.toStdString();
            if (texts[i].text != keys[i].text) ++translated;
        }
    }
    EXPECT_GT(translated, 0); // the tables hold rows the windows use
}

// Built in code: the toolbar's labels and tips, an alert's texts and buttons, and the kit's panels.
TEST_P(AppWindowLanguage, ToolbarAlertsAndPanelsShowTheirRows)
{
    LocaleReset reset;
    Shell shell;
    NSMacTestDriver& driver = shell.driver;
    shell.defaults().setObject_forKey(QJsonArray{QLatin1String(GetParam().code)},
                                      QStringLiteral("AppleLanguages"));
    shell.launch();
    NSToolbar* toolbar = NSToolbar::toolbarOfWindow(shell.delegate.getMainWindow());
    ASSERT_NE(toolbar, nullptr);
    for (NSToolbarItem* item : toolbar->items())
    {
        if (item->itemIdentifier() == QLatin1String("NSToolbarSeparatorItem")) continue;
        // The button shows the row; the item keeps its key for the code that validates it.
        EXPECT_EQ(item->qAction()->text().toStdString(), Expected(item->label(), true).toStdString());
    }
    // An alert: the message without a mnemonic, the button with it. "Delete" and "Close" are rows both
    // tables hold (menu items).
    const QString deleted = LoadLocaleMenuText(QStringLiteral("Delete"));
    const QString close = LoadLocaleMenuText(QStringLiteral("Close"));
    ASSERT_NE(deleted, QStringLiteral("Delete"));
    ASSERT_NE(close, QStringLiteral("Close"));
    NSAlert alert;
    alert.setMessageText(QStringLiteral("Delete"));
    alert.setInformativeText(QStringLiteral("No row holds this detail"));
    alert.addButtonWithTitle(QStringLiteral("Close"));
    alert.runModal();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Delete")); // what the program asked for
    const QStringList shown = driver.alerts[0].shownTexts;
    EXPECT_TRUE(shown.contains(NSBundle::withoutMnemonic(deleted))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("No row holds this detail")));
    EXPECT_TRUE(shown.contains(close)) << shown.join('|').toStdString();
    // A text built with a number is looked up by its format, then filled.
    EXPECT_EQ(LoadLocaleFormat("%s %d", "x", 3), QStringLiteral("x 3"));
}

// The texts the viewers showed in English although the windows speak German or Greek: choices of a
// matrix, column titles shown from their identifiers, the Help window's title, the Network tab's column
// widths, the thumbnail captions, the proposed copy name.
TEST_P(AppWindowLanguage, TextsFilledInOrShownFromIdentifiersSpeakTheLanguage)
{
    LocaleReset reset;
    Shell shell;
    shell.defaults().setObject_forKey(QJsonArray{QLatin1String(GetParam().code)},
                                      QStringLiteral("AppleLanguages"));
    shell.launch();
    const bool german = std::string(GetParam().name) == "de";
    {
        const auto window = OpenedWindow(QStringLiteral("NSNewDICOMDIR"));
        ASSERT_NE(window, nullptr);
        int cells = 0;
        for (QRadioButton* cell : window->findChildren<QRadioButton*>())
        {
            ++cells;
            EXPECT_FALSE(cell->text().contains(QStringLiteral("Write the DICOMDIR"))) << cell->text().toStdString();
        }
        EXPECT_EQ(cells, 2);
    }
    // Columns whose titles are their identifiers (texts spelt alike in German, "Tag", stay).
    for (const char* name : {"NSCompareFiles", "NSViewDBSeries", "NSDicomFileHEXViewer"})
    {
        const auto window = OpenedWindow(QString::fromLatin1(name));
        ASSERT_NE(window, nullptr) << name;
        for (NSTableView* table : window->findChildren<NSTableView*>())
            for (int i = 0; i < int(table->numberOfColumns()); ++i)
            {
                const QString title = table->model()->headerData(i, Qt::Horizontal).toString();
                for (const char* english : {"First Length", "Second Value", "Series Number", "Series Time", "Property"})
                    EXPECT_NE(title, QLatin1String(english)) << name;
            }
    }
    // The Help window: a title, so no mnemonic.
    NSHelpManager::setOpenHook({});
    NSHelpManager::sharedHelpManager().openHelpAnchor_inBook(QStringLiteral("index"), QStringLiteral("Help"));
    ASSERT_NE(NSHelpManager::helpBrowser(), nullptr);
    const QString title = NSHelpManager::helpBrowser()->window()->windowTitle();
    EXPECT_EQ(title, german ? QStringLiteral("Hilfe") : QStringLiteral("Βοήθεια"));
    NSHelpManager::helpBrowser()->window()->hide();
    // The Network tab's columns are as wide as their translated titles.
    NSSecondWindow* second = shell.delegate.getSecondWindowController();
    ASSERT_NE(second, nullptr);
    shell.delegate.onMenuWindowViewNetwork(nullptr);
    int columns = 0;
    for (NSTableView* table : second->networkView()->findChildren<NSTableView*>())
    {
        QHeaderView* header = table->horizontalHeader();
        for (int i = 0; i + 1 < int(table->numberOfColumns()); ++i, ++columns)
        {
            const QString text = table->model()->headerData(i, Qt::Horizontal).toString();
            EXPECT_LE(header->fontMetrics().horizontalAdvance(text), header->sectionSize(i)) << text.toStdString();
            EXPECT_NE(text, QStringLiteral("Files in series"));
            EXPECT_NE(text, QStringLiteral("Modalities"));
        }
    }
    EXPECT_GT(columns, 20);
    // Captions and names filled in after the lookup.
    EXPECT_EQ(LoadLocaleFormat("(%zu Frames)", size_t(12)), german ? QStringLiteral("(12 Bilder)") : QStringLiteral("(12 εικόνες)"));
    const QString copy = CopyOfName(QStringLiteral("IM000001"));
    EXPECT_EQ(copy, german ? QStringLiteral("Kopie von IM000001") : QStringLiteral("αντίγραφο του IM000001"));
    EXPECT_EQ(CopyOfName(copy), copy); // a second save keeps the name
    EXPECT_EQ(CopyOfName(QStringLiteral("copy of IM000001")), QStringLiteral("copy of IM000001"));
    // The File Hex Editor's value types are matrix cells named by its model.
    TableHexValue values;
    NSTableColumn type(QStringLiteral("Type"));
    EXPECT_EQ(values.tableView_objectValueForTableColumn_row(nullptr, &type, 2).toString(),
              german ? QStringLiteral("Byte mit Vorzeichen") : QStringLiteral("Byte με πρόσημο"));
    EXPECT_EQ(values.tableView_objectValueForTableColumn_row(nullptr, &type, 10).toString(),
              german ? QStringLiteral("Zeichenkette") : QStringLiteral("Συμβολοσειρά"));
    EXPECT_EQ(values.tableView_objectValueForTableColumn_row(nullptr, &type, 11).toString(), QString());
}

INSTANTIATE_TEST_SUITE_P(Tables, AppWindowLanguage,
                         ::testing::Values(Language{"de-DE", "de"}, Language{"el", "el"}),
                         [](const auto& info) { return std::string(info.param.name); });

// In English every window shows exactly what its .ui file holds: the lookup changes nothing.
TEST(AppWindowLanguageEnglish, WindowsKeepTheirTextsByteForByte)
{
    LocaleReset reset;
    Shell shell;
    shell.defaults().setObject_forKey(QJsonArray{QStringLiteral("en-GB")}, QStringLiteral("AppleLanguages"));
    shell.launch();
    for (const QString& name : UiNames())
    {
        NSBundle::setLocalizer({});
        std::unique_ptr<QWidget> plain(NSNib::instantiate(name));
        NSBundle::setLocalizer(&LoadLocaleMenuText);
        std::unique_ptr<QWidget> looked(NSNib::instantiate(name));
        const std::vector<Shown> a = TreeTexts(plain.get());
        const std::vector<Shown> b = TreeTexts(looked.get());
        ASSERT_EQ(a.size(), b.size()) << name.toStdString();
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i].text.toStdString(), b[i].text.toStdString())
                << name.toStdString() << " " << a[i].what.toStdString();
    }
}

// Every loaded window, laid out as it opens, in each language: no label or button text is cut off.
TEST(AppWindowLanguageFit, EveryLoadedWindowShowsItsWholeTexts)
{
    LocaleReset reset;
    for (const Language& language : {Language{"en-GB", "en"}, Language{"de-DE", "de"}, Language{"el", "el"}})
    {
        Shell shell;
        shell.defaults().setObject_forKey(QJsonArray{QLatin1String(language.code)},
                                          QStringLiteral("AppleLanguages"));
        shell.launch();
        for (const QString& name : UiNames())
        {
            std::unique_ptr<QWidget> window = OpenedWindow(name);
            ASSERT_TRUE(window) << name.toStdString();
            for (QWidget* w : window->findChildren<QWidget*>())
            {
                if (!w->isVisibleTo(window.get())) continue;
                EXPECT_LE(WidthNeeded(w), w->width())
                    << language.code << " " << name.toStdString() << " " << w->objectName().toStdString();
            }
            window->hide();
        }
    }
}

// Translations run longer than their keys (German and Greek texts by a third and more): with every text
// made half as long again, each loaded window still shows every label and button whole.
TEST(AppWindowLanguageFit, EveryLoadedWindowMakesRoomForLongerTexts)
{
    LocaleReset reset;
    apptest::LaunchedShell shell;
    NSBundle::setLocalizer([](const NSString& key) { return key + QString(key.size() / 2, QLatin1Char('m')); });
    QStringList clipped;
    int checked = 0;
    for (const QString& name : UiNames())
    {
        std::unique_ptr<QWidget> window = OpenedWindow(name);
        ASSERT_TRUE(window) << name.toStdString();
        for (QWidget* w : window->findChildren<QWidget*>())
        {
            if (!w->isVisibleTo(window.get()) || WidthNeeded(w) == 0) continue;
            ++checked;
            if (WidthNeeded(w) > w->width()) clipped << name + QLatin1Char(' ') + w->objectName();
        }
        window->hide();
    }
    EXPECT_GT(checked, 1000); // the labels and buttons of every window
    EXPECT_EQ(clipped.join(QLatin1Char('\n')).toStdString(), "");
}

