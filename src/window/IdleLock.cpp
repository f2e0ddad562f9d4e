#include "window/IdleLock.h"

#include <QCoreApplication>
#include <QEvent>

IdleLock::IdleLock(std::chrono::seconds after, QObject* parent) : QObject(parent), m_after(after) {
    if (m_after.count() == 0) return;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdleLock::Check);
    m_sinceInput.start();
    m_timer.start(m_after);
    QCoreApplication::instance()->installEventFilter(this);
}

bool IdleLock::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
            // Every event of the application passes here: only the time is
            // noted; the timer is moved on when it runs out.
            m_sinceInput.restart();
            if (!m_timer.isActive()) m_timer.start(m_after);
            break;
        default:
            break;
    }
    return false;
}

void IdleLock::Check() {
    const auto idle = std::chrono::milliseconds(m_sinceInput.elapsed());
    if (idle < m_after) {
        m_timer.start(m_after - idle);
        return;
    }
    emit Idle();  // the next input starts the count again
}
