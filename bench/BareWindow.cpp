// The yardstick for start-up: a bare Qt window of Riegelkammer's size with
// the same kinds of controls and nothing else. With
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
        setWindowTitle("Bare");
        setFixedSize(477, 293);
        auto label = [this](int x, int y, int w, const char* text) {
            auto* l = new QLabel(text, this);
            l->setGeometry(x, y, w, 17);
        };
        auto edit = [this](int x, int y) {
            auto* e = new QLineEdit(this);
            e->setGeometry(x, y, 169, 19);
            return e;
        };
        label(8, 24, 217, "Label");
        edit(232, 24)->setEchoMode(QLineEdit::Password);
        label(368, 24, 105, "Label");
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setGeometry(8, 56, 464, 1);
        for (int column : {8, 280}) {
            label(column, 80, 169, "Label");
            label(column, 128, 201, "Label");
            label(column, 176, 201, "Label");
            edit(column, 144);
            edit(column, 192);
        }
        auto* combo = new QComboBox(this);
        combo->setGeometry(8, 96, 169, 21);
        edit(280, 96);
        label(24, 224, 105, "Label");
        label(320, 224, 105, "Label");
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
