#pragma once
// One window per list file and user. The first start claims the list with a
// locked file in the user's runtime directory and listens on a local socket
// beside it; a later start for the same list (whatever path leads to it)
// finds the claim taken, asks the running window to come to the front and
// ends. The lock ends with the process that holds it, so a killed window's
// claim is free for the next start.

#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <memory>

class QWidget;

namespace platform {
class FileClaim;
class LocalServer;
}  // namespace platform

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Claimed,       // this start owns the list: open the window
        HandedOver,    // a running window owns it and was brought to the front
        NoClaim,       // no claim could be made here; Reason() says why
        HolderSilent,  // a running window owns it but does not answer
    };

    explicit SingleInstance(const std::filesystem::path& listPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    Outcome Claim();
    const QString& Reason() const { return m_reason; }
    // The window that a later start brings to the front.
    void SetWindow(QWidget* window) { m_window = window; }

    // Where the claim of a list is kept: the same for every path that leads
    // to the same file.
    static QString ClaimName(const std::filesystem::path& listPath);

signals:
    // The window was brought to the front at a later start's request.
    void Raised();

private:
    bool Listen();
    bool AskHolder();
    void BringToFront();

    QString m_lockPath;
    QString m_socketPath;
    QString m_reason;
    std::unique_ptr<platform::FileClaim> m_lock;
    // After the lock: the socket is removed before the claim is given up,
    // never after a later start has made its own.
    std::unique_ptr<platform::LocalServer> m_server;
    QPointer<QWidget> m_window;
};
