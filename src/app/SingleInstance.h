#pragma once
// One window per list file and user, whatever path leads to the file.
//
// A start claims its list under up to three names, each a locked file in a
// private directory of the user's runtime directory with a socket beside it:
// - the list's path, links followed: every spelling of the list's place,
//   also before its directory exists (the first save makes it);
// - the device and inode of the list's directory, with the file's name: the
//   same directory reached another way (a bind mount, a link to it). A save
//   replaces the file by a rename, which changes the file's inode but not
//   the directory's;
// - the device and inode of the list file itself, where it exists at start:
//   the same file in another directory (a hard link).
// A start takes all of them or none: when it finds one held, it gives back
// what it took, asks the holder of that one over that claim's socket to
// bring its window to the front, and ends. The claims are taken before the
// window is made, the sockets opened only after its first paint: a start
// that finds a claim held but nobody answering yet asks again for a while,
// as the holder may still be starting. A window answers over a claim
// only while the claim still names its list (a save parts a hard link from
// the list it was made to); otherwise it gives the claim up, and the start
// that asked takes it and opens its own window.
// The names are hashes, which keep a socket's path short whatever the
// list's path. The locks end with the process that holds them, so a killed
// window's claims are free for the next start.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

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

    // Takes the claims, or hands over to their holder; opens no socket.
    Outcome Claim();
    // After Claimed: answers later starts on every claim's socket. false,
    // with Reason(), when a socket cannot be made; the claims are given
    // back then, as nobody could reach them.
    bool Listen();
    const QString& Reason() const { return m_reason; }
    // The window that a later start brings to the front.
    void SetWindow(QWidget* window) { m_window = window; }

    // The names under which a start claims the list at listPath, as things
    // stand now: two paths lead to one list when they share a name.
    static QStringList ClaimNames(const std::filesystem::path& listPath);

signals:
    // The window was brought to the front at a later start's request.
    void Raised();
    // Claim() found the list held by a window that does not answer yet, and
    // asks again shortly.
    void Waiting();

private:
    // One claim taken, and the socket on which its holder answers.
    struct Held {
        QString name;
        std::unique_ptr<platform::FileClaim> lock;
        // After the lock: the socket is removed before the claim is given
        // up, never after a later start has made its own.
        std::unique_ptr<platform::LocalServer> server;
    };
    enum class Taking { All, OneHeld, Failed };

    Taking TakeAll(QString& heldName);
    QByteArray Answer(const QString& name, const QByteArray& request);
    void GiveUp(const QString& name);
    bool AskHolder(const QString& name);
    QString PathOf(const QString& name, const char* suffix) const;
    void BringToFront();

    std::filesystem::path m_listPath;
    QString m_directory;  // where the claims are kept; empty when nowhere
    QString m_reason;
    std::vector<Held> m_claims;
    QPointer<QWidget> m_window;
};
