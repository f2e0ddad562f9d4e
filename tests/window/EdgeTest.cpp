// The window's edge to the core: Windows-1252 text and the key code of a
// key press.

#include <QKeyEvent>
#include <QTest>
#include <random>

#include "window/Cp1252.h"
#include "window/KeyCodes.h"

// Registering KeyCode::Kind as a metatype lets keyCodes_data use it as a column type and lets
// keyCodes read it back with QFETCH.
Q_DECLARE_METATYPE(KeyCode::Kind)

class EdgeTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips() {
        // All 256 byte values are checked, 0x80 to 0x9F included, so every byte has an entry in
        // the table.
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const QString text = Cp1252::Decode(byte);
            // Each byte must become exactly one UTF-16 unit, so no byte is dropped and none turns
            // into two units.
            QCOMPARE(text.size(), 1);
            // Encode gives back a std::optional; the decoded character must encode to the same
            // single byte, which makes the table a one-to-one mapping.
            QCOMPARE(Cp1252::Encode(text), std::optional<std::string>(byte));
        }
    }

    // Texts of every length, mostly of bytes that decode as in Latin-1 with a
    // byte from 0x80 to 0x9F here and there, decode byte by byte by the table.
    void longTextsDecodeByteByByte() {
        // The fixed seed makes every run produce the same 400 texts, so a failure can be repeated.
        std::mt19937 random(1252);
        for (int round = 0; round < 400; ++round) {
            // Lengths run from 0 to 299, so the empty text is covered too.
            std::string bytes(random() % 300, '\0');
            // The rounds take turns: a third get no 0x80–0x9F bytes at all, a third get about one
            // such byte in 50, and a third get about one in 2.
            const unsigned c1OneIn = round % 3 == 0 ? 0 : round % 3 == 1 ? 50 : 2;  // 0: none
            for (char& b : bytes) {
                const bool c1 = c1OneIn != 0 && random() % c1OneIn == 0;
                b = static_cast<char>(c1 ? 0x80 + random() % 32 : random() % 256);
                // A random byte that lands in 0x80–0x9F is turned into 'x'. For example, 0x93 &
                // 0xE0 is 0x80, so it is replaced, while 0xA0 & 0xE0 is 0xA0, so it stays. Bytes
                // in that range then come only from the deliberate picks above.
                if (!c1 && (static_cast<unsigned char>(b) & 0xE0) == 0x80) b = 'x';
            }
            // The expected text is built from the table one byte at a time, so Decode of the whole
            // string must agree with the per-byte lookup.
            QString expected;
            for (char b : bytes)
                expected += QChar(Cp1252::DecodeTable()[static_cast<unsigned char>(b)]);
            QCOMPARE(Cp1252::Decode(bytes), expected);
        }
    }

    // The two tables are compared entry by entry, and the test is skipped when ConverterAvailable
    // reports false.
    void ourTableMatchesQtsConverter() {
        if (!Cp1252::ConverterAvailable()) QSKIP("this Qt has no windows-1252 converter");
        for (int b = 0; b < 256; ++b)
            QCOMPARE(Cp1252::DecodeTable()[b], Cp1252::FallbackTable()[b]);
    }

    // Each row gives a text and its bytes, and knownCharacters checks the mapping both ways.
    void knownCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << "Bank-4711" << QByteArray("Bank-4711");
        QTest::newRow("euro") << "€" << QByteArray("\x80");
        QTest::newRow("umlauts and sharp s")
            << "äöüÄÖÜß" << QByteArray("\xE4\xF6\xFC\xC4\xD6\xDC\xDF");
        QTest::newRow("typographic") << "„“–…" << QByteArray("\x84\x93\x96\x85");
        QTest::newRow("S caron, Y diaeresis") << "Šÿ" << QByteArray("\x8A\xFF");
    }

    void knownCharacters() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp1252::Encode(text), std::optional<std::string>(bytes.toStdString()));
        QCOMPARE(Cp1252::Decode(bytes.toStdString()), text);
    }

    // A single character without a code makes Encode return nullopt for the whole text. "a€b😀"
    // fails even though a, € and b all have bytes.
    void charactersWithoutACode() {
        for (const QString& text : {QStringLiteral("ł"), QStringLiteral("Ω"),
                                    QStringLiteral("a€b😀"), QStringLiteral("€ ₭")})
            QVERIFY2(!Cp1252::Encode(text).has_value(), qPrintable(text));
    }

    // A Code result carries a byte value. Ctrl with a letter gives that letter's place in the
    // alphabet: A gives 1, V gives 22, Z gives 26. This holds whatever text the event brings,
    // whether "a", "\x01" or nothing. Every other kind expects code 0.
    void keyCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<KeyCode::Kind>("kind");
        QTest::addColumn<int>("code");
        using K = KeyCode::Kind;
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("a") << int(Qt::Key_A) << none << "a" << K::Code << 97;
        QTest::newRow("Shift+a") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << K::Code
                                 << 65;
        QTest::newRow("ä") << int(Qt::Key_Adiaeresis) << none << "ä" << K::Code << 228;
        QTest::newRow("ß") << int(Qt::Key_ssharp) << none << "ß" << K::Code << 223;
        QTest::newRow("AltGr+e: €")
            << int(Qt::Key_E) << int(Qt::GroupSwitchModifier) << "€" << K::Code << 128;
        QTest::newRow("space") << int(Qt::Key_Space) << none << " " << K::Code << 32;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << K::Code << 8;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << "\r" << K::Code << 13;
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << K::Code << 13;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "\x1b" << K::Code << 27;
        QTest::newRow("Ctrl+A as Qt Test sends it")
            << int(Qt::Key_A) << ctrl << "a" << K::Code << 1;
        QTest::newRow("Ctrl+A as xcb sends it") << int(Qt::Key_A) << ctrl << "\x01" << K::Code << 1;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "" << K::Code << 22;
        QTest::newRow("Ctrl+Shift+Z")
            << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << "\x1a" << K::Code
            << 26;
        // Ctrl with a digit, Tab, Backtab, arrows and Delete give None, even where the event's
        // text holds a control character such as "\t" or "\x7f".
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << "1" << K::None << 0;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << K::None << 0;
        QTest::newRow("Shift+Tab")
            << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "" << K::None << 0;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << "" << K::None << 0;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "\x7f" << K::None << 0;
        QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << K::None
                               << 0;
        // Alt with a key is a command, never a character; Ctrl+Alt is AltGr.
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt+S") << int(Qt::Key_S) << alt << "s" << K::Command << 0;
        QTest::newRow("Alt+Shift+S")
            << int(Qt::Key_S) << int(Qt::AltModifier | Qt::ShiftModifier) << "S" << K::Command << 0;
        QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << alt << "\b" << K::Command << 0;
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << alt << "\r" << K::Command << 0;
        QTest::newRow("Alt alone") << int(Qt::Key_Alt) << alt << "" << K::None << 0;
        QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << alt << "\t" << K::None << 0;
        QTest::newRow("Ctrl+Alt+E: €")
            << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier) << "€" << K::Code
            << 128;
        // Text with no Windows-1252 byte, or text of more than one character, gives Unencodable
        // with code 0.
        QTest::newRow("ł") << int(Qt::Key_unknown) << none << "ł" << K::Unencodable << 0;
        QTest::newRow("emoji") << int(Qt::Key_unknown) << none << "😀" << K::Unencodable << 0;
        QTest::newRow("two characters at once")
            << int(Qt::Key_unknown) << none << "ab" << K::Unencodable << 0;
    }

    void keyCodes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(KeyCode::Kind, kind);
        QFETCH(int, code);
        // The event is built directly rather than sent to a widget, so KeyCodeOf sees only its
        // key, its modifiers and its text.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        const KeyCode result = KeyCodeOf(event);
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.code, code);
    }
};

QTEST_MAIN(EdgeTest)
#include "EdgeTest.moc"
