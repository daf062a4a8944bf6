/*
 * Paints the splash picture in code and shows it in a frameless, always-on-top widget centred on
 * the primary screen. The constructor shows the widget and starts the timer. Either the timer or a
 * left click on the picture leads to Cierra, which stops the timer and closes the widget. Cierra
 * then may show a message, depending on the instrument type function passed in.
 */
#include "LumetraSplash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cmath>

#include "Dialogs.h"
#include "Translation.h"

namespace {

// Size of both the picture and the widget.
constexpr int kAncho = 460;
constexpr int kAlto = 320;

QPixmap DibujaPortada() {
    QPixmap pixmap(kAncho, kAlto);
    QPainter painter(&pixmap);
    QLinearGradient fondo(0, 0, 0, kAlto);
    fondo.setColorAt(0, QColor(0x10, 0x3a, 0x6e));
    fondo.setColorAt(1, QColor(0x04, 0x12, 0x2a));
    painter.fillRect(pixmap.rect(), fondo);
    // A mains wave across the picture.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xf0, 0xc0, 0x30), 3));
    QPainterPath onda;
    // Samples every 2 pixels; the first point starts the path and the others extend it.
    for (int x = 0; x <= kAncho; x += 2) {
        // Baseline at y 220, amplitude 40, period 150 pixels; the sine is subtracted because
        // screen y grows downward. The 460-pixel width shows about three periods.
        const double y = 220 - 40 * std::sin(x * 2 * M_PI / 150.0);
        if (x == 0) onda.moveTo(x, y); else onda.lineTo(x, y);
    }
    painter.drawPath(onda);
    painter.setPen(Qt::white);
    painter.setFont(QFont("DejaVu Sans", 40, QFont::Bold));
    painter.drawText(QRect(0, 50, kAncho, 80), Qt::AlignCenter, "Lumetra");
    painter.setFont(QFont("DejaVu Sans", 11));
    painter.drawText(QRect(0, 125, kAncho, 30), Qt::AlignCenter, "Power quality analysis  2.9.2");
    painter.drawText(QRect(0, 280, kAncho, 30), Qt::AlignCenter, "ZAVIK");
    return pixmap;
}

}  // namespace

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first. Only the left button emits clicked.
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

TSplashScreen::TSplashScreen(std::function<QString()> tipoInstrumento,
                             std::function<QString()> aviso, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      TipoInstrumento(std::move(tipoInstrumento)),
      Aviso(std::move(aviso)) {
    setObjectName("SplashScreen");
    setWindowTitle("SplashScreen");
    auto* imagen = new ClickableLabel(this);
    Image1 = imagen;
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(DibujaPortada());
    Image1->setGeometry(0, 0, kAncho, kAlto);
    setFixedSize(kAncho, kAlto);
    // Connected through the ClickableLabel pointer, because Image1 is a QLabel*, which has no
    // clicked signal.
    connect(imagen, &ClickableLabel::clicked, this, &TSplashScreen::Image1Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // The timer repeats; Cierra stops it on its first firing.
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &TSplashScreen::Timer1Timer);
    FormCreate();

    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        // Moves the widget so its centre lands on the centre of the screen's available area. With
        // no primary screen, it keeps its default position.
        move(pantalla->availableGeometry().center() - rect().center());
    }
    show();
    Timer1->start();
}

void TSplashScreen::FormCreate() { lumetra::TranslateComponent(this); }

void TSplashScreen::Timer1Timer() { Cierra(); }

void TSplashScreen::Image1Click() { Cierra(); }

void TSplashScreen::Cierra() {
    // Stopping first keeps the timer from calling Cierra again after a click has already closed
    // the splash.
    Timer1->stop();
    close();
    // Both functions are called at close time, not at construction, so they see forms created
    // after the splash. Without a type function, or for any other type, no message is shown;
    // without a text function, the message is empty.
    if (TipoInstrumento && TipoInstrumento() == QLatin1String("M640")) {
        lumetra::ShowMessage(parentWidget(), Aviso ? Aviso() : QString());
    }
}
