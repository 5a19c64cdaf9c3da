// Qt's own texts (the buttons of message boxes, the labels of file and print dialogs) in the
// interface language, from the translations the system's Qt package installs.
#pragma once

#include <QString>

#include <functional>

class QtTranslations
{
  public:
    // Replaces the Qt translation in use with the one of the language ("de", "zh", "pt"...);
    // English, or a language Qt has no translation for, shows Qt's English texts. Returns whether a
    // translation was installed.
    //
    // adjust, when given, sees each text Qt shows with its English source and returns what to show
    // instead: the program applies its own rules for its languages (where a mnemonic may stand).
    using Adjust = std::function<QString(const QString& source, const QString& translation)>;
    static bool Use(const QString& language, Adjust adjust = {});
    // The folder the translations are read from: QM_QT_TRANSLATIONS when set, else Qt's own.
    static QString Folder();
};
