// When the window empties a field (after a save, at a change of user) the
// text it held is gone for good: neither the keyboard's undo and redo nor a
// field's context menu brings it back, for the next user least of all.

#include <QApplication>
#include <QTest>

#include "FormDriver.h"
#include "window/MessageBox.h"

namespace {

enum class Means { UndoKey, UndoThenRedoKey, UndoThenRedoShiftKey, MenuUndo, MenuUndoThenRedo };

// Tries to bring back what the field held by means; returns every text the
// field showed on the way, and whether a menu offered to undo or redo.
QStringList TryToBringBack(FormDriver& d, QLineEdit* field, Means means, bool& menuOffered) {
    QStringList seen;
    menuOffered = false;
    auto note = [&] { seen << field->text(); };
    switch (means) {
        case Means::UndoKey:
            d.Key(Qt::Key_Z, Qt::ControlModifier);
            note();
            break;
        case Means::UndoThenRedoKey:
            d.Key(Qt::Key_Z, Qt::ControlModifier);
            note();
            d.Key(Qt::Key_Y, Qt::ControlModifier);
            note();
            break;
        case Means::UndoThenRedoShiftKey:
            d.Key(Qt::Key_Z, Qt::ControlModifier);
            note();
            d.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            note();
            break;
        case Means::MenuUndo:
            menuOffered = d.FromContextMenu(field, "&Undo");
            note();
            break;
        case Means::MenuUndoThenRedo:
            menuOffered = d.FromContextMenu(field, "&Undo");
            note();
            menuOffered = d.FromContextMenu(field, "&Redo") || menuOffered;
            note();
            break;
    }
    return seen;
}

void AddMeansRows(const char* occasion, int field) {
    const std::pair<Means, const char*> means[] = {
        {Means::UndoKey, "Ctrl+Z"},
        {Means::UndoThenRedoKey, "Ctrl+Z, Ctrl+Y"},
        {Means::UndoThenRedoShiftKey, "Ctrl+Z, Ctrl+Shift+Z"},
        {Means::MenuUndo, "menu Undo"},
        {Means::MenuUndoThenRedo, "menu Undo, menu Redo"},
    };
    for (const auto& [m, name] : means)
        QTest::addRow("%s, Text%d, %s", occasion, field, name) << field << m;
}

}  // namespace

Q_DECLARE_METATYPE(Means)

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    // User A saves an entry; whatever A typed must not come back in the
    // new-entry fields that the save emptied.
    void nothingComesBackAfterASave_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<Means>("means");
        for (int field : {3, 4, 5}) AddMeansRows("after a save", field);
    }
    void nothingComesBackAfterASave() {
        QFETCH(int, field);
        QFETCH(Means, means);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        const QStringList typed = {QStringLiteral("Heimnetz"), QStringLiteral("anna"),
                                   QStringLiteral("Geheim42")};
        for (int i = 0; i < 3; ++i) {
            d.Click(d.Text(3 + i));
            d.Type(typed[i]);
        }
        // An undo and a redo while typing leave a history of both kinds.
        d.Key(Qt::Key_Z, Qt::ControlModifier);
        d.Key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(d.Text(5)->text(), typed[2]);
        d.Click(d.Button("Command2"));
        QCOMPARE(d.Names().last(), typed[0]);
        QVERIFY(d.Text(field)->text().isEmpty());

        d.Click(d.Text(field));
        QCOMPARE(QApplication::focusWidget(), d.Text(field));
        bool menuOffered = false;
        const QStringList seen = TryToBringBack(d, d.Text(field), means, menuOffered);
        for (const QString& text : seen) QVERIFY2(text.isEmpty(), qPrintable(text));
        QVERIFY(!menuOffered);
    }

    // User A saves and changes user; user B unlocks with another password.
    // Neither A's master password nor A's entry comes back for B.
    void nothingComesBackAfterAChangeOfUser_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<Means>("means");
        // Qt already keeps undo in a password field from restoring deleted
        // text; the master field is here so that it stays that way.
        for (int field : {1, 3, 4, 5}) AddMeansRows("change of user", field);
    }
    void nothingComesBackAfterAChangeOfUser() {
        QFETCH(int, field);
        QFETCH(Means, means);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock(QStringLiteral("abcd")));
        for (int i = 3; i <= 5; ++i) {
            d.Click(d.Text(i));
            d.Type(QStringLiteral("Geheim%1").arg(i));
        }
        d.Click(d.Button("Command2"));
        d.Click(d.Button("Label8"));
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QVERIFY(d.Text(1)->text().isEmpty());

        bool menuOffered = false;
        QStringList seen;
        if (field == 1) {
            // B in the master field, before typing anything.
            seen = TryToBringBack(d, d.Text(1), means, menuOffered);
        } else {
            QVERIFY(d.Unlock(QStringLiteral("xyz")));
            d.Click(d.Text(field));
            seen = TryToBringBack(d, d.Text(field), means, menuOffered);
        }
        for (const QString& text : seen) QVERIFY2(text.isEmpty(), qPrintable(text));
        QVERIFY(!menuOffered);
    }
};

QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
