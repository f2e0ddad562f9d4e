#include "window/PrimarySelectionGuard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// The keys after which QLineEdit keeps (or makes) a selection and so copies
// it to the primary selection, done with the field's own functions, which
// leave the primary selection alone. false for any other key.
bool HandleQuietly(QLineEdit& field, const QKeyEvent& key) {
    if (key.matches(QKeySequence::SelectAll)) {
        field.selectAll();
    } else if (key.matches(QKeySequence::SelectNextChar)) {
        field.cursorForward(true);
    } else if (key.matches(QKeySequence::SelectPreviousChar)) {
        field.cursorBackward(true);
    } else if (key.matches(QKeySequence::SelectNextWord)) {
        field.cursorWordForward(true);
    } else if (key.matches(QKeySequence::SelectPreviousWord)) {
        field.cursorWordBackward(true);
    } else if (key.matches(QKeySequence::SelectStartOfLine) ||
               key.matches(QKeySequence::SelectStartOfBlock)) {
        field.home(true);
    } else if (key.matches(QKeySequence::SelectEndOfLine) ||
               key.matches(QKeySequence::SelectEndOfBlock)) {
        field.end(true);
    } else if (key.matches(QKeySequence::Copy) && field.hasSelectedText()) {
        field.copy();  // the clipboard only
    } else if (key.matches(QKeySequence::Undo)) {
        if (!field.isReadOnly()) field.undo();  // may select what it brings back
    } else if (key.matches(QKeySequence::Redo)) {
        if (!field.isReadOnly()) field.redo();
    } else if (field.hasSelectedText() &&
               (((key.modifiers() & Qt::ControlModifier) != 0 &&
                 (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down)) ||
                key.key() == Qt::Key_Direction_L || key.key() == Qt::Key_Direction_R)) {
        // Keys a line edit without completion handles by doing nothing.
    } else {
        return false;
    }
    return true;
}

}  // namespace

void PrimarySelectionGuard::Guard(QLineEdit* field) {
    // A drag would carry the text to wherever it is dropped.
    field->setDragEnabled(false);
    field->installEventFilter(this);
}

bool PrimarySelectionGuard::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr) return false;
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // Without drag and drop, all a line edit does at the release that
            // ends a selection is copy it to the primary selection.
            return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton &&
                   field->hasSelectedText();
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!HandleQuietly(*field, *key)) return false;
            key->accept();
            return true;
        }
        default:
            return false;
    }
}
