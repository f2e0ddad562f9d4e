#pragma once
// Qt's own texts (the fields' context menu, the key names in tooltips) in
// German, like the rest of the program, whatever the desktop's language.

#include <QString>

class QCoreApplication;

// true when Qt's German translation was found in directory (by default
// where Qt keeps its translations) and installed; without it
// (qt6-translations-l10n missing) Qt's texts stay English and nothing fails.
bool InstallQtTranslation(QCoreApplication& app, const QString& directory = QString());
