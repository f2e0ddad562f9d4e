/*
 * Accepts an edit only if every code point encodes to a Cp1252 byte that Storable allows. The
 * first failing character makes the result Invalid and queues Refused.
 */
#include "window/SymbolValidator.h"

#include <QMetaObject>

#include "model/KeyRules.h"
#include "window/Cp1252.h"

SymbolValidator::SymbolValidator(QObject* parent) : QValidator(parent) {}

QValidator::State SymbolValidator::validate(QString& input, int&) const {
    for (char32_t ch : input.toUcs4()) {
        std::optional<unsigned char> byte = Cp1252::EncodeChar(ch);
        if (!byte || !Storable(*byte)) {
            // Not from here: the field is in the middle of the edit.
            auto* self = const_cast<SymbolValidator*>(this);
            // validate is const, hence the const_cast; the queued call emits Refused only after
            // validate has returned.
            QMetaObject::invokeMethod(self, &SymbolValidator::Refused, Qt::QueuedConnection);
            return Invalid;
        }
    }
    return Acceptable;
}
