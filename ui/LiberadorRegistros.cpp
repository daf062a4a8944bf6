#include "LiberadorRegistros.h"

#include <algorithm>

namespace lumetra {

namespace {

// How long a recording that others still hold waits before the next look (ms).
constexpr int kEspera = 50;

}  // namespace

LiberadorRegistros::LiberadorRegistros(std::function<void()> alTerminar, QObject* parent)
    : QObject(parent), alTerminar_(std::move(alTerminar)) {
    connect(&temporizador_, &QTimer::timeout, this, [this] { Paso(); });
}

LiberadorRegistros::~LiberadorRegistros() = default;

void LiberadorRegistros::Entrega(std::shared_ptr<DatosGrabacion> grabacion) {
    if (grabacion == nullptr) return;
    grabaciones_.push_back(std::move(grabacion));
    temporizador_.start(0);
}

std::size_t LiberadorRegistros::Pendientes() const {
    std::size_t n = 0;
    for (const auto& g : grabaciones_) n += g->Registros.size();
    return n;
}

// Frees up to kPorPaso records from the ends of the recordings held alone.
void LiberadorRegistros::Paso() {
    ++pasos_;
    std::size_t resto = kPorPaso;
    for (std::size_t i = grabaciones_.size(); i-- > 0 && resto > 0;) {
        if (grabaciones_[i].use_count() > 1) continue;
        ListaRegistros& lista = grabaciones_[i]->Registros;
        const std::size_t n = std::min(resto, lista.size());
        lista.resize(lista.size() - n);
        resto -= n;
        if (lista.empty()) grabaciones_.erase(grabaciones_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!grabaciones_.empty()) {
        temporizador_.start(resto == kPorPaso ? kEspera : 0);
        return;
    }
    temporizador_.stop();
    if (alTerminar_) alTerminar_();
}

}  // namespace lumetra
