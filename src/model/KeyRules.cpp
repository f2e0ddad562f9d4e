#include "model/KeyRules.h"

#include "cipher/Modul_Glo.h"

namespace {

bool InSpecialSet(EditField field, int code) {
    switch (code) {
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:  // ! " # $ %
        case 39:
        case 44:  // ' ,
        case 59:
        case 60:
        case 61:
        case 62:  // ; < = >
        case 91:
        case 93:
        case 94:
        case 96:  // [ ] ^ `
        case 123:
        case 124:
        case 125:
        case 126:  // { | } ~
        case 167:
        case 176:
        case 180:
        case 181:  // § ° ´ µ
        case 228:
        case 246:
        case 252:  // ä ö ü
            return true;
        case 196:
        case 214:
        case 220:  // Ä Ö Ü
            return field == EditField::Text3;
        default:
            return false;
    }
}

// A printable character that the cipher alphabet lacks would be stored as
// another symbol and come back changed. The master field only sums its
// characters, so it may take them.
bool Unstorable(EditField field, int code) {
    if (field == EditField::Text1) return false;
    if (code < 33 || code == 127) return false;  // control codes insert nothing
    return !Storable(static_cast<unsigned char>(code));
}

}  // namespace

bool Storable(unsigned char code) {
    return Modul_Glo::IsSymbol(static_cast<char>(code));
}

KeyVerdict CheckKey(EditField field, int code) {
    using Kind = KeyVerdict::Kind;
    if (code == 8) return {Kind::Pass, {}};
    if (code == 13) return {Kind::NextField, {}};
    if (code == 32) return {Kind::Refuse, SpaceMessage};
    if (code < 0 || code > 255 || InSpecialSet(field, code) || Unstorable(field, code))
        return {Kind::Refuse, SpecialMessage};
    return {Kind::Pass, {}};
}
