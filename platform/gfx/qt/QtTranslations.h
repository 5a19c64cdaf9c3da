// Qt's own texts (the buttons of message boxes, the labels of file and print dialogs) in the
// interface language, from the translations the system's Qt package installs.
#pragma once

#include <QString>

class QtTranslations
{
  public:
    // Replaces the Qt translation in use with the one of the language ("de", "zh", "pt"...);
    // English, or a language Qt has no translation for, shows Qt's English texts. Returns whether a
    // translation was installed.
    static bool Use(const QString& language);
    // The folder the translations are read from: QM_QT_TRANSLATIONS when set, else Qt's own.
    static QString Folder();
};
