/*
 * Reads the user's settings from an INI file into a Settings value that starts from its defaults.
 * The Entries table pairs each key with a pointer to its Settings member and its smallest allowed
 * value. Load parses each listed key that is present and warns about a value it rejects, leaving
 * the default. It then warns about every key the table does not name.
 */
#include "window/Settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>
#include <limits>

namespace {

// A timer counts milliseconds in an int.
constexpr qint64 MaxSeconds = std::numeric_limits<int>::max() / 1000;

struct Entry {
    const char* key;
    std::chrono::seconds Settings::*value;
    qint64 least;
};

// IdleLockSeconds may be 0 (never lock), while ClipboardClearSeconds must be at least 1.
constexpr Entry Entries[] = {
    {"IdleLockSeconds", &Settings::idleLock, 0},
    {"ClipboardClearSeconds", &Settings::clipboardClear, 1},
};

void Warn(const QString& text) {
    std::fprintf(stderr, "riegelkammer: %s\n", text.toLocal8Bit().constData());
}

// A whole number of seconds from least to MaxSeconds, written in digits.
bool Parse(const QVariant& value, qint64 least, std::chrono::seconds& seconds) {
    // QSettings reads an unquoted value with a comma as a list, so any non-string type is refused.
    if (value.metaType() != QMetaType::fromType<QString>()) return false;  // a list: "1,5"
    const QString text = value.toString().trimmed();
    // Only digits pass, so "+5" and "-1" are refused here. An empty value passes this loop, but
    // toLongLong then sets ok to false.
    for (QChar ch : text) {
        if (ch < u'0' || ch > u'9') return false;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // For example "2147484" exceeds MaxSeconds and is refused.
    if (!ok || number < least || number > MaxSeconds) return false;
    // seconds is written only on success, so on failure the caller's warning shows the unchanged
    // default.
    seconds = std::chrono::seconds(number);
    return true;
}

}  // namespace

QString Settings::FilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/riegelkammer/riegelkammer.conf");
}

Settings Settings::Load() {
    Settings settings;
    const QString path = FilePath();
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        Warn(QStringLiteral("Die Einstellungen in %1 konnten nicht gelesen werden; es gelten die "
                            "Voreinstellungen.")
                 .arg(path));
        return settings;
    }
    const QStringList keys = file.allKeys();
    for (const Entry& entry : Entries) {
        const QString key = QString::fromLatin1(entry.key);
        if (!keys.contains(key)) continue;
        // A reference into settings, so a successful Parse writes straight into the returned
        // value.
        std::chrono::seconds& value = settings.*entry.value;
        if (!Parse(file.value(key), entry.least, value)) {
            Warn(QStringLiteral("Der Wert von %1 in %2 ist keine ganze Zahl von %3 bis %4 und wird "
                                "übergangen; es gilt %5.")
                     .arg(key, path, QString::number(entry.least), QString::number(MaxSeconds),
                          QString::number(value.count())));
        }
    }
    for (const QString& key : keys) {
        bool known = false;
        for (const Entry& entry : Entries) known = known || key == QLatin1String(entry.key);
        if (!known)
            Warn(QStringLiteral("Die Einstellung %1 in %2 ist unbekannt und wird übergangen.")
                     .arg(key, path));
    }
    return settings;
}
