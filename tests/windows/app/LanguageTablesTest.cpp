// Each interface language the tables hold, chosen from the Language menu: the main menu and a dialog's
// caption show that table's rows, every menu level keeps distinct mnemonics, and English comes back.
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "CDialogBuilder.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GlyphCheck.h"
#include "GuiTestSupport.h"
#include "ShellTestSupport.h"
#include "MCDialogEx.h"
#include "QtDialogLabels.h"
#include "RcResource.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <iostream>
#include <memory>
#include <set>

namespace
{
struct Language
{
    const char* code;
    int locale;
    // The key's own mnemonic letter after the text, "(&F)", as programs in these languages show it: the
    // menus then have the English menus' letters.
    bool keyLetters = false;
};

// The languages whose tables are written; each is checked against its own file.
// clang-format off
const Language kLanguages[] = {
    {"de", CLocale::German},   {"it", CLocale::Italian},    {"es", CLocale::Spanish},
    {"pt", CLocale::Portuguese}, {"nl", CLocale::Dutch},    {"pl", CLocale::Polish},
    {"sv", CLocale::Swedish},  {"ro", CLocale::Romanian},   {"el", CLocale::Greek},
    {"ru", CLocale::Russian},  {"uk", CLocale::Ukrainian},  {"bg", CLocale::Bulgarian},
    {"sr", CLocale::Serbian},  {"tr", CLocale::Turkish},    {"sq", CLocale::Albanian},
    {"he", CLocale::Hebrew},   {"ar", CLocale::Arabic},     {"zh", CLocale::Chinese, true},
    {"ja", CLocale::Japanese, true}, {"ko", CLocale::Korean, true}, {"hi", CLocale::Hindi, true},
};
// clang-format on

std::u16string Unescape(const QString& quoted)
{
    std::u16string out;
    const QString body = quoted.mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i)
    {
        QChar c = body[i];
        if (c == QLatin1Char('\\') && i + 1 < body.size())
        {
            const QChar n = body[++i];
            c = n == QLatin1Char('n')   ? QChar(u'\n')
                : n == QLatin1Char('r') ? QChar(u'\r')
                : n == QLatin1Char('t') ? QChar(u'\t')
                                        : n;
        }
        out.push_back(c.unicode());
    }
    return out;
}

// The first row of every key of a table file, as the lookup keeps them.
std::map<std::u16string, std::u16string> Rows(const char* code)
{
    std::map<std::u16string, std::u16string> rows;
    QFile file(QStringLiteral(QM_SOURCE_DIR "/resources/localisation/%1.txt").arg(QLatin1String(code)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << code;
    for (const QByteArray& raw : file.readAll().split('\n'))
    {
        const QString line = QString::fromUtf8(raw);
        if (!line.startsWith(QLatin1Char('"'))) continue;
        const qsizetype tab = line.indexOf(QLatin1String("\"\t\""));
        if (tab < 0) continue;
        rows.emplace(Unescape(line.left(tab + 1)), Unescape(line.mid(tab + 2)));
    }
    return rows;
}

std::u16string WithoutMnemonic(std::u16string text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'&') text.erase(i, 1); // "&&" keeps one
    return text;
}

char16_t Mnemonic(const std::u16string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&')
        {
            ++i;
            continue;
        }
        return QChar(text[i + 1]).toLower().unicode();
    }
    return 0;
}

std::vector<std::u16string> TopLevel(CMenu* menu)
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i)
    {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        texts.push_back(text.str());
    }
    return texts;
}

void ExpectDistinctMnemonics(CMenu* menu, const std::string& where)
{
    std::set<char16_t> seen;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i)
    {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        if (const char16_t letter = Mnemonic(text.str()))
        {
            EXPECT_TRUE(seen.insert(letter).second) << where << ": " << text.ToUtf8();
        }
        if (CMenu* sub = menu->GetSubMenu(i)) ExpectDistinctMnemonics(sub, where + " > " + text.ToUtf8());
    }
}

std::u16string OptionsCaption(CKelmoDicomApp& app, CWinTestDriver& driver)
{
    std::u16string caption;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            CString band;
            if (auto* dialog = dynamic_cast<MCDialogEx*>(&d)) dialog->GetTitle(band);
            caption = band.str();
            d.SendMessage(WM_COMMAND, static_cast<WPARAM>(IDCANCEL));
        });
    app.GetMainFrame()->RunCommand(ID_OTHER_OPTIONS);
    return caption;
}
} // namespace

// Each test starts the shell with no file and ends it.
class LanguageTables : public StartedShell
{
};

TEST_F(LanguageTables, EachLanguageShowsItsRowsInTheMenusAndDialogsAndEnglishComesBack)
{
    // The language command builds the menu again: it is fetched anew after each choice.
    auto menu = [&] { return app.GetMainFrame()->GetMenu(); };
    const std::vector<std::u16string> english = TopLevel(menu());
    const std::u16string englishCaption = OptionsCaption(app, driver);
    ASSERT_EQ(englishCaption, u"Other Options");
    for (const Language& language : kLanguages)
    {
        SCOPED_TRACE(language.code);
        const auto rows = Rows(language.code);
        ASSERT_GT(rows.size(), 3000u);
        ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + language.locale));
        const std::vector<std::u16string> shown = TopLevel(menu());
        ASSERT_EQ(shown.size(), english.size());
        for (size_t i = 0; i < english.size(); ++i)
        {
            const auto row = rows.find(english[i]);
            ASSERT_NE(row, rows.end()) << QString::fromStdU16String(english[i]).toStdString();
            // The row's text, with the mnemonic it carries or one the menu gave it.
            EXPECT_EQ(WithoutMnemonic(shown[i]), WithoutMnemonic(row->second));
            if (Mnemonic(row->second))
            {
                EXPECT_EQ(shown[i], row->second);
            }
        }
        if (language.keyLetters)
            for (size_t i = 0; i < english.size(); ++i)
                EXPECT_EQ(Mnemonic(shown[i]), Mnemonic(english[i])) << language.code;
        ExpectDistinctMnemonics(menu(), language.code);
        // The caption goes through the lookup, which may take it from an earlier row's plain variant.
        const std::u16string caption = OptionsCaption(app, driver);
        EXPECT_EQ(caption, CLocale::FindText(language.locale, u"Other Options"));
        EXPECT_NE(caption, englishCaption);
    }
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
    EXPECT_EQ(TopLevel(menu()), english);
    EXPECT_EQ(OptionsCaption(app, driver), englishCaption);
    Exit();
    EXPECT_EQ(driver.unansweredModals, 0);
}

// The glyphs a text is shaped into, in their order on the line, with the character at underlined drawn
// as a menu draws its mnemonic (-1: no underline). Runs come font by font, so the glyphs are put in the
// order of their places; the places themselves may differ by the kerning an underline interrupts.
std::vector<quint32> ShapedGlyphs(const QFont& font, const QString& text, int underlined)
{
    QTextLayout layout(text, font);
    if (underlined >= 0)
    {
        QTextLayout::FormatRange range;
        range.start = underlined;
        range.length = 1;
        range.format.setFontUnderline(true);
        layout.setFormats({range});
    }
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    std::vector<std::pair<int, quint32>> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
            glyphs.emplace_back(qRound(run.positions()[i].x() * 4), run.glyphIndexes()[i]);
    std::sort(glyphs.begin(), glyphs.end());
    std::vector<quint32> order;
    for (const auto& glyph : glyphs) order.push_back(glyph.second);
    return order;
}

// Whether the text shapes a mark without its base (the dotted circle a shaper puts in its place).
bool ShowsDottedCircle(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine().setLineWidth(100000);
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
    {
        const QList<quint32> circle = run.rawFont().glyphIndexesForString(QStringLiteral(u"\u25CC"));
        if (!circle.isEmpty() && circle[0] != 0 && run.glyphIndexes().contains(circle[0])) return true;
    }
    return false;
}

// Every item of the menu tree as a menu draws it: the underlined mnemonic neither splits a word into
// separately shaped pieces nor leaves a mark without its base, and no "(X)" is left without its '&'.
void ExpectWholeWords(QMenu* menu, const QString& where)
{
    static const QRegularExpression bare(QStringLiteral("\\([A-Z0-9]\\)"));
    for (QAction* action : menu->actions())
    {
        if (action->isSeparator()) continue;
        const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
        QString shown;
        int underlined = -1;
        for (qsizetype i = 0; i < text.size(); ++i)
        {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            {
                if (text[i + 1] != QLatin1Char('&') && underlined < 0) underlined = int(shown.size());
                ++i;
            }
            shown += text[i];
        }
        const std::string label = (where + QStringLiteral(" > ") + text).toStdString();
        EXPECT_FALSE(bare.match(text).hasMatch()) << label;
        // Latin ligatures such as "fi" may part at an underline, as in any program; words of the scripts
        // after Cyrillic (Hebrew on), whose letters may join or stack, must not.
        if (std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.unicode() >= 0x590; }))
        {
            EXPECT_EQ(ShapedGlyphs(menu->font(), shown, underlined), ShapedGlyphs(menu->font(), shown, -1)) << label;
        }
        EXPECT_FALSE(ShowsDottedCircle(menu->font(), shown)) << label;
        if (action->menu()) ExpectWholeWords(action->menu(), where + QStringLiteral(" > ") + shown);
    }
}

// Every menu of every language: mnemonics keep the words of joining and complex scripts whole.
TEST_F(LanguageTables, MnemonicsKeepWordsWholeInEveryMenu)
{
    QMainWindow* window = app.GetMainFrame()->GetMainWindow();
    ASSERT_NE(window, nullptr);
    for (const Language& language : kLanguages)
    {
        ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + language.locale));
        for (QAction* action : window->menuBar()->actions())
            if (action->menu()) ExpectWholeWords(action->menu(), QLatin1String(language.code));
    }
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
}

// Every language's menu bar drawn by the real platform: each title shows in glyphs of its script, never
// in the boxes of a missing font.
TEST_F(LanguageTables, MenuBarsDrawRealGlyphs)
{
    QMainWindow* window = app.GetMainFrame()->GetMainWindow();
    ASSERT_NE(window, nullptr);
    // The check sees a character no installed font holds (one of the last private-use plane).
    const char32_t unheld = 0x10FFF0;
    EXPECT_EQ(glyphcheck::MissingGlyphs(window->font(), QString::fromUcs4(&unheld, 1)).size(), 1);
    for (const Language& language : kLanguages)
    {
        ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + language.locale));
        QMenuBar* bar = window->menuBar();
        ASSERT_NE(bar, nullptr);
        // As wide as a desktop's window: the bar's own hint may be that of the last language's titles.
        bar->resize(std::max(bar->sizeHint().width(), 1600), bar->sizeHint().height());
        const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
        for (QAction* action : bar->actions())
        {
            const QString text = action->text().remove(QLatin1Char('&'));
            EXPECT_EQ(glyphcheck::MissingGlyphs(bar->font(), text), QStringList())
                << language.code << ": " << text.toStdString();
            // The title's own area of the shot holds drawn text, not one flat colour.
            const QImage area = shot.copy(bar->actionGeometry(action));
            bool drawn = false;
            for (int y = 0; y < area.height() && !drawn; ++y)
                for (int x = 0; x < area.width() && !drawn; ++x)
                    drawn = area.pixel(x, y) != area.pixel(0, 0);
            EXPECT_TRUE(drawn) << language.code << ": " << text.toStdString();
        }
    }
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
}

// A template window with its texts in the language, as the dialogs translate them when they open.
std::unique_ptr<QWidget> TranslatedTemplate(const RcDialog& rc, int locale, Qt::LayoutDirection direction)
{
    std::unique_ptr<QWidget> window(CDialogBuilder::Build(rc, nullptr));
    window->setLayoutDirection(direction);
    auto tr = [&](const QString& text)
    { return QString::fromStdU16String(CLocale::FindText(locale, text.toStdU16String())); };
    for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    {
        if (auto* label = qobject_cast<QLabel*>(w)) label->setText(tr(label->text()));
        if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(tr(button->text()));
        if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(tr(box->title()));
    }
    return window;
}

// Every template window in every language shows each control's whole text: a text that does not fit
// widens its control (and the window) or wraps where the control may; right-to-left languages get the
// template mirrored.
TEST_F(LanguageTables, EveryTemplateWindowFitsItsTextsAndMirrorsFromTheRight)
{
    std::vector<Language> languages(std::begin(kLanguages), std::end(kLanguages));
    languages.push_back({"en", CLocale::English});
    std::map<std::string, std::set<int>> grown;
    for (const Language& language : languages)
        for (const RcDialog& rc : AllDialogResources())
        {
            const auto window = TranslatedTemplate(rc, language.locale, Qt::LeftToRight);
            if (CDialogBuilder::FitTexts(window.get())) grown[language.code].insert(rc.id);
            for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            {
                const QString text = qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                     : qobject_cast<QLabel*>(w)        ? qobject_cast<QLabel*>(w)->text()
                                                                       : QString();
                // The text's own advance stands inside the control, whatever decoration it adds.
                if (!text.isEmpty() && !text.contains(QLatin1Char('\n')) && !qobject_cast<QLabel*>(w))
                {
                    EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(QString(text).remove(QLatin1Char('&'))),
                              w->width())
                        << language.code << " " << rc.id << ": " << text.toStdString();
                }
                EXPECT_LE(CDialogBuilder::TextWidthNeeded(w), w->width())
                    << language.code << " " << rc.id << ": " << text.toStdString();
                EXPECT_LE(w->geometry().right(), window->width()) << language.code << " " << rc.id;
            }
        }
    // The windows that had to grow, for the reader of the log.
    for (const auto& [code, ids] : grown)
    {
        std::string list;
        for (int id : ids) list += " " + std::to_string(id);
        std::cout << "grown in " << code << ":" << list << "\n";
    }
    EXPECT_TRUE(grown.count("de")); // German's longer words did need room somewhere
    // Right to left: each control stands where the left-to-right layout puts it, seen in a mirror.
    for (const int locale : {int(CLocale::Hebrew), int(CLocale::Arabic)})
        for (const RcDialog& rc : AllDialogResources())
        {
            const auto ltr = TranslatedTemplate(rc, locale, Qt::LeftToRight);
            const auto rtl = TranslatedTemplate(rc, locale, Qt::RightToLeft);
            CDialogBuilder::FinishLayout(ltr.get());
            CDialogBuilder::FinishLayout(rtl.get());
            ASSERT_EQ(ltr->width(), rtl->width());
            const auto left = ltr->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            const auto right = rtl->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_EQ(left.size(), right.size());
            for (qsizetype i = 0; i < left.size(); ++i)
                if (left[i]->property("qm_id").isValid())
                {
                    EXPECT_EQ(right[i]->x(), ltr->width() - left[i]->x() - left[i]->width()) << rc.id;
                }
        }
}

// Qt's own dialogs (files, printing, message box buttons) follow the language chosen in the menu.
TEST_F(LanguageTables, QtsOwnFileDialogFollowsTheLanguage)
{
    EXPECT_TRUE(qtdialogs::FileDialogLabels().contains(QStringLiteral("Look in:")));
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::German)));
    EXPECT_TRUE(qtdialogs::FileDialogLabels().contains(QStringLiteral("Suchen in:")));
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
    EXPECT_TRUE(qtdialogs::FileDialogLabels().contains(QStringLiteral("Look in:")));
}

// Hebrew and Arabic lay the windows out from the right and show a menu text's "..." first; English
// puts both back.
TEST_F(LanguageTables, RightToLeftLanguagesLayWindowsOutFromTheRight)
{
    QMainWindow* window = app.GetMainFrame()->GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight);
    for (const int locale : {int(CLocale::Hebrew), int(CLocale::Arabic)})
    {
        ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + locale));
        EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft) << locale;
        const std::u16string folder = CLocale::LoadText(u"Open &Folder...");
        // The table's own text (Hebrew or Arabic letters), not the key with its dots moved.
        EXPECT_TRUE(std::any_of(folder.begin(), folder.end(), [](char16_t c) { return c >= 0x0590 && c < 0x0700; }))
            << locale;
        EXPECT_EQ(folder.substr(0, 3), u"...") << locale;
    }
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
    EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight);
}

// The preset editor as the program opens it, once per script: every text is drawn in real glyphs and
// stands whole inside its control (the buttons, the caption, the list's column titles), and in the
// right-to-left languages the list stands right of its buttons and OK right of Cancel.
TEST_F(LanguageTables, PresetEditorShowsWholeTextsInEveryScript)
{
    CMainFrame& frame = *app.GetMainFrame();
    const struct
    {
        const char* script;
        int locale;
    } scripts[] = {{"Latin", CLocale::German},   {"Cyrillic", CLocale::Russian}, {"Greek", CLocale::Greek},
                   {"Hebrew", CLocale::Hebrew},  {"Arabic", CLocale::Arabic},    {"CJK", CLocale::Japanese},
                   {"Devanagari", CLocale::Hindi}};
    for (const auto& s : scripts)
    {
        ASSERT_TRUE(frame.RunCommand(ID_LANGUAGE_FIRST + s.locale));
        const bool rtl = s.locale == CLocale::Hebrew || s.locale == CLocale::Arabic;
        bool shown = false;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                shown = true;
                QWidget* window = d.GetWidget();
                ASSERT_NE(window, nullptr);
                const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
                EXPECT_NE(window->windowTitle(), QStringLiteral("Window Presets")) << s.script;
                EXPECT_EQ(glyphcheck::MissingGlyphs(window->font(), window->windowTitle()), QStringList()) << s.script;
                for (auto* button : window->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
                {
                    const QString text = QString(button->text()).remove(QLatin1Char('&'));
                    if (text.isEmpty() || !button->icon().isNull()) continue;
                    EXPECT_EQ(glyphcheck::MissingGlyphs(button->font(), text), QStringList()) << s.script;
                    EXPECT_LE(CDialogBuilder::TextWidthNeeded(button), button->width())
                        << s.script << ": " << text.toStdString();
                    // The button's face, inside its frame, holds drawn text (greyed when disabled): pixels
                    // that stand apart from the face's own colour.
                    const QImage face = shot.copy(button->geometry().adjusted(4, 4, -4, -4));
                    const int plain = qGray(face.pixel(1, 1));
                    int ink = 0;
                    for (int y = 0; y < face.height(); ++y)
                        for (int x = 0; x < face.width(); ++x)
                            ink += std::abs(qGray(face.pixel(x, y)) - plain) > 24;
                    EXPECT_GT(ink, 12) << s.script << ": " << text.toStdString();
                }
                auto* list = window->findChild<QTreeWidget*>(QStringLiteral("4003"));
                ASSERT_NE(list, nullptr);
                const QFontMetrics fm(list->header()->font());
                for (int c = 0; c < list->columnCount(); ++c)
                {
                    const QString title = list->headerItem()->text(c);
                    EXPECT_EQ(glyphcheck::MissingGlyphs(list->header()->font(), title), QStringList()) << s.script;
                    EXPECT_LE(fm.horizontalAdvance(title), list->header()->sectionSize(c))
                        << s.script << ": " << title.toStdString();
                }
                auto* insert = window->findChild<QWidget*>(QStringLiteral("8024"));
                auto* ok = window->findChild<QWidget*>(QStringLiteral("1"));
                auto* cancel = window->findChild<QWidget*>(QStringLiteral("2"));
                ASSERT_TRUE(insert && ok && cancel);
                EXPECT_EQ(list->x() > insert->x(), rtl) << s.script;
                EXPECT_EQ(ok->x() > cancel->x(), rtl) << s.script;
                for (QWidget* w : std::initializer_list<QWidget*>{list, insert, ok, cancel})
                {
                    EXPECT_GE(w->x(), 0) << s.script;
                    EXPECT_LE(w->geometry().right(), window->width()) << s.script;
                }
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
        EXPECT_TRUE(frame.RunCommand(ID_LEVEL_WINDOW_PRESETS));
        EXPECT_TRUE(shown) << s.script;
    }
    ASSERT_TRUE(frame.RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
}
