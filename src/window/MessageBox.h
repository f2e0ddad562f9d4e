#pragma once
// The program's message boxes: refusals and errors with the critical icon
// and one button "OK", what went through with a catch with the warning icon
// and "OK", notes with the information icon and "OK", and questions with
// "Ja" and "Nein". Tests can answer them without a dialog and
// read what was shown.

#include <QList>
#include <QString>

class QWidget;

class MessageBox {
public:
    static constexpr const char* Title = "Riegelkammer";

    enum class Kind { Critical, Warning, Information, Question };
    enum class Default { Yes, No };
    struct Shown {
        Kind kind;
        QString text;
    };

    static void Critical(QWidget* parent, const QString& text);
    static void Warn(QWidget* parent, const QString& text);
    static void Inform(QWidget* parent, const QString& text);
    // true when answered "Ja". Enter gives the default answer; Escape answers "Nein".
    static bool Ask(QWidget* parent, const QString& text, Default answer = Default::Yes);

    // A queued answer is given to the next question instead of showing it.
    static void QueueAnswer(bool yes);
    // While scripted, no dialog is shown: critical boxes are taken as
    // answered and a question without a queued answer gets "Nein".
    static void SetScripted(bool scripted);
    // Every box shown since the last ClearHistory, dialog or not.
    static const QList<Shown>& History();
    static void ClearHistory();
};
