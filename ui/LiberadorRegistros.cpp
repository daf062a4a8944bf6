#include "LiberadorRegistros.h"

#include <algorithm>

namespace lumetra {

LiberadorRegistros::LiberadorRegistros(std::function<void()> alTerminar, QObject* parent)
    : QObject(parent), alTerminar_(std::move(alTerminar)) {
    temporizador_.setInterval(0);
    connect(&temporizador_, &QTimer::timeout, this, [this] { Paso(); });
}

LiberadorRegistros::~LiberadorRegistros() = default;

void LiberadorRegistros::Entrega(ListaRegistros registros) {
    if (registros.empty()) return;
    listas_.push_back(std::move(registros));
    temporizador_.start();
}

std::size_t LiberadorRegistros::Pendientes() const {
    std::size_t n = 0;
    for (const ListaRegistros& l : listas_) n += l.size();
    return n;
}

// Frees up to kPorPaso records from the ends of the lists.
void LiberadorRegistros::Paso() {
    ++pasos_;
    std::size_t resto = kPorPaso;
    while (resto > 0 && !listas_.empty()) {
        ListaRegistros& lista = listas_.back();
        const std::size_t n = std::min(resto, lista.size());
        lista.resize(lista.size() - n);
        resto -= n;
        if (lista.empty()) listas_.pop_back();
    }
    if (!listas_.empty()) return;
    temporizador_.stop();
    if (alTerminar_) alTerminar_();
}

}  // namespace lumetra
