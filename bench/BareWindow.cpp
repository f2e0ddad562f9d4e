// The yardstick for start-up: a bare Qt window of Riegelkammer's size with
// the same controls and captions and nothing else. With
// RIEGELKAMMER_QUIT_AFTER_FIRST_PAINT=1 it quits right after its first paint.

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() {
        setWindowTitle("Riegelkammer");
        setFixedSize(477, 293);
        auto label = [this](int x, int y, int w, const char* text) {
            auto* l = new QLabel(QString::fromUtf8(text), this);
            l->setGeometry(x, y, w, 17);
        };
        auto edit = [this](int x, int y) {
            auto* e = new QLineEdit(this);
            e->setGeometry(x, y, 169, 19);
            return e;
        };
        label(8, 24, 217, "Bitte tragen Sie zuerst Ihr Hauptpasswort ein:");
        edit(232, 24)->setEchoMode(QLineEdit::Password);
        label(368, 24, 105, "Anwender wechseln");
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setGeometry(8, 56, 464, 1);
        label(8, 80, 169, "Programm aus der Liste wählen:");
        label(8, 128, 201, "Benutzername:");
        label(8, 176, 201, "Passwort des ausgewählten Programmes:");
        label(280, 80, 209, "Neues Programm in die Liste übertragen:");
        label(280, 128, 201, "Benutzername:");
        label(280, 176, 201, "Passwort des neuen Programmes:");
        for (int column : {8, 280}) {
            edit(column, 144);
            edit(column, 192);
        }
        auto* combo = new QComboBox(this);
        combo->setGeometry(8, 96, 169, 21);
        edit(280, 96);
        label(24, 224, 105, "Eintrag löschen");
        label(320, 224, 105, "Eintrag speichern");
        QPixmap picture(86, 34);
        picture.fill(Qt::lightGray);
        auto* button = new QPushButton(this);
        button->setGeometry(376, 256, 89, 33);
        button->setIcon(picture);
        button->setIconSize(picture.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        if (!m_painted && qEnvironmentVariable("RIEGELKAMMER_QUIT_AFTER_FIRST_PAINT") == "1") {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        m_painted = true;
    }

private:
    bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return app.exec();
}
