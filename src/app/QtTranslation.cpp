#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslation(QCoreApplication& app, const QString& directory) {
    auto* translator = new QTranslator(&app);
    const bool loaded = translator->load(
        QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
        directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory);
    if (!loaded || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
