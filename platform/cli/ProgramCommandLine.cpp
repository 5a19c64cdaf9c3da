/*
 * Collects a program's options and positional arguments, then builds Qt parsers from them on
 * demand. parse() makes the parser that isSet(), values() and positionalArguments() read
 * afterwards, while helpText() makes a short-lived one of its own. Both are filled by describe(),
 * so the help and the parsing work from the same definitions. Options, positional arguments and
 * the rewrite must be set before parse(), since later additions do not reach a parser already
 * built.
 */
#include "ProgramCommandLine.h"

#include <cstdio>
#include <utility>

namespace
{
// The options the application object takes out of the arguments itself (its own, its platform's and the
// X11 platform's). The parser has to know them: "-platform offscreen" is one option, not a path.
struct QtOption
{
    // Written without dashes, as QCommandLineOption expects it.
    const char* name;
    const char* value; // null for a switch
    const char* description;
};
constexpr QtOption kQtOptions[] = {
    {"platform", "name[:options]", "The window system plugin to use (xcb, wayland, offscreen ...)."},
    {"platformpluginpath", "path", "A folder to look for window system plugins in."},
    {"platformtheme", "name", "The platform theme to use."},
    {"plugin", "name", "An extra plugin to load (input devices)."},
    {"qwindowgeometry", "geometry", "The main window's size and position (WIDTHxHEIGHT+X+Y)."},
    {"geometry", "geometry", "The same as -qwindowgeometry (X11)."},
    {"qwindowicon", "icon", "The icon of the windows."},
    {"icon", "icon", "The same as -qwindowicon."},
    {"qwindowtitle", "title", "The title of the first window."},
    {"title", "title", "The same as -qwindowtitle."},
    {"display", "hostname:screen", "The X11 display to use, in place of $DISPLAY."},
    {"name", "name", "The application's name in the window system (X11)."},
    {"visual", "id", "The X11 visual to use."},
    {"session", "session", "The session to restore."},
    {"style", "style", "The widget style (Fusion, Windows ...)."},
    {"stylesheet", "file", "A style sheet for the widgets."},
    {"qmljsdebugger", "port", "Where the script debugger listens."},
    {"reverse", nullptr, "Lays the windows out from right to left."},
    {"widgetcount", nullptr, "Prints the number of widgets left at the end."},
    {"testability", nullptr, "Loads the testability driver."},
    {"nograb", nullptr, "Never grabs the mouse or the keyboard (X11)."},
    {"dograb", nullptr, "Grabs the mouse and the keyboard even under a debugger (X11)."},
};
} // namespace

ProgramCommandLine::ProgramCommandLine(QString program, QString version, QString description)
    : m_program(std::move(program)), m_version(std::move(version)), m_description(std::move(description))
{
}

void ProgramCommandLine::addOption(const QCommandLineOption& option)
{
    m_options << option;
}

void ProgramCommandLine::addPositionalArgument(const QString& name, const QString& description,
                                               const QString& syntax)
{
    m_positional << Positional{name, description, syntax};
}

void ProgramCommandLine::setArgumentRewrite(std::function<QStringList(const QStringList&)> rewrite)
{
    m_rewrite = std::move(rewrite);
}

// Fills an empty parser. The order matters, because Qt refuses an option when one of its names is
// already taken: help and version come first, then the program's options, then Qt's.
void ProgramCommandLine::describe(QCommandLineParser& parser, bool withQtOptions) const
{
    parser.setApplicationDescription(m_description);
    // "-platform" is one word, as the application object reads it, never the switches p, l, a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are plain options here: the parser merely records them, and parse() below
    // prints the answers and chooses the exit code.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options.")));
    parser.addOption(QCommandLineOption(QStringLiteral("help-all"),
                                        QStringLiteral("Displays help, including Qt's own options.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Displays version information.")));
    // Coming before Qt's own, a program's option named "style", for instance, keeps that name and
    // the entry from the table is dropped.
    for (const QCommandLineOption& option : m_options)
        parser.addOption(option);
    for (const QtOption& qt : kQtOptions)
    {
        QCommandLineOption option(QString::fromLatin1(qt.name), QString::fromLatin1(qt.description));
        // A value name is what makes the option take a value: in "-platform offscreen" the second
        // word belongs to the option, while a word after "-reverse" stays a positional argument.
        if (qt.value) option.setValueName(QString::fromLatin1(qt.value));
        // Hidden options are still parsed; they are only left out of the help.
        if (!withQtOptions) option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const Positional& positional : m_positional)
        parser.addPositionalArgument(positional.name, positional.description, positional.syntax);
}

QString ProgramCommandLine::helpText(bool withQtOptions) const
{
    QCommandLineParser parser;
    describe(parser, withQtOptions);
    // Without an application object the parser does not know the program's name.
    return parser.helpText().replace(QStringLiteral("<executable_name>"), m_program);
}

QString ProgramCommandLine::packageVersion()
{
    // QStringLiteral needs a string literal, so the macro must expand to one at compile time.
    return QStringLiteral(QM_PACKAGE_VERSION);
}

QString ProgramCommandLine::versionText() const
{
    return m_program + QLatin1Char(' ') + m_version + QLatin1Char('\n');
}

std::optional<int> ProgramCommandLine::parse(int argc, char** argv)
{
    // With argc 0 the list is empty, and the overload below then falls back to m_program.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parse(arguments);
}

// Each call replaces the parser, so values from an earlier call are gone. Errors are checked
// first, then version, then help: "--help --bogus" ends with 2, and "--help --version" prints only
// the version.
std::optional<int> ProgramCommandLine::parse(const QStringList& arguments)
{
    QStringList words = arguments.mid(1);
    // The rewrite sees only the words after the program's name, so it cannot mistake a path such
    // as "/usr/bin/x" in argv[0] for an option.
    if (m_rewrite) words = m_rewrite(words);
    // QCommandLineParser skips the first word as the program's name; without this the first real
    // argument would be lost.
    words.prepend(arguments.value(0, m_program));
    m_parser = std::make_unique<QCommandLineParser>();
    describe(*m_parser, false);
    if (!m_parser->parse(words))
    {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", qPrintable(m_program),
                     qPrintable(m_parser->errorText()), qPrintable(m_program));
        return 2;
    }
    if (m_parser->isSet(QStringLiteral("version")))
    {
        std::fputs(qPrintable(versionText()), stdout);
        return 0;
    }
    // One call serves both forms: with --help-all set the flag is true and Qt's options are
    // listed, also when --help is given too.
    if (m_parser->isSet(QStringLiteral("help")) || m_parser->isSet(QStringLiteral("help-all")))
    {
        std::fputs(qPrintable(helpText(m_parser->isSet(QStringLiteral("help-all")))), stdout);
        return 0;
    }
    return std::nullopt;
}

// Before parse() there is no parser, and the three getters answer with empty or false.
QStringList ProgramCommandLine::positionalArguments() const
{
    return m_parser ? m_parser->positionalArguments() : QStringList();
}

bool ProgramCommandLine::isSet(const QString& name) const
{
    return m_parser && m_parser->isSet(name);
}

QStringList ProgramCommandLine::values(const QString& name) const
{
    // An option given several times yields its values in the order of the command line.
    return m_parser ? m_parser->values(name) : QStringList();
}
