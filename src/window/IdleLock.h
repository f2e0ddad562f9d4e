#pragma once
// Says when the program has had no input for a given time: no key, no
// click, no movement of the mouse over its windows, no wheel and no touch.
// Counted again from the next input after that.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

class IdleLock : public QObject {
    Q_OBJECT
public:
    // Watches the whole application; after 0 seconds, never.
    IdleLock(std::chrono::seconds after, QObject* parent);

signals:
    void Idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Check();

    std::chrono::milliseconds m_after;
    QTimer m_timer;
    QElapsedTimer m_sinceInput;
};
