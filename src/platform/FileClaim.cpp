#include "platform/FileClaim.h"

#include "platform/NativePath.h"

namespace platform {

FileClaim::FileClaim(const QString& path) : m_path(path), m_lock(NativePath(path)) {}

FileClaim::Outcome FileClaim::TryTake() {
    switch (m_lock.TryTake()) {
        case ClaimLock::Outcome::Taken:
            return Outcome::Taken;
        case ClaimLock::Outcome::Held:
            return Outcome::Held;
        case ClaimLock::Outcome::CannotOpen:
            m_error = QStringLiteral("%1 lässt sich nicht öffnen: %2")
                          .arg(m_path, QString::fromStdString(m_lock.Reason()));
            return Outcome::Failed;
        case ClaimLock::Outcome::CannotLock:
            break;
    }
    m_error = QStringLiteral("%1 lässt sich nicht sperren: %2")
                  .arg(m_path, QString::fromStdString(m_lock.Reason()));
    return Outcome::Failed;
}

}  // namespace platform
