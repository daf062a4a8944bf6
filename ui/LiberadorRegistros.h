#pragma once
// Frees the records of closed data windows a bounded number per turn of the event loop, so that
// closing a long recording leaves the window answering. What is left when it goes is freed at once.

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <vector>

#include "Records.h"

namespace lumetra {

class LiberadorRegistros : public QObject {
public:
    static constexpr std::size_t kPorPaso = 50'000;

    // `alTerminar` runs after the last record handed over is freed.
    explicit LiberadorRegistros(std::function<void()> alTerminar, QObject* parent = nullptr);
    ~LiberadorRegistros() override;
    LiberadorRegistros(const LiberadorRegistros&) = delete;
    LiberadorRegistros& operator=(const LiberadorRegistros&) = delete;

    void Entrega(ListaRegistros registros);
    bool Ocupado() const { return !listas_.empty(); }
    std::size_t Pendientes() const;
    int PasosDados() const { return pasos_; }  // turns taken since the program started

private:
    void Paso();

    std::function<void()> alTerminar_;
    std::vector<ListaRegistros> listas_;
    QTimer temporizador_;
    int pasos_ = 0;
};

}  // namespace lumetra
