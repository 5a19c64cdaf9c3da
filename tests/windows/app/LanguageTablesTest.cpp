// Each interface language the tables hold, chosen from the Language menu: the main menu and a dialog's
// caption show that table's rows, every menu level keeps distinct mnemonics, and English comes back.
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "CDialogBuilder.h"
#include "CFileDialog.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "CMenuMnemonics.h"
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
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <functional>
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
        {
            for (size_t i = 0; i < english.size(); ++i)
                EXPECT_EQ(Mnemonic(shown[i]), Mnemonic(english[i])) << language.code;
        }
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
                // The text's lines stand whole in its height too (CJK fonts draw taller lines), but for a
                // pixel of the descent, which the Latin texts' own design size leaves at the edge.
                if (CDialogBuilder::TextHeightNeeded(w) > 0)
                {
                    EXPECT_LE(QFontMetrics(w->font()).height(), w->height() + 1)
                        << language.code << " " << rc.id << ": " << text.toStdString();
                }
                EXPECT_LE(CDialogBuilder::TextHeightNeeded(w), w->height() + 1)
                    << language.code << " " << rc.id << ": " << text.toStdString();
                EXPECT_LE(w->geometry().right(), window->width()) << language.code << " " << rc.id;
                EXPECT_LE(w->geometry().bottom(), window->height()) << language.code << " " << rc.id;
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
    for (const char* cjk : {"zh", "ja", "ko"}) EXPECT_TRUE(grown.count(cjk)) << cjk;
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

// The Open dialog names its file types in every language: each filter the kit shows is the table's name
// for it (DICOMDIR, a file's own name, stays), with the patterns as they were.
TEST_F(LanguageTables, OpenDialogNamesItsFileTypesInEveryLanguage)
{
    CMainFrame& frame = *app.GetMainFrame();
    ASSERT_TRUE(frame.RunCommand(ID_FILE_OPEN));
    ASSERT_FALSE(driver.fileRequests.empty());
    const QStringList english = QtFileFilter(driver.fileRequests.back().filter).split(QStringLiteral(";;"));
    ASSERT_EQ(english.size(), 4);
    EXPECT_TRUE(english[0].startsWith(QStringLiteral("DICOM Files ("))) << english[0].toStdString();
    for (const Language& language : kLanguages)
    {
        ASSERT_TRUE(frame.RunCommand(ID_LANGUAGE_FIRST + language.locale));
        ASSERT_TRUE(frame.RunCommand(ID_FILE_OPEN));
        const QStringList shown = QtFileFilter(driver.fileRequests.back().filter).split(QStringLiteral(";;"));
        ASSERT_EQ(shown.size(), english.size()) << language.code;
        for (qsizetype i = 0; i < shown.size(); ++i)
        {
            const QString name = english[i].section(QStringLiteral(" ("), 0, 0);
            const QString patterns = english[i].mid(name.size());
            EXPECT_TRUE(shown[i].endsWith(patterns)) << language.code << ": " << shown[i].toStdString();
            if (name == QLatin1String("DICOMDIR")) continue;
            EXPECT_EQ(shown[i].chopped(patterns.size()),
                      QString::fromStdU16String(CLocale::FindText(language.locale, name.toStdU16String())))
                << language.code;
            EXPECT_NE(shown[i], english[i]) << language.code;
        }
    }
    ASSERT_TRUE(frame.RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
}

// Qt's own buttons in Arabic (message boxes, the file dialog): a mnemonic Qt's translation puts inside a
// word goes after the text as "(&X)", the rule of the program's own menus, so that no word is split, and
// each button shows its whole text.
TEST_F(LanguageTables, QtsOwnButtonsKeepArabicWordsWhole)
{
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::Arabic)));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No |
                           QMessageBox::Save | QMessageBox::Open);
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    QList<QAbstractButton*> buttons = box.findChildren<QAbstractButton*>();
    buttons << files.findChildren<QAbstractButton*>();
    box.show();
    files.show();
    int arabic = 0;
    for (QAbstractButton* button : buttons)
    {
        const std::u16string text = button->text().toStdU16String();
        if (text.empty()) continue;
        QString shown;
        int underlined = -1;
        const int mark = CMenuMnemonics::Find(text);
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == u'&' && i + 1 < text.size())
            {
                if (int(i) + 1 == mark) underlined = int(shown.size());
                ++i;
            }
            shown += QChar(text[i]);
        }
        if (!std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.unicode() >= 0x600 && c.unicode() < 0x700; }))
            continue;
        ++arabic;
        EXPECT_EQ(ShapedGlyphs(button->font(), shown, underlined), ShapedGlyphs(button->font(), shown, -1))
            << button->text().toStdString();
        if (mark >= 0)
        {
            EXPECT_TRUE(mark >= 2 && text[size_t(mark) - 2] == u'(' && text[size_t(mark)] < 0x80)
                << button->text().toStdString();
        }
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(shown), button->width()) << button->text().toStdString();
    }
    EXPECT_GE(arabic, 6);
    box.hide();
    files.hide();
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
}

// Hebrew and Arabic lay the windows out from the right and keep a menu text's "..." last in reading
// order; English puts the layout back.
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
        EXPECT_TRUE(folder.ends_with(u"...")) << locale;
    }
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
    EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight);
}

// A text drawn as a right-to-left window draws it: right-aligned in an image of the given width, in a
// paragraph read from the right.
QImage DrawnFromTheRight(const QFont& font, const QString& text, int width)
{
    QImage image(width, QFontMetrics(font).height() + 8, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.drawText(image.rect().adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, text);
    return image;
}

// Distance from the right edge of the first column, read from the right, where the two images differ
// (the image's width when they never do); the same for the first column holding ink of one image.
int FirstDifferenceFromTheRight(const QImage& a, const QImage& b)
{
    for (int x = a.width() - 1; x >= 0; --x)
        for (int y = 0; y < a.height(); ++y)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96) return a.width() - 1 - x;
    return a.width();
}

// Columns from the right edge to the leftmost ink.
int InkReach(const QImage& image)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 160) return image.width() - 1 - x;
    return 0;
}

// The closing mark of a text ("..." or ':', after any spaces) ends the reading: drawn from the right, the
// whole text and the text without its mark agree from where the reading starts (the right) over most of
// the text; they part only at its left end, where the mark stands. A mark drawn first would shift the
// whole text from its first letter on.
void ExpectMarkEndsTheReading(const QFont& font, QString text, const std::string& where)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i; // "&&" shows one
        shown += text[i];
    }
    shown = shown.trimmed();
    for (const QString& mark : {QStringLiteral("..."), QStringLiteral(":")})
    {
        if (!shown.startsWith(mark) && !shown.endsWith(mark)) continue;
        EXPECT_TRUE(shown.endsWith(mark)) << where << ": " << shown.toStdString();
        const QString bare = (shown.endsWith(mark) ? shown.chopped(mark.size()) : shown.mid(mark.size())).trimmed();
        if (bare.isEmpty()) return;
        const int width = QFontMetrics(font).horizontalAdvance(shown) + 40;
        const QImage whole = DrawnFromTheRight(font, shown, width);
        const QImage plain = DrawnFromTheRight(font, bare, width);
        const int reach = InkReach(plain) - 10;
        EXPECT_GT(FirstDifferenceFromTheRight(whole, plain), reach * 2 / 3) << where << ": " << shown.toStdString();
        EXPECT_GT(InkReach(whole), InkReach(plain) - 1) << where << ": " << shown.toStdString();
        return;
    }
}

// Hebrew and Arabic: each row whose English text closes with "..." or ':' closes with it in reading order,
// and on screen the mark stands at the left, where the reading ends: every row of the two tables, every
// item of the menus as the program sets them, every text of the template windows.
TEST_F(LanguageTables, RightToLeftPunctuationEndsTheReading)
{
    QMainWindow* window = app.GetMainFrame()->GetMainWindow();
    ASSERT_NE(window, nullptr);
    for (const int locale : {int(CLocale::Hebrew), int(CLocale::Arabic)})
    {
        const char* code = CLocale::LanguageCode(locale);
        ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + locale));
        const QFont font = window->font();
        int marked = 0;
        for (const auto& [key, text] : Rows(code))
        {
            const QString english = QString::fromStdU16String(key).section(QLatin1Char('\t'), 0, 0).trimmed();
            if (!english.endsWith(QLatin1String("...")) && !english.endsWith(QLatin1Char(':'))) continue;
            ++marked;
            ExpectMarkEndsTheReading(font, QString::fromStdU16String(text), std::string(code) + " row");
        }
        EXPECT_GT(marked, 500) << code;
        std::function<void(QMenu*)> walk = [&](QMenu* menu)
        {
            for (QAction* action : menu->actions())
            {
                if (action->isSeparator()) continue;
                ExpectMarkEndsTheReading(menu->font(), action->text(), std::string(code) + " menu");
                if (action->menu()) walk(action->menu());
            }
        };
        for (QAction* action : window->menuBar()->actions())
            if (action->menu()) walk(action->menu());
        for (const RcDialog& rc : AllDialogResources())
        {
            const auto dialog = TranslatedTemplate(rc, locale, Qt::RightToLeft);
            for (QWidget* w : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            {
                const std::string where = std::string(code) + " window " + std::to_string(rc.id);
                if (auto* label = qobject_cast<QLabel*>(w)) ExpectMarkEndsTheReading(label->font(), label->text(), where);
                if (auto* button = qobject_cast<QAbstractButton*>(w))
                    ExpectMarkEndsTheReading(button->font(), button->text(), where);
            }
        }
    }
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::English)));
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
                // "-500" reads with its sign first in every direction: drawn from the right, the minus still
                // stands at the left of the digits (a short bar of ink), not after them.
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    for (int column = 1; column < list->columnCount(); ++column)
                    {
                        if (!list->topLevelItem(row)->text(column).startsWith(QLatin1Char('-')) ||
                            list->topLevelItem(row)->isSelected())
                            continue;
                        const QImage cells = list->viewport()->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
                        const QImage cell = cells.copy(list->visualRect(list->model()->index(row, column)));
                        std::vector<int> inkPerColumn;
                        for (int x = 0; x < cell.width(); ++x)
                        {
                            int ink = 0;
                            for (int y = 0; y < cell.height(); ++y) ink += qGray(cell.pixel(x, y)) < 128;
                            if (ink) inkPerColumn.push_back(ink);
                        }
                        ASSERT_FALSE(inkPerColumn.empty()) << s.script;
                        EXPECT_LT(inkPerColumn.front(), inkPerColumn.back())
                            << s.script << ": " << list->topLevelItem(row)->text(column).toStdString();
                        // The program reads back the text it set, without marks.
                        EXPECT_FALSE(list->topLevelItem(row)->text(column).contains(QChar(0x200E)));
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
