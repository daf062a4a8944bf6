#pragma once
// Frees the recordings of closed data windows a bounded number of records per turn of the event
// loop, so that closing a long recording leaves the window answering. A recording is freed only
// once the releaser holds it alone: while its window or a work that reads it (DatosGrabacion.h) still
// holds it, it waits. What is left when the releaser goes is let go at once.

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "DatosGrabacion.h"

namespace lumetra {

class LiberadorRegistros : public QObject {
public:
    static constexpr std::size_t kPorPaso = 50'000;

    // `alTerminar` runs after the last record handed over is freed.
    explicit LiberadorRegistros(std::function<void()> alTerminar, QObject* parent = nullptr);
    ~LiberadorRegistros() override;
    LiberadorRegistros(const LiberadorRegistros&) = delete;
    LiberadorRegistros& operator=(const LiberadorRegistros&) = delete;

    void Entrega(std::shared_ptr<DatosGrabacion> grabacion);
    bool Ocupado() const { return !grabaciones_.empty(); }
    std::size_t Pendientes() const;
    int PasosDados() const { return pasos_; }  // turns taken since the program started

private:
    void Paso();

    std::function<void()> alTerminar_;
    std::vector<std::shared_ptr<DatosGrabacion>> grabaciones_;
    QTimer temporizador_;
    int pasos_ = 0;
};

}  // namespace lumetra
