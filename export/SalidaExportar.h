#pragma once
// Where the export writers put their text: a buffer that is handed on in large pieces, and the
// file writer that saves the pieces the way every save of the program does.

#include <functional>
#include <string>
#include <string_view>

namespace lumetra::exportar {

class Salida {
public:
    // Receives each full piece; false stops the export (a write error).
    using Vuelca = std::function<bool(std::string_view)>;

    // Without `vuelca` the whole text stays in the buffer (tests, small exports).
    explicit Salida(Vuelca vuelca = {}) : vuelca_(std::move(vuelca)) { texto_.reserve(kPieza + kPieza / 4); }

    // The buffer the writers append to; call Pieza() after each row or line.
    std::string& texto() { return texto_; }
    // Hands the buffer on once it holds a full piece.
    void Pieza() {
        if (vuelca_ && texto_.size() >= kPieza) Vacia();
    }
    // Hands on what is left; false when any piece could not be written.
    bool Termina() {
        if (vuelca_) Vacia();
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    static constexpr std::size_t kPieza = 1 << 20;
    void Vacia() {
        if (ok_ && !texto_.empty()) ok_ = vuelca_(texto_);
        texto_.clear();
    }

    Vuelca vuelca_;
    std::string texto_;
    bool ok_ = true;
};

// Writes the file `ruta` with `escribe`, which fills the given Salida and returns false to give
// up, the way every save of the program is made (SaveFile.h): on any failure an earlier file of
// that name is left as it was, and the reason is put in `error`.
bool EscribeFichero(const std::string& ruta, const std::function<bool(Salida&)>& escribe, std::string* error);

}  // namespace lumetra::exportar
