// The command line read before the display opens: what is refused, what is handed to the program, and
// what is left for the application object.
#include "ProgramCommandLine.h"

#include <gtest/gtest.h>

namespace
{
// Each call builds a new parser, so a value or path collected by one parse cannot show up in the
// next. It knows one switch of its own, l, which takes a value, and any number of optional paths.
ProgramCommandLine Viewer()
{
    ProgramCommandLine line(QStringLiteral("viewer"), QStringLiteral("1.2"), QStringLiteral("A viewer."));
    line.addOption(QCommandLineOption(QStringLiteral("l"), QStringLiteral("A value."), QStringLiteral("value")));
    line.addPositionalArgument(QStringLiteral("paths"), QStringLiteral("Paths."), QStringLiteral("[paths...]"));
    // The rewrite changes a word only when it is exactly "/l", so a path such as "/lib/a.dcm"
    // passes through as it is.
    line.setArgumentRewrite(
        [](const QStringList& words)
        {
            QStringList out;
            for (const QString& word : words)
                out << (word == QStringLiteral("/l") ? QStringLiteral("-l") : word);
            return out;
        });
    return line;
}

struct Case
{
    QStringList words;
    QStringList paths; // the paths handed over when the program goes on
};

TEST(ProgramCommandLine, QtsOptionsAndTheirValuesAreNoPaths)
{
    // Each case pairs the words after the program name with the paths that must remain. "-platform
    // offscreen a.dcm" has to leave only a.dcm: a parser that did not know that the option takes a
    // value would count offscreen as a path.
    const Case cases[] = {
        {{"a.dcm", "b"}, {"a.dcm", "b"}},
        {{"-platform", "offscreen", "a.dcm"}, {"a.dcm"}},
        {{"--platform", "offscreen", "-style", "fusion", "a.dcm"}, {"a.dcm"}},
        {{"-style=fusion", "-reverse", "-qwindowgeometry", "640x480+0+0", "DICOMDIR"}, {"DICOMDIR"}},
        {{"-display", ":3", "-name", "x", "-nograb", "a"}, {"a"}},
        // The program's own switch takes its value; the Windows form is the same switch.
        {{"-l", "de", "a"}, {"a"}},
        {{"/l", "de", "a"}, {"a"}},
        // After "--" every word is a path, even one that looks like an option.
        {{"--", "-platform", "--bogus"}, {"-platform", "--bogus"}},
    };
    for (const Case& c : cases)
    {
        ProgramCommandLine line = Viewer();
        // The program name goes in front, as in argv. An empty result means that the program goes
        // on; a number is the exit code to end with.
        const std::optional<int> done = line.parse(QStringList{QStringLiteral("viewer")} + c.words);
        EXPECT_FALSE(done.has_value()) << c.words.join(' ').toStdString();
        EXPECT_EQ(line.positionalArguments(), c.paths) << c.words.join(' ').toStdString();
    }
    ProgramCommandLine line = Viewer();
    // The value has to be stored under the declared name l, even when the switch was written in
    // its Windows form.
    ASSERT_FALSE(line.parse({"viewer", "/l", "fr", "x"}).has_value());
    EXPECT_EQ(line.values(QStringLiteral("l")), QStringList{"fr"});
}

TEST(ProgramCommandLine, UnknownOptionsAndMissingValuesEndWithTwo)
{
    // "-platform" and "-l" are known but stand last, so their value is missing. "-pl" is refused
    // although l exists, since no option of that name and no p is declared.
    const QStringList refused[] = {
        {"--bogus"}, {"-bogus", "a.dcm"}, {"a.dcm", "--no-such-option"}, {"-platform"}, {"-l"}, {"-pl", "x"},
    };
    for (const QStringList& words : refused)
    {
        ProgramCommandLine line = Viewer();
        // An empty optional never equals 2, so a parse that wrongly goes on fails here as well.
        EXPECT_EQ(line.parse(QStringList{QStringLiteral("viewer")} + words), 2) << words.join(' ').toStdString();
    }
}

TEST(ProgramCommandLine, HelpAllListsQtsOptionsAndHelpDoesNot)
{
    const ProgramCommandLine line = Viewer();
    // Both texts come from a parser that has parsed nothing: the help depends only on what was
    // declared.
    const QString help = line.helpText(false), all = line.helpText(true);
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: viewer [options] [paths...]")));
    for (const QString& text : {help, all})
        for (const char* shown : {"--help-all", "--version", "-l <value>"})
            EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown;
    for (const char* qt : {"--platform <name[:options]>", "--style <style>", "--reverse"})
    {
        EXPECT_FALSE(help.contains(QLatin1String(qt))) << qt;
        EXPECT_TRUE(all.contains(QLatin1String(qt))) << qt;
    }
    for (const char* word : {"--help", "-h", "-?", "--help-all", "--version", "-v"})
    {
        ProgramCommandLine one = Viewer();
        // Zero tells a request that was answered from one that was refused with 2, and from an
        // empty result, which lets the program go on.
        EXPECT_EQ(one.parse({"viewer", word}), 0) << word;
    }
    EXPECT_EQ(line.versionText(), QStringLiteral("viewer 1.2\n"));
}
} // namespace
