#include "window/KeyCodes.h"

#include <QKeyEvent>

#include "window/Cp1252.h"

KeyCode KeyCodeOf(const QKeyEvent& event) {
    using Kind = KeyCode::Kind;
    const Qt::KeyboardModifiers mods =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
            return {};
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return {};  // moves the focus before any field sees it
        default:
            break;
    }
    // Ctrl+Alt is AltGr where a keyboard has none: its characters count.
    if (mods == Qt::AltModifier) return {Kind::Command, 0};

    switch (event.key()) {
        case Qt::Key_Backspace:
            return {Kind::Code, 8};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return {Kind::Code, 13};
        case Qt::Key_Escape:
            return {Kind::Code, 27};
        default:
            break;
    }

    const QString text = event.text();
    if (mods == Qt::ControlModifier) {
        // xcb delivers U+0001 for Ctrl+A, Qt Test "a": the key decides.
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
            return {Kind::Code, event.key() - Qt::Key_A + 1};
        if (text.size() == 1 && text.at(0).unicode() >= 1 && text.at(0).unicode() <= 26)
            return {Kind::Code, text.at(0).unicode()};
        return {};  // the field inserts nothing for the other Ctrl keys
    }

    // Only what the field would insert counts as a character.
    if (text.isEmpty()) return {};
    const QChar first = text.at(0);
    if (!first.isPrint() && !first.isHighSurrogate()) return {};
    const QList<uint> points = text.toUcs4();
    if (points.size() != 1) return {Kind::Unencodable, 0};
    std::optional<unsigned char> byte = Cp1252::EncodeChar(points.front());
    if (!byte) return {Kind::Unencodable, 0};
    return {Kind::Code, *byte};
}
