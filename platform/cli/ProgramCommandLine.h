// The command line of a desktop program, read before its application object exists and so before a
// display is needed: help and version are answered, an unknown option is refused with its name, and
// Qt's own options (-platform, -style ...) are let through for the application object to take.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ProgramCommandLine
{
  public:
    // `program` is the name the messages and the help's usage line give.
    ProgramCommandLine(QString program, QString version, QString description);

    void addOption(const QCommandLineOption& option);
    void addPositionalArgument(const QString& name, const QString& description, const QString& syntax);
    // Turns the words after the program's name into the form the parser reads (a Windows "/l" into "-l").
    void setArgumentRewrite(std::function<QStringList(const QStringList&)> rewrite);

    // Reads the words after argv[0]. Returns the exit code when the program should end at once: 0 after
    // --help, --help-all or --version (printed on stdout), 2 after an unknown option or a missing value
    // (named on stderr with a pointer to --help).
    std::optional<int> parse(int argc, char** argv);
    std::optional<int> parse(const QStringList& arguments);

    // The parsed values, once parse() let the program go on.
    QStringList positionalArguments() const;
    bool isSet(const QString& name) const;
    QStringList values(const QString& name) const;

    // The help as --help prints it; with Qt's options as --help-all prints it.
    QString helpText(bool withQtOptions = false) const;
    QString versionText() const;
    // The version of the package the program is built in (the project's), which every program prints.
    static QString packageVersion();

  private:
    void describe(QCommandLineParser& parser, bool withQtOptions) const;

    QString m_program, m_version, m_description;
    QList<QCommandLineOption> m_options;
    struct Positional
    {
        QString name, description, syntax;
    };
    QList<Positional> m_positional;
    std::function<QStringList(const QStringList&)> m_rewrite;
    std::unique_ptr<QCommandLineParser> m_parser;
};
