#pragma once
// The longest time the event loop went without a round while it was watched: how long a window
// left its user without an answer.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace lumetra::bench {

class Vigia {
public:
    Vigia() {
        tic_.setInterval(10);
        QObject::connect(&tic_, &QTimer::timeout, [this] { Ronda(); });
        reloj_.start();
        tic_.start();
    }
    double MasLargoMs() {
        Ronda();
        return static_cast<double>(maximo_) * 1e-6;
    }

private:
    void Ronda() {
        const qint64 ahora = reloj_.nsecsElapsed();
        maximo_ = std::max(maximo_, ahora - ultima_);
        ultima_ = ahora;
    }
    QTimer tic_;
    QElapsedTimer reloj_;
    qint64 ultima_ = 0;
    qint64 maximo_ = 0;
};

}  // namespace lumetra::bench
