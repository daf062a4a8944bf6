#pragma once
// The splash screen: a borderless picture in the middle of the screen, shown at start-up and
// hidden after three seconds or at a click on the picture. When the last instrument was an M640
// logger it then reminds the user to switch the instrument on before connecting the cable.

#include <QLabel>
#include <QWidget>

#include <functional>

class QTimer;

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    // `tipoInstrumento` gives the last instrument type, `aviso` the text of the M640 hint; both
    // are asked when the splash closes.
    TSplashScreen(std::function<QString()> tipoInstrumento, std::function<QString()> aviso,
                  QWidget* parent = nullptr);

    void FormCreate();
    void Timer1Timer();
    void Image1Click();

    QLabel* Image1 = nullptr;
    QTimer* Timer1 = nullptr;

private:
    void Cierra();

    std::function<QString()> TipoInstrumento;
    std::function<QString()> Aviso;
};

// A label that reports clicks, for the splash picture.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
