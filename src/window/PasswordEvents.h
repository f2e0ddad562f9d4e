#pragma once
// What assistive technology is told while a password is typed. Qt's
// password field shows stars, and its accessible text and value hold
// nothing typed, but the events it sends as text is typed, deleted or
// replaced carry the characters themselves, and a screen reader speaks them
// aloud. This filter, installed ahead of the platform's accessibility
// bridge, puts one "*" in such an event for every character of a field that
// does not echo its text, as the field shows it.

class PasswordEvents {
public:
    // Once per run, before the first event; the update handler installed
    // before it (a test's recorder, or none: the platform's bridge) gets
    // every event after the filter.
    static void Install();
};
